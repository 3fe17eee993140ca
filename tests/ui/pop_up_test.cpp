// The pop-ups' life frame by frame on small layouts: opening, the keys, re-opening one that is
// closing, one pop-up replacing another, and the continue offer's prices.
#include <gtest/gtest.h>

#include <string>

#include "core/stored_keys.h"
#include "engine/game_controller.h"
#include "platform/input.h"
#include "platform/log.h"
#include "platform/ui/canvas.h"
#include "platform/ui/layout.h"
#include "screen_fixture.h"
#include "services/saved_progress.h"
#include "ui/components.h"
#include "ui/pop_up.h"

namespace tc {
namespace {

using ID = PopUp::ID;
using State = PopUp::State;

// Two pause layouts whose closing button counts its clicks, one without a closing button.
constexpr const char* kLayouts = R"(<Layouts>
  <Layout name="cogPopUpLevels"><Node anchor="stretch">
    <PopUp transit="EXPAND" closingButton="Panel/Counter"/>
    <Node name="Panel" size="100,60"><Button name="Counter" size="20,10"/></Node>
  </Node></Layout>
  <Layout name="cogPopUpEndless"><Node anchor="stretch">
    <PopUp transit="SLIDE"/>
    <Node name="Panel" size="100,60"/>
  </Node></Layout>
  <Layout name="popUpEndlessNew"><Node anchor="stretch">
    <PopUp transit="SLIDE_UP"/>
    <Node name="Panel" size="100,60"/>
  </Node></Layout>
</Layouts>)";

// The base fixture owns the stage and outlives this struct's own members, so the destructor has to
// clear the static pop-up state and the library pointer while both the stage and `lib` still
// exist.
struct PopUps : testing::ScreenFixture {
    PopUps() {
        RegisterUiComponents();
        std::vector<platform::ui::LayoutError> errors;
        lib.LoadText(kLayouts, "Layouts/t.xml", errors);
        EXPECT_TRUE(errors.empty());
        // A static pointer to a member of this fixture: it must not outlast the fixture, hence the
        // reset in the destructor.
        platform::ui::LayoutLibrary::current = &lib;
        platform::Log::SetEcho(false);
    }
    ~PopUps() {
        PopUp::ResetClassState();
        platform::ui::LayoutLibrary::current = nullptr;
    }
    // Returns null when the id's layout is not in `lib`, and the same pop-up again when one with
    // this id is still closing.
    PopUp* Open(ID id) { return PopUp::CreatePopUp(id, stage.sceneRoot()); }
    // One frame with the keys pressed in it.
    void Step(std::initializer_list<platform::Key> keys = {}) {
        // Keys go down after BeginFrame and up again after StepAll, so a listed key is held for
        // exactly one StepAll. Flushing last takes closed pop-ups out of the tree before the test
        // looks at it.
        input.BeginFrame();
        for (platform::Key k : keys) input.SetKey(k, true);
        PopUp::StepAll(&input);
        for (platform::Key k : keys) input.SetKey(k, false);
        stage.FlushDestroyed();
    }
    // The first call attaches the counter and returns 0, so it has to come before the press that
    // is to be counted. The pop-up needs a closing button, and later calls read the same counter
    // whatever pop-up they are given.
    int Clicks(PopUp* p) {
        if (!counted_) {
            p->closingButton->AddListener([this] { ++clicks_; });
            counted_ = true;
        }
        return clicks_;
    }

    platform::ui::LayoutLibrary lib;
    platform::Input input;
    int clicks_ = 0;
    bool counted_ = false;
};

TEST(PopUp, EachTransitOpensInItsFramesAndClosesAwayToNothing) {
    struct Case {
        ID id;
        int frames;
        const char* name;
    };
    for (const Case c : {Case{ID::PAUSE_TUTORIAL, 5, "pause_tutorial"}, Case{ID::PAUSE_ENDLESS, 10, "pause_endless"},
                         Case{ID::ENDLESS_NEW, 5, "endless_new"}}) {
        SCOPED_TRACE(std::string(PopUp::IdName(c.id)));
        PopUps f;
        PopUp* p = f.Open(c.id);
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(p->root->name(), c.name);
        // The state is read before each step, so a 5-frame transit still reads OPENING after four
        // steps; the sixth step, below, is the one that turns it to OPEN.
        for (int i = 0; i < c.frames; ++i) {
            EXPECT_EQ(p->state, State::OPENING) << i;
            f.Step();
        }
        // The ease has run its frames; the next frame finds it done.
        f.Step();
        EXPECT_EQ(p->state, State::OPEN);
        EXPECT_FLOAT_EQ(p->tint->Get<platform::ui::Image>()->color().a, 1.f);
        p->Close();
        // `<=` gives one step more than the transit has frames, as for opening: 6 steps for 5
        // frames, 11 for 10.
        for (int i = 0; i <= c.frames; ++i) f.Step();
        EXPECT_EQ(PopUp::activePopUp, nullptr);
        EXPECT_TRUE(PopUp::Live().empty());
        EXPECT_EQ(f.stage.sceneRoot().Find("popUps")->children().size(), 0u) << "the pop-up and its tint are gone";
    }
}

TEST(PopUp, SpaceWhileOpeningPressesOnceWhenOpenAndNotAgain) {
    PopUps f;
    PopUp* p = f.Open(ID::PAUSE_TUTORIAL);
    ASSERT_NE(p->closingButton, nullptr);
    f.Clicks(p);
    f.Step({platform::Key::Space});
    // The press is remembered, not dropped, because this pop-up has a closing button to press
    // later.
    EXPECT_TRUE(p->queueClose);
    // The step with Space was the first of the five opening frames. These five bring the total to
    // six, and the sixth both finds the pop-up open and presses the button.
    for (int i = 0; i < 5; ++i) f.Step();
    EXPECT_EQ(p->state, State::OPEN);
    EXPECT_EQ(f.Clicks(p), 1) << "pressed on the first open frame";
    // The button leaves the pop-up open: the press is not repeated frame after frame.
    for (int i = 0; i < 10; ++i) f.Step();
    EXPECT_EQ(f.Clicks(p), 1);
    // Escape presses it once more, once.
    f.Step({platform::Key::Escape});
    // Two idle frames give a wrongly repeated press the chance to show up as a third click.
    f.Step();
    f.Step();
    EXPECT_EQ(f.Clicks(p), 2);
}

TEST(PopUp, SpaceClosesAPopUpWithoutAClosingButton) {
    PopUps f;
    PopUp* p = f.Open(ID::PAUSE_ENDLESS);
    // Space while it opens does nothing without a button to press later.
    f.Step({platform::Key::Space});
    EXPECT_FALSE(p->queueClose);
    // Together with the Space step these make 11: the ten frames of the slide and the one that
    // finds it done.
    for (int i = 0; i < 10; ++i) f.Step();
    ASSERT_EQ(p->state, State::OPEN);
    f.Step({platform::Key::Space});
    // With no button to press, the key closes the pop-up itself.
    EXPECT_EQ(p->state, State::CLOSING);
}

TEST(PopUp, OpeningTheSameIdReopensOneClosingAndAnotherIdClosesTheActive) {
    PopUps f;
    PopUp* pause = f.Open(ID::PAUSE_ENDLESS);
    for (int i = 0; i < 11; ++i) f.Step();
    pause->Close();
    // One frame into the closing, so the pop-up is still live and can be turned round.
    f.Step();
    EXPECT_EQ(f.Open(ID::PAUSE_ENDLESS), pause) << "the same pop-up, not a second one";
    EXPECT_EQ(pause->state, State::OPENING);
    EXPECT_EQ(PopUp::Live().size(), 1u);

    PopUp* notice = f.Open(ID::ENDLESS_NEW);
    EXPECT_NE(notice, pause);
    // Only one pop-up is active, but two can be live: the old one plays its closing while the new
    // one already opens.
    EXPECT_EQ(pause->state, State::CLOSING);
    EXPECT_EQ(PopUp::activePopUp, notice);
    // The closing one finishes without taking the new one with it.
    for (int i = 0; i < 11; ++i) f.Step();
    EXPECT_EQ(PopUp::Live().size(), 1u);
    // A pop-up that finishes closing may clear `activePopUp` only if it is itself the active one.
    EXPECT_EQ(PopUp::activePopUp, notice);
}

TEST(PopUp, NoLayoutNoPopUp) {
    PopUps f;
    // `kLayouts` has no layout for this id. The result is null and nothing becomes active, so
    // callers have to check the pointer.
    EXPECT_EQ(f.Open(ID::CONTINUE), nullptr);
    EXPECT_EQ(PopUp::activePopUp, nullptr);
}

TEST(PopUp, CoinContinuesCostFiveTenTwentyTwentyAndTooFewCoinsChangeNothing) {
    testing::ScreenFixture f;
    f.prefs.SetInt(keys::kTotalCoins, 62);
    // Reads the stored 62 into `totalCoins`, so the store has to be filled first.
    GameController::InitScores();
    GameController::continueCost.emplace(GameController::CONTINUE_COST);
    std::vector<int> paid;
    for (int i = 0; i < 5; ++i) {
        const int before = GameController::Value(GameController::totalCoins);
        PopUp::CoinsContinue();
        // The difference is recorded, not the price, so a refused purchase counts as 0.
        paid.push_back(before - GameController::Value(GameController::totalCoins));
    }
    // 62 - 5 - 10 - 20 - 20 leaves 7: the fifth (20) cannot be paid.
    EXPECT_EQ(paid, (std::vector<int>{5, 10, 20, 20, 0}));
    // The price doubles from 5 up to 20 and stays there; the refused fifth attempt does not raise
    // it.
    EXPECT_EQ(GameController::Value(GameController::continueCost), 20);
    EXPECT_EQ(f.prefs.GetInt(std::string(keys::kTotalCoins)), 7);
    EXPECT_TRUE(GameController::paidGame);
}

}  // namespace
}  // namespace tc
