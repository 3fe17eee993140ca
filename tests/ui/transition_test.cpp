// The transition overlay's timing frame by frame, its queue of one, and its scene change-over.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "core/stored_keys.h"
#include "platform/log.h"
#include "screen_fixture.h"
#include "ui/transition_canvas.h"

namespace tc {
namespace {

using State = TransitionCanvas::State;

// Steps the overlay one frame at a time and checks what it shows and on which frame it acts. The
// two curve tests go through RunMethod, which records one of these samples after each frame, so
// index i describes frame i + 1. The other tests step frames themselves and read the static
// current and next, except the panel test, which builds its own canvas. A plain method goes from
// OPENING to CLOSING on the covered frame, while a delayed method or a pending scene load holds
// the overlay OPEN.
struct Sample {
    State state;
    float offset;
    float alpha;
    int calls;
};

// Runs a METHOD transition to its end, one sample per frame after the frame.
std::vector<Sample> RunMethod(testing::ScreenFixture& f, Transition mode, int& calls) {
    // The lambda and the samples share the caller's counter by reference, so a sample's calls
    // shows whether the method had run by the end of that frame.
    TransitionCanvas::ToMethod([&] { ++calls; }, mode);
    std::vector<Sample> samples;
    // The cap of 60 ends the loop if the overlay never finishes; the size checks in the callers
    // then fail instead of the test hanging.
    for (int i = 0; i < 60 && TransitionCanvas::current; ++i) {
        f.Frame();
        const TransitionCanvas* t = TransitionCanvas::current.get();
        // The frame that ends the overlay still adds a sample, filled with zeros because there is
        // no canvas left to read. The sample count therefore includes that last frame.
        samples.push_back(t ? Sample{t->state, t->offset, t->alpha, calls} : Sample{State::WAITING, 0, 0, calls});
        if (!t) break;
    }
    return samples;
}

TEST(Transition, SlideCoversIn15FramesActsOnThe16thAndUncoversIn15) {
    testing::ScreenFixture f;
    int calls = 0;
    const std::vector<Sample> s = RunMethod(f, Transition::SLIDE, calls);
    // Frames 1..15 slide in, fast at first; frame 16 calls and starts closing; 17..31 slide out,
    // slow at first; frame 32 ends the overlay.
    ASSERT_EQ(s.size(), 32u);
    for (int frame = 1; frame <= 15; ++frame) {
        // n counts the frames left until covered. Frame 1 has n = 14 and an offset of 372 *
        // (14/15)^3, about 302.4; frame 15 has n = 0 and an offset of 0.
        const float n = float(15 - frame);
        EXPECT_EQ(s[size_t(frame - 1)].state, State::OPENING) << frame;
        EXPECT_NEAR(s[size_t(frame - 1)].offset, 372 * std::pow(n / 15, 3.f), 1e-3) << frame;
        EXPECT_EQ(s[size_t(frame - 1)].calls, 0) << frame;
    }
    EXPECT_EQ(s[15].state, State::CLOSING);
    EXPECT_EQ(s[15].offset, 0);
    EXPECT_EQ(s[15].calls, 1);
    for (int frame = 17; frame <= 31; ++frame) {
        // The panel leaves on the opposite side from where it came. Frame 17 has n = 14 and has
        // moved only to about -0.11, while frame 31 has n = 0 and reaches -372.
        const float n = float(31 - frame);
        EXPECT_EQ(s[size_t(frame - 1)].state, State::CLOSING) << frame;
        EXPECT_NEAR(s[size_t(frame - 1)].offset, 372 * (std::pow(n / 15 - 1, 3.f) + 1) - 372, 1e-3) << frame;
    }
    EXPECT_FLOAT_EQ(s[30].offset, -372);
    EXPECT_FALSE(TransitionCanvas::Running());
    EXPECT_EQ(calls, 1);
}

TEST(Transition, FlashFadesToWhiteIn8FramesActsOnThe9thAndFadesBackIn8) {
    testing::ScreenFixture f;
    int calls = 0;
    const std::vector<Sample> s = RunMethod(f, Transition::FLASH, calls);
    // 18 is 8 frames of fading in, 1 that acts, 8 of fading out and 1 that ends the overlay.
    ASSERT_EQ(s.size(), 18u);
    for (int frame = 1; frame <= 8; ++frame) {
        EXPECT_EQ(s[size_t(frame - 1)].offset, 0) << frame;
        EXPECT_NEAR(s[size_t(frame - 1)].alpha, float(frame) / 8, 1e-6) << frame;
        EXPECT_EQ(s[size_t(frame - 1)].calls, 0) << frame;
    }
    EXPECT_EQ(s[8].calls, 1);
    EXPECT_EQ(s[8].state, State::CLOSING);
    EXPECT_EQ(s[8].alpha, 1);
    // Frame 10 is already down to 7/8 and frame 17 reaches 0, so full white lasts for frames 8 and
    // 9.
    for (int frame = 10; frame <= 17; ++frame)
        EXPECT_NEAR(s[size_t(frame - 1)].alpha, float(17 - frame) / 8, 1e-6) << frame;
    EXPECT_EQ(calls, 1);
}

TEST(Transition, ASecondRequestWaitsForTheFirstAndAThirdReplacesIt) {
    testing::ScreenFixture f;
    std::vector<std::string> calls;
    TransitionCanvas::ToMethod([&] { calls.push_back("first"); }, Transition::SLIDE);
    f.Frame();
    TransitionCanvas::ToMethod([&] { calls.push_back("second"); }, Transition::SLIDE);
    TransitionCanvas* third = TransitionCanvas::ToMethod([&] { calls.push_back("third"); }, Transition::FLASH);
    // The pointer is kept because the same object later moves from next to current, which the
    // checks below compare by address.
    EXPECT_EQ(TransitionCanvas::next.get(), third);
    EXPECT_EQ(third->state, State::WAITING);
    // The first runs out undisturbed (31 more frames), then the third covers again.
    for (int i = 0; i < 31; ++i) f.Frame();
    EXPECT_EQ(TransitionCanvas::current.get(), third);
    EXPECT_EQ(third->state, State::OPENING);
    EXPECT_EQ(TransitionCanvas::next, nullptr);
    // Eight frames cover and the ninth runs the method. The second request was dropped while still
    // waiting, so its method never runs.
    for (int i = 0; i < 9; ++i) f.Frame();
    EXPECT_EQ(calls, (std::vector<std::string>{"first", "third"}));
}

TEST(Transition, TheStoreIsFlushedAtTheCoveredMoment) {
    testing::ScreenFixture f;
    TransitionCanvas::ToMethodDelayed([] {}, Transition::FLASH);
    SavedProgress::SetInt(keys::kNewLevels, 2);
    // Eight frames only bring the flash to full white, so the store must still be dirty; the ninth
    // frame flushes it.
    for (int i = 0; i < 8; ++i) f.Frame();
    EXPECT_TRUE(f.prefs.dirty());
    f.Frame();
    EXPECT_FALSE(f.prefs.dirty());
    // A delayed method stays covering until it is closed.
    for (int i = 0; i < 20; ++i) f.Frame();
    ASSERT_TRUE(TransitionCanvas::current);
    EXPECT_EQ(TransitionCanvas::current->state, State::OPEN);
    TransitionCanvas::current->Close();
    for (int i = 0; i < 9; ++i) f.Frame();
    EXPECT_FALSE(TransitionCanvas::Running());
}

// How long the overlay stays covered for a scene load that takes loadFrames frames, and whether
// the loading indicator showed.
TEST(Transition, ASceneUncoversOnlyOnceItsLoadHasFinishedAndShowsLoadingWhenSlow) {
    struct Case {
        std::string from;
        int loadFrames;  // frames before the platform's load is let run
        bool loading;
    };
    // The indicator must stay hidden after 17 held frames and show by 25, which leaves the exact
    // threshold open between them. Starting from Main covers reloading the scene that is already
    // active.
    for (const Case& c : {Case{"A", 0, false}, Case{"A", 17, false}, Case{"A", 25, true}, Case{"Main", 0, false},
                          Case{"Main", 30, true}}) {
        SCOPED_TRACE(c.from + " " + std::to_string(c.loadFrames));
        testing::ScreenFixture f;
        f.scenes.LoadNow(c.from, f.stage);
        TransitionCanvas::ToScene("Main", nullptr, Transition::SLIDE);
        for (int i = 0; i < 16; ++i) f.Frame();
        TransitionCanvas* t = TransitionCanvas::current.get();
        ASSERT_TRUE(t);
        ASSERT_EQ(t->state, State::OPEN);
        ASSERT_TRUE(f.scenes.loading());
        // The load is held back for loadFrames frames (a slow platform).
        for (int i = 0; i < c.loadFrames; ++i) {
            // Only the overlay is stepped here, not the whole fixture frame, so the load cannot
            // progress while the overlay's own time does.
            StepTransitions();
            ASSERT_EQ(t->state, State::OPEN) << "uncovered while loading, frame " << i;
        }
        // A difference is checked because a case starting in Main has already built that scene
        // once.
        const int before = f.builds["Main"];
        bool shownLoading = t->loadingShown;
        while (TransitionCanvas::current && TransitionCanvas::current->state == State::OPEN) {
            f.Frame();
            // The flag latches, since the indicator only has to have shown on some frame; current
            // is read again as a frame may end the overlay.
            shownLoading = shownLoading || (TransitionCanvas::current && TransitionCanvas::current->loadingShown);
        }
        EXPECT_EQ(f.builds["Main"], before + 1) << "the new scene was built before the overlay uncovered";
        EXPECT_EQ(f.scenes.ActiveName(), "Main");
        EXPECT_EQ(shownLoading, c.loading);
    }
}

TEST(Transition, ASceneThatCannotLoadLogsRunsTheFallbackAndUncovers) {
    testing::ScreenFixture f;
    int fallbacks = 0;
    TransitionCanvas::ToScene("Nowhere", [&] { ++fallbacks; }, Transition::SLIDE);
    for (int i = 0; i < 16; ++i) f.Frame();
    EXPECT_EQ(fallbacks, 1);
    EXPECT_EQ(platform::Log::Count("cannot load scene: Nowhere - is it included in the build?"), 1u);
    ASSERT_TRUE(TransitionCanvas::current);
    // With no load to wait for, the overlay starts closing on the covered frame, as a plain method
    // does.
    EXPECT_EQ(TransitionCanvas::current->state, State::CLOSING);
}

TEST(Transition, LeavingTheGameForgetsTheTutorialCheckpoint) {
    // The checkpoint is dropped only when both conditions hold: the target is not Main and the
    // mode is TUTORIAL. The other two rows each break one of them.
    for (const auto& [target, mode, kept] :
         {std::tuple{"A", GameController::Mode::TUTORIAL, false}, std::tuple{"Main", GameController::Mode::TUTORIAL, true},
          std::tuple{"A", GameController::Mode::ENDLESS, true}}) {
        testing::ScreenFixture f;
        f.scenes.LoadNow("Main", f.stage);
        GameController::mode = mode;
        SavedProgress::SetText(keys::kCheckpointStart, "(3,4)");
        TransitionCanvas::ToScene(target, nullptr, Transition::SLIDE);
        for (int i = 0; i < 16; ++i) f.Frame();
        EXPECT_EQ(SavedProgress::Text(keys::kCheckpointStart) == "(3,4)", kept) << target;
    }
}

TEST(Transition, ThePanelCoversViewsTallerOrWiderThanItsOwnSize) {
    testing::ScreenFixture f;
    TransitionCanvas t(Transition::SLIDE);
    t.viewSize = {160, 284};
    EXPECT_EQ(t.PanelSize(), (platform::Vec2{372, 360}));
    EXPECT_EQ(t.SlideDistance(), 372);
    // 420 exceeds the default panel height of 360, and 500 below exceeds its width of 372, so each
    // view forces one dimension to grow.
    t.viewSize = {160, 420};
    EXPECT_GT(t.PanelSize().y, 420);
    t.viewSize = {500, 284};
    EXPECT_GT(t.PanelSize().x, 500);
    EXPECT_GE(t.SlideDistance(), t.PanelSize().x) << "starts fully off to the right";
}

}  // namespace
}  // namespace tc
