// Digit and text widgets and the small press and fade components.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/process_state.h"
#include "platform/log.h"
#include "platform/ui/canvas.h"
#include "services/game_services.h"
#include "ui/front_screens.h"
#include "ui/image_text.h"
#include "ui/init_game.h"
#include "ui/score_ui.h"
#include "ui/small_widgets.h"

namespace tc {
namespace {

using platform::Sprite;
using platform::ui::Element;
using platform::ui::Image;
using platform::ui::UiSystem;

// Sprites named name0, name1, ... of one size.
std::vector<std::unique_ptr<Sprite>> MakeSprites(const std::string& name, int n, int w, int h) {
    // The sprites are held by pointer so that their addresses stay put when the vector moves.
    // Widgets keep those raw addresses, so the returned vector has to outlive the widgets that use
    // it.
    std::vector<std::unique_ptr<Sprite>> out;
    for (int i = 0; i < n; ++i) out.push_back(std::make_unique<Sprite>(Sprite{name + std::to_string(i), 0, 0, w, h}));
    return out;
}
// Borrowed pointers in the same order, which matters because the widgets find a digit or glyph by
// its index; `v` keeps the ownership.
std::vector<const Sprite*> Ptrs(const std::vector<std::unique_ptr<Sprite>>& v) {
    std::vector<const Sprite*> out;
    for (const auto& s : v) out.push_back(s.get());
    return out;
}

class WidgetTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // Focus and the shared character map are static, so they are cleared on both ends: an
        // earlier test's font would otherwise decide what a text here shows.
        UiSystem::Reset();
        ImageText::ResetClassState();
        canvas = &platform::ui::Canvas::Create("Canvas", &stage.sceneRoot());
    }
    void TearDown() override {
        // The sprite vectors are declared after `stage` and so are destroyed before it. Emptying
        // the scene here makes sure no widget is left pointing at a sprite that has gone.
        stage.ResetScene();
        UiSystem::Reset();
        ImageText::ResetClassState();
    }
    void Step() {
        // Input is moved on after the step, so what a test sets beforehand is seen by the very
        // next Step. Destroyed nodes go last, so they still exist while the step runs.
        UiSystem::Step(stage, input);
        UiSystem::LateStep(stage);
        input.BeginFrame();
        stage.FlushDestroyed();
    }
    // The element has a size but no place yet; that takes a Step or a direct call of Layout.
    Element& Make(const std::string& name, platform::Vec2 size) {
        Element& e = Element::Create(name, &canvas->node());
        e.size = size;
        return e;
    }
    // The sprite names the score shows, in order.
    static std::string Shown(const ScoreUI& s) {
        std::string out;
        // Disabled images are left out, so spare digit places and a hidden score add nothing to
        // the string.
        for (const Image* img : s.numbers())
            if (img->enabled() && img->sprite()) out += img->sprite()->name + " ";
        return out;
    }

    platform::Stage stage;
    platform::Input input;
    // Belongs to the scene root and is made anew in SetUp.
    platform::ui::Canvas* canvas = nullptr;
    std::vector<std::unique_ptr<Sprite>> digits = MakeSprites("d", 10, 5, 7);
    std::vector<std::unique_ptr<Sprite>> small = MakeSprites("s", 10, 3, 5);
    // The font: a..z, 0..9, "." (37 glyphs), each 5 x 7.
    std::vector<std::unique_ptr<Sprite>> font = MakeSprites("g", 37, 5, 7);
};

TEST_F(WidgetTest, ScoreUIPadsCutsAndSwitchesToTheSmallSet) {
    struct Case {
        int minDigits, maxDigits, smallDigits, value;
        std::string shown;
    };
    // smallDigits is the number of shown digits from which the small set is used, 0 meaning never:
    // with 3, the value 99 keeps the normal set and 100 takes the small one. 4567 with three
    // places is cut to 999, and 3 places reach its limit of 2, so it is small too.
    const Case cases[] = {
        {3, 3, 0, 7, "d0 d0 d7 "},
        {1, 2, 0, 123, "d9 d9 "},   // too long: the most that fits
        {2, 3, 2, 4567, "s9 s9 s9 "},
        {1, 3, 3, 99, "d9 d9 "},
        {1, 3, 3, 100, "s1 s0 s0 "},
        {1, 2, 0, -5, "d0 "},       // never below 0
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        Element& e = Make("score", {60, 20});
        ScoreUI& s = e.Add<ScoreUI>();
        s.minDigits = c.minDigits;
        s.maxDigits = c.maxDigits;
        s.smallDigits = c.smallDigits;
        s.sprites = Ptrs(digits);
        s.smallSprites = Ptrs(small);
        s.SetValue(c.value);
        EXPECT_EQ(Shown(s), c.shown);
        // An image exists for each of the maxDigits places however few are shown; the unused ones
        // are only disabled.
        EXPECT_EQ(int(e.node().childCount()), c.maxDigits);
        EXPECT_NE(e.node().Find("digit0"), nullptr);
        // Destroying only marks the node; the flush removes it, so the next case starts without an
        // old score on the canvas.
        e.node().Destroy();
        stage.FlushDestroyed();
    }
}

TEST_F(WidgetTest, ScoreUICentresSymbolAndDigitsOnItsOffset) {
    Element& e = Make("coins", {60, 20});
    // The symbol is an ordinary child made beforehand, which the score finds by `symbolName` and
    // lays out in front of its digits.
    Element& coin = Element::Create("Coin", &e.node());
    coin.size = {8, 8};
    platform::ui::AddImage(coin, small[0].get());
    ScoreUI& s = e.Add<ScoreUI>();
    s.symbolName = "Coin";
    s.sprites = Ptrs(digits);
    s.offset = {4, 3, 0};
    s.SetValue(42);
    ASSERT_EQ(e.node().childCount(), 3u);  // the symbol stays; two digits
    // Width 8 + 2 + 5 + 2 + 5 = 22, centred on x 4: the symbol at -3, the digits at 5.5 and 12.5.
    EXPECT_FLOAT_EQ(coin.LocalRect().center.x, -3);
    // The row starts at 4 - 22 / 2 = -7. The 8-wide symbol ends at 1, the gap of 2 puts the first
    // digit's left edge at 3 and its centre at 5.5, and the next digit starts at 10.
    EXPECT_FLOAT_EQ(s.numbers()[0]->element().LocalRect().center.x, 5.5f);
    EXPECT_FLOAT_EQ(s.numbers()[1]->element().LocalRect().center.x, 12.5f);
    EXPECT_FLOAT_EQ(s.numbers()[1]->element().LocalRect().center.y, 3);
    // A layout of the whole canvas keeps them there.
    Step();
    EXPECT_FLOAT_EQ(s.numbers()[1]->element().LocalRect().center.x, 12.5f);

    // Image mode: one picture at the offset, recoloured alone.
    s.SetImage(small[4].get());
    // The picture takes over the first digit's image and the other is hidden, so going by the
    // index into `numbers()` still works in this mode.
    EXPECT_EQ(Shown(s), "s4 ");
    EXPECT_FLOAT_EQ(s.numbers()[0]->element().LocalRect().center.x, 4);
    s.SetColor({1, 0, 0, 1});
    EXPECT_EQ(s.numbers()[0]->color(), (platform::Color{1, 0, 0, 1}));
    // The hidden digit keeps its own colour: in image mode SetColor reaches the picture only.
    EXPECT_EQ(s.numbers()[1]->color(), platform::Color::White());
}

TEST_F(WidgetTest, ScoreUIHiddenAndShownAgainKeepsItsLeadingZeros) {
    Element& e = Make("level", {60, 20});
    ScoreUI& s = e.Add<ScoreUI>();
    s.minDigits = 3;
    s.maxDigits = 3;
    s.sprites = Ptrs(digits);
    s.SetValue(7);
    s.SetVisible(false);
    EXPECT_EQ(Shown(s), "");
    s.SetVisible(true);
    // Showing again has to bring back the padding as well: three places for the value 7, not just
    // the one digit it needs.
    EXPECT_EQ(Shown(s), "d0 d0 d7 ");
    // A value set while hidden shows when it is shown again.
    s.SetVisible(false);
    s.SetValue(25);
    // Setting a value must not switch the images on again by itself; it is kept until the score is
    // made visible.
    EXPECT_EQ(Shown(s), "");
    s.SetVisible(true);
    EXPECT_EQ(Shown(s), "d0 d2 d5 ");
}

// Glyph centres of an ImageText, line by line: "a@-21.5 b@-16.5 | c@..."
std::string Glyphs(const ImageText& t) {
    // An entry without a sprite is a gap and prints as "_"; the "|" closes each line, the last
    // included. %g drops trailing zeros, so a centre of 4.0 prints as 4 and the expected strings
    // stay short.
    std::string out;
    for (const auto& line : t.layout().lines) {
        for (const TextLayout::Entry& e : line) {
            if (!e.sprite) {
                out += "_ ";
                continue;
            }
            char buf[64];
            std::snprintf(buf, sizeof buf, "%s@%g,%g ", e.sprite->name.c_str(), double(e.center.x), double(e.center.y));
            out += buf;
        }
        out += "| ";
    }
    return out;
}

TEST_F(WidgetTest, ImageTextLaysOutCaseGapsWrapsAndInserts) {
    auto inserts = MakeSprites("pic", 2, 9, 9);
    struct Case {
        const char* what;
        std::string text;
        float width;
        TextStyle style;
        std::string glyphs;
    };
    TextStyle plain;
    TextStyle wrap;
    wrap.wordWrap = true;
    // One unit between neighbouring glyphs: the centres of 5-wide glyphs are then 6 apart instead
    // of 5.
    wrap.tracking = 1;
    TextStyle centred;
    centred.alignVert = AlignVert::CENTER;
    centred.alignHoriz = AlignHoriz::CENTER;
    const Case cases[] = {
        // Upper case reads as lower; the font has no colon: a gap of whitespaceLength. Lines are
        // 8 high (the glyphs 7), the first one's centre 4 below the top of the 16-high box.
        {"case and gaps", "Ab:c", 48, plain, "g0@-21.5,4 g1@-16.5,4 _ g2@-7.5,4 | "},
        // One word too wide: broken before the glyph that overflows.
        {"long word", "abc", 12, wrap, "g0@-3.5,4 g1@2.5,4 | g2@-3.5,-4 | "},
        // Two words: broken at the space.
        {"two words", "ab cd", 16, wrap, "g0@-5.5,4 g1@0.5,4 _ | g2@-5.5,-4 g3@0.5,-4 | "},
        {"insert", "x~1~y", 48, plain, "g23@-21.5,3.5 pic1@-14.5,3.5 g24@-7.5,3.5 | "},
        {"bad insert", "x~5y", 48, plain, "g23@-21.5,4 g24@-16.5,4 | "},
        {"two tildes", "x~~y", 48, plain, "g23@-21.5,4 g24@-16.5,4 | "},
        {"line break", "a|b", 48, plain, "g0@-21.5,4 | g1@-21.5,-4 | "},
        // One line of height 8, centred vertically, sits on y 0.
        {"centred", "ab", 48, centred, "g0@-2.5,0 g1@2.5,0 | "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Element& e = Make("text", {c.width, 16});
        // Laid out by hand, because no Step runs before the glyphs are read and the wrapping
        // depends on the box.
        e.Layout({160, 284});
        ImageText& t = e.Add<ImageText>();
        // The font has to be there before SetText, as the first text set builds the character map
        // shared by the class. Each case uses the same font, so the map left by an earlier case
        // still fits.
        t.fontList.sprites = Ptrs(font);
        t.spriteInserts = Ptrs(inserts);
        t.style = c.style;
        t.color = {0, 1, 0, 1};
        t.SetText(c.text);
        EXPECT_EQ(Glyphs(t), c.glyphs);
        e.node().Destroy();
        stage.FlushDestroyed();
    }
    // The first line of the two-word case ends at the last glyph, not after the space.
    const TextLayout two = TextLayout::Make("ab cd", ImageTextCharacters({Ptrs(font)}), {}, wrap, 16, 16);
    // Two 5-wide glyphs and one unit of tracking: 5 + 1 + 5. Counting the space as well would
    // shift a centred or right-aligned line.
    EXPECT_FLOAT_EQ(two.lineWidths[0], 11);
    // The insert is drawn white, the glyphs in the text's colour.
    Element& e = Make("text", {48, 16});
    e.Layout({160, 284});
    ImageText& t = e.Add<ImageText>();
    t.fontList.sprites = Ptrs(font);
    t.spriteInserts = Ptrs(inserts);
    t.color = {0, 1, 0, 1};
    t.SetText("x~0~");
    ASSERT_EQ(t.lines().size(), 1u);
    // Four characters but two images: the tildes and the number between them only choose the
    // insert.
    ASSERT_EQ(t.lines()[0].size(), 2u);
    EXPECT_EQ(t.lines()[0][0]->color(), (platform::Color{0, 1, 0, 1}));
    EXPECT_EQ(t.lines()[0][1]->color(), platform::Color::White());
    // A glyph's node is named after its character and its index in the text, so "x" at index 0
    // gives "char-x0".
    EXPECT_EQ(t.lines()[0][0]->node().name(), "char-x0");
}

TEST_F(WidgetTest, ImageTextReusesItsGlyphsAndSharesOneCharacterMap) {
    Element& e = Make("clock", {48, 16});
    ImageText& t = e.Add<ImageText>();
    t.fontList.sprites = Ptrs(font);
    t.SetText("12.30");
    Step();
    // Each new node takes the next serial, so a throwaway node reads the counter. If the second
    // probe is exactly one higher, the fifty texts in between made no node.
    const uint64_t before = platform::Node::Make()->serial();
    // The texts alternate between 5 and 4 characters, so the fifth glyph has to be put aside and
    // taken back, not destroyed and made again. The last round, i = 49, sets "12.31".
    for (int i = 0; i < 50; ++i) t.SetText(i % 2 ? "12.31" : "9.05");
    EXPECT_EQ(platform::Node::Make()->serial(), before + 1);  // no node made in between
    EXPECT_NE(e.node().Find("char-14"), nullptr);  // the last text, "12.31": its second 1 is character 4
    // A second text with another font uses the map the first one built.
    auto other = MakeSprites("o", 37, 4, 4);
    Element& e2 = Make("other", {48, 16});
    ImageText& t2 = e2.Add<ImageText>();
    t2.fontList.sprites = Ptrs(other);
    t2.SetText("a");
    ASSERT_EQ(t2.lines()[0].size(), 1u);
    // "g0", not "o0": the map is built once and kept, so this text's own font list is not used.
    EXPECT_EQ(t2.lines()[0][0]->sprite()->name, "g0");
    // Before any layout the end of line is the box's edge, and each read is logged.
    Element& e3 = Make("unlaid", {48, 16});
    e3.Layout({160, 284});
    ImageText& t3 = e3.Add<ImageText>();
    t3.style.alignHoriz = AlignHoriz::RIGHT;
    // Right-aligned in a 48-wide box centred on 0, the line ends at 48 / 2 = 24.
    EXPECT_FLOAT_EQ(t3.endOfLine().x, 24);
    EXPECT_TRUE(platform::Log::Contains("end of Line (24.0, 0.0, 0.0)"));
}

TEST_F(WidgetTest, AProcessResetForgetsTheFontMapTheFocusAndTheStartUp) {
    Element& e = Make("text", {48, 16});
    ImageText& t = e.Add<ImageText>();
    t.fontList.sprites = Ptrs(font);
    t.SetText("a");
    Element& b = Make("button", {16, 16});
    b.Add<Image>(font[0].get());
    UiSystem::SetFocus(&b.Add<platform::ui::Button>());
    InitGame::initialized = true;
    ASSERT_TRUE(ImageText::initialised());
    ASSERT_NE(UiSystem::focused(), nullptr);

    // The stage and its widgets stay as they are; what is reset is the static state that would
    // otherwise carry over into the next start.
    ResetProcessState();
    EXPECT_FALSE(ImageText::initialised());
    EXPECT_EQ(UiSystem::focused(), nullptr);
    EXPECT_FALSE(InitGame::initialized);
    // The next text builds the map from its own font.
    auto other = MakeSprites("o", 37, 4, 4);
    ImageText& t2 = Make("next", {48, 16}).Add<ImageText>();
    t2.fontList.sprites = Ptrs(other);
    t2.SetText("a");
    ASSERT_EQ(t2.lines()[0].size(), 1u);
    // With the map forgotten, the second font is used this time, unlike for two texts within one
    // process state.
    EXPECT_EQ(t2.lines()[0][0]->sprite()->name, "o0");
}

TEST_F(WidgetTest, SpriteTextUsesTheSmallFontsMap) {
    auto smallFont = MakeSprites("f", 53, 8, 8);
    const CharacterMap m = SpriteTextCharacters(Ptrs(smallFont));
    EXPECT_EQ(m.at(U'a')->name, "f0");
    // Digits start at 28 here but at 26 in the ImageText font, where they follow directly on z.
    // The two maps are therefore not interchangeable.
    EXPECT_EQ(m.at(U'0')->name, "f28");
    EXPECT_EQ(m.at(U'%')->name, "f38");
    EXPECT_EQ(m.at(U'/')->name, "f52");
    // A character the font lacks has no entry at all, so look it up with `count` or `find`; `at`
    // would throw.
    EXPECT_EQ(m.count(U'~'), 0u);
    platform::Node* host = platform::Node::Create("label", &stage.sceneRoot());
    SpriteText text(*host, Ptrs(smallFont));
    // Set before the text, so the glyphs made by SetText carry this layer.
    text.sortingLayerName = "overlay";
    text.SetText("Hi!");
    ASSERT_EQ(text.glyphs().size(), 3u);
    EXPECT_EQ(text.glyphs()[2]->renderer()->sprite->name, "f40");
    EXPECT_EQ(text.glyphs()[2]->renderer()->sortingLayer, "overlay");
    text.SetText("ok");
    EXPECT_EQ(text.glyphs().size(), 2u);
    // Going from three characters to two puts the spare glyph into the pool for a longer text to
    // take back.
    EXPECT_EQ(text.poolSize(), 1u);
}

TEST_F(WidgetTest, RollOverDipMovesItsTargetOnlyOnAnInteractableButton) {
    Element& e = Make("level", {24, 24});
    platform::ui::AddImage(e, digits[0].get());
    platform::ui::Button& b = e.Add<platform::ui::Button>();
    Element& num = Element::Create("num", &e.node());
    // The resting place is y 1, so the dip of -1 puts the target on 0 and a release has to bring
    // it back to 1.
    num.position = {0, 1};
    RollOverDip& dip = e.Add<RollOverDip>();
    dip.targetPath = "num";
    dip.offset = {0, -1, 0};
    RollOverOut& out = e.Add<RollOverOut>();
    int changes = 0;
    out.change = [&] { ++changes; };
    // Lays the button out first, so that it has its place on the canvas when the pointer comes.
    Step();
    const platform::ui::UiFit fit = platform::ui::FitUi(480, 852);
    auto press = [&](bool down) {
        // UI (0, 0) is where the button sits; the fit turns it into a pixel of the 480 x 852
        // window, as mouse positions are given in pixels.
        input.SetMousePosition(fit.UiToPixel({0, 0}));
        input.SetMouseButton(0, down);
        Step();
    };
    press(true);
    EXPECT_FLOAT_EQ(num.node().localPosition.y, 0);
    press(false);
    // The pointer has not moved, so it is the release that ends the dip.
    EXPECT_FLOAT_EQ(num.node().localPosition.y, 1);
    // One call for the press and one for the release.
    EXPECT_EQ(changes, 2);
    b.interactable = false;
    press(true);
    EXPECT_FLOAT_EQ(num.node().localPosition.y, 1);
    // The pointer is still tracked on a button that is not interactable; only the movement is held
    // back.
    EXPECT_TRUE(dip.over());
    press(false);
}

TEST_F(WidgetTest, FadeImagesFadesOverItsFramesThenGoes) {
    for (bool skipping : {false, true}) {
        SCOPED_TRACE(skipping);
        Element& hint = Make("hint", {10, 10});
        Image& img = platform::ui::AddImage(hint, digits[0].get());
        FadeImages& fade = hint.Add<FadeImages>();
        fade.frames = 4;
        fade.images.push_back(&img);
        // Made under the persistent root, not the scene, so it has to be destroyed by hand before
        // the test ends.
        if (skipping) FrameSkip::Create(stage.persistentRoot());
        Step();
        fade.Fade();
        std::vector<float> alphas;
        int steps = 0;
        // The limit of 20 steps turns a fade that never finishes into a failed check instead of an
        // endless loop.
        for (bool gone = false; !gone && steps < 20; ++steps) {
            const float before = img.color().a;
            UiSystem::Step(stage, input);
            // Only changes are recorded, so a skipped step adds no entry and both rounds can
            // expect the same four values.
            if (img.color().a != before) alphas.push_back(img.color().a);
            // Read between the step and the flush: after the flush the node may be gone and `hint`
            // with it. That is why the loop does not use Step(), which flushes by itself.
            gone = hint.node().destroyed();
            stage.FlushDestroyed();
        }
        EXPECT_EQ(canvas->node().Find("hint"), nullptr);
        // Four frames take a quarter each, and the step that reaches 0 also destroys the node.
        EXPECT_EQ(alphas, (std::vector<float>{0.75f, 0.5f, 0.25f, 0.f}));
        // Every other step is skipped while a FrameSkip exists.
        EXPECT_EQ(steps, skipping ? 8 : 4);
        if (skipping) {
            stage.persistentRoot().Find("FrameSkip")->Destroy();
            stage.FlushDestroyed();
            // The flag is static and has to fall with the node, or later tests would go on
            // skipping steps.
            EXPECT_FALSE(FrameSkip::yes);
        }
    }
}

TEST_F(WidgetTest, FadeImagesWithNoFramesGoesAtOnce) {
    // Zero or negative frames leave no usable share of alpha per step, so Fade itself has to
    // finish the job without waiting for one.
    for (int frames : {0, -3}) {
        SCOPED_TRACE(frames);
        Element& hint = Make("hint", {10, 10});
        Image& img = platform::ui::AddImage(hint, digits[0].get());
        FadeImages& fade = hint.Add<FadeImages>();
        fade.frames = frames;
        fade.images.push_back(&img);
        Step();
        fade.Fade();
        EXPECT_EQ(img.color().a, 0.f);
        // Only marked so far: the node stays in place until the flush, so `img` and `hint` can
        // still be read here.
        EXPECT_TRUE(hint.node().destroyed());
        stage.FlushDestroyed();
        EXPECT_EQ(canvas->node().Find("hint"), nullptr);
    }
}

TEST_F(WidgetTest, FPSCountsTheStepsOfEachSecond) {
    Element& e = Make("fps", {});
    FPS& fps = e.Add<FPS>();
    double t = 100;
    // The clock is read from `t` by reference, so the test moves time itself and the result does
    // not depend on how fast it runs.
    fps.now = [&] { return t; };
    Step();  // starts, counts 1
    for (int i = 0; i < 29; ++i) {
        t += 1.0 / 30;
        Step();
    }
    t += 0.05;  // a second has passed
    Step();
    // The clock stands at 100 + 29 / 30 + 0.05, just past 101. The count is the starting step, the
    // 29 in the loop and the one that crosses the second: 1 + 29 + 1 = 31.
    EXPECT_EQ(FPS::value, 31);
    EXPECT_TRUE(FPS::running);
    e.node().Destroy();
    stage.FlushDestroyed();
    // Destroying the counter has to clear the static flag, so that another one can tell that none
    // is running.
    EXPECT_FALSE(FPS::running);
}

}  // namespace
}  // namespace tc

namespace tc {
namespace {

// Services whose sign-in the test flips, counting what the buttons open.
class SwitchableServices : public GameServices {
  public:
    // Flipped directly by the test; the button learns of it when it next asks IsPlayerSignedIn.
    bool signedIn = false;
    std::vector<std::string> opened;
    bool IsPlayerSignedIn() override { return signedIn; }
    void SubmitScore(std::string_view, int32_t) override {}
    // The id is recorded with the call, so the test can tell which board was opened and not just
    // that one was.
    void ShowLeaderboard(std::string_view id) override { opened.push_back("board " + std::string(id)); }
    void ReportAchievement(std::string_view) override {}
    void ShowAchievements() override { opened.push_back("achievements"); }
    void ShowExitConfirm() override {}
    void SocialShare(std::string_view, std::string_view) override {}
    void SocialShareWithScreenshot(std::string_view, std::string_view) override {}
    void GenericShare(std::string_view, bool, bool, bool) override {}
    void OpenMoreGames() override {}
};

TEST_F(WidgetTest, ALoginButtonOpensNothingSignedOutAndTakesItsLookOnTheFrameOfTheSignIn) {
    auto owned = std::make_unique<SwitchableServices>();
    // Ownership moves into Install on the next line; this pointer stays usable until other
    // services, or none, are installed.
    SwitchableServices* services = owned.get();
    GameServices::Install(std::move(owned));
    Element& e = Make("leaderboardButton", {20, 20});
    platform::ui::AddImage(e, digits[1].get());
    platform::ui::Button& b = e.Add<platform::ui::Button>();
    b.disabledSprite = digits[2].get();
    RequireLoginButton login;
    login.Attach(&b, RequireLoginButton::Kind::HIGHSCORE_HARDCORE);
    Step();
    EXPECT_EQ(b.image()->sprite(), digits[2].get()) << "signed out shows the disabled look";

    // Click still reports true while signed out: the button stays clickable and only looks
    // disabled, so what keeps the board shut is the sign-in check made on the click.
    EXPECT_TRUE(b.Click());
    EXPECT_TRUE(services->opened.empty());

    services->signedIn = true;
    // Update is called by hand without a Step, which shows that the look changes within this one
    // call.
    login.Update();
    EXPECT_EQ(b.image()->sprite(), digits[1].get()) << "the normal look on the frame the sign-in completes";
    EXPECT_TRUE(b.Click());
    // Exactly one entry: the click made while signed out was not saved up and carried out after
    // the sign-in.
    EXPECT_EQ(services->opened, std::vector<std::string>{"board " + std::string(InitGame::LEADERBOARD_ID)});

    services->signedIn = false;
    login.Update();
    EXPECT_EQ(b.image()->sprite(), digits[2].get());
    // The installed services are global, so they are taken out again before the next test.
    GameServices::Install(nullptr);
}

}  // namespace
}  // namespace tc
