// The UI toolkit: layout by anchors and the window's fit, pointer hits by draw order with capture,
// focus navigation by keyboard and pad, the animator, and the engine handing the screen size on.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/engine.h"
#include "platform/headless/headless_backend.h"
#include "platform/ui/canvas.h"
#include "platform/ui/element.h"
#include "platform/ui/widgets.h"

namespace platform::ui {
namespace {

class UiTest : public ::testing::Test {
  protected:
    void SetUp() override {
        UiSystem::Reset();
        canvas = &Canvas::Create("Canvas", &stage.sceneRoot());
    }
    void TearDown() override {
        stage.ResetScene();
        UiSystem::Reset();
    }

    // A button of the given size at an anchor, counting its clicks into clicks[name].
    Button& MakeButton(const std::string& name, Node* parent, Anchor a, float inset, Vec2 size, Vec2 pos = {}) {
        Element& e = Element::Create(name, parent);
        e.SetAnchor(a, inset);
        e.size = size;
        e.position = e.position + pos;
        AddImage(e, &sprite);
        Button& b = e.Add<Button>();
        b.AddListener([this, name] { clicks.push_back(name); });
        return b;
    }
    // One step: this step's input edges, then the UI's work.
    void Step() {
        UiSystem::Step(stage, input);
        UiSystem::LateStep(stage);
        input.BeginFrame();
    }
    // The mouse to a point in UI units.
    void MouseAt(Vec2 ui) { input.SetMousePosition(FitUi(stage.camera.pixelWidth, stage.camera.pixelHeight).UiToPixel(ui)); }
    void Click(Vec2 ui) {
        MouseAt(ui);
        input.SetMouseButton(0, true);
        Step();
        input.SetMouseButton(0, false);
        Step();
    }
    void Tap(Key k) {
        input.SetKey(k, true);
        Step();
        input.SetKey(k, false);
        Step();
    }

    Stage stage;
    Input input;
    Canvas* canvas = nullptr;
    Sprite sprite{"box", 0, 0, 16, 16, 8, 0};
    std::vector<std::string> clicks;
};

TEST(UiFit, PortraitFillsLandscapeIsPillarboxedNeverCut) {
    struct Case {
        int w, h;
        float width, height, ppu;
        bool bars;
    };
    const Case cases[] = {
        {480, 852, 160, 284, 3, false},        // the default window
        {960, 1704, 160, 284, 6, false},
        {480, 960, 160, 320, 3, false},        // taller: more height, same width
        {510, 900, 160, 300, 3, true},         // a hair wider than the design: scale 3, 15-pixel bars
        {1280, 720, 160, 284, 720.f / 284, true},
        {1200, 900, 160, 300, 3, true},        // 3.17 per unit nudged to 3
        {1920, 1080, 160, 284, 1080.f / 284, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.w) + " x " + std::to_string(c.h));
        const UiFit f = FitUi(c.w, c.h);
        EXPECT_FLOAT_EQ(f.width, c.width);
        EXPECT_FLOAT_EQ(f.height, c.height);
        EXPECT_FLOAT_EQ(f.pixelsPerUnit, c.ppu);
        EXPECT_EQ(f.pillarboxed(), c.bars);
        // The whole canvas is on the window.
        EXPECT_LE(f.width * f.pixelsPerUnit, c.w + 0.01f);
        EXPECT_LE(f.height * f.pixelsPerUnit, c.h + 0.01f);
        EXPECT_GE(f.height, 284.f);
        const Vec2 centre = f.PixelToUi({c.w * 0.5f, c.h * 0.5f});
        EXPECT_FLOAT_EQ(centre.x, 0);
        EXPECT_FLOAT_EQ(centre.y, 0);
    }
}

TEST_F(UiTest, AnchorsFollowTheCanvasThroughAResize) {
    Element& corner = MakeButton("cog", &canvas->node(), Anchor::TopRight, 5, {16, 16}).element();
    Element& edge = Element::Create("notice", &canvas->node());
    edge.SetAnchor(Anchor::Bottom, 6);
    edge.size = {110, 6};
    Element& cover = Element::Create("tint", &canvas->node());
    cover.SetAnchor(Anchor::Stretch, 0);
    Element& inner = Element::Create("inner", &cover.node());
    inner.SetAnchor(Anchor::TopLeft, 2);
    inner.size = {10, 4};

    Step();
    EXPECT_FLOAT_EQ(corner.CanvasRect().Right(), 75);
    EXPECT_FLOAT_EQ(corner.CanvasRect().Top(), 137);
    EXPECT_FLOAT_EQ(edge.CanvasRect().Bottom(), -136);
    EXPECT_FLOAT_EQ(edge.CanvasRect().center.x, 0);
    EXPECT_FLOAT_EQ(cover.Size().x, 160);
    EXPECT_FLOAT_EQ(cover.Size().y, 284);
    EXPECT_FLOAT_EQ(inner.CanvasRect().Left(), -78);
    EXPECT_FLOAT_EQ(inner.CanvasRect().Top(), 140);

    // A taller window: the corner stays 5 in from the new top edge.
    stage.camera.pixelHeight = 960;
    Step();
    EXPECT_FLOAT_EQ(corner.CanvasRect().Top(), 155);
    EXPECT_FLOAT_EQ(cover.Size().y, 320);
    EXPECT_FLOAT_EQ(inner.CanvasRect().Top(), 158);
    // Landscape: the portrait canvas, pillarboxed; nothing moves off it.
    stage.camera.pixelWidth = 1280;
    stage.camera.pixelHeight = 720;
    Step();
    EXPECT_FLOAT_EQ(corner.CanvasRect().Right(), 75);
    EXPECT_FLOAT_EQ(corner.CanvasRect().Top(), 137);
    EXPECT_FLOAT_EQ(cover.Size().x, 160);
    // The image fills its rectangle without scaling its node (children keep their size).
    EXPECT_EQ(corner.node().renderer()->drawSize, (Vec2{16, 16}));
    EXPECT_TRUE(corner.node().renderer()->centred);
    EXPECT_EQ(corner.node().localScale, (Vec3{1, 1, 1}));
}

TEST_F(UiTest, TopmostTargetTakesThePointerAndATintBlocksWhatIsUnder) {
    MakeButton("under", &canvas->node(), Anchor::Center, 0, {40, 40});
    Element& over = MakeButton("over", &canvas->node(), Anchor::Center, 0, {20, 20}, {10, 0}).element();
    // A label on the button: hits on it go to the button.
    Element& label = Element::Create("label", &over.node());
    label.size = {8, 8};
    AddImage(label, &sprite);
    Step();

    Click({12, 0});    // both under the point: the later one is drawn on top
    Click({-15, 0});   // only the lower one here
    Click({10, 0});    // on the label
    EXPECT_EQ(clicks, (std::vector<std::string>{"over", "under", "over"}));

    // A tint over everything, invisible but a raycast target: nothing under it is pressed.
    Element& tint = Element::Create("tint", &canvas->node());
    tint.SetAnchor(Anchor::Stretch);
    AddImage(tint).SetAlpha(0);
    clicks.clear();
    Click({12, 0});
    Click({-15, 0});
    EXPECT_TRUE(clicks.empty());
    Element* hit = nullptr;
    EXPECT_EQ(UiSystem::HandlerAt({0, 0}, &hit), nullptr);
    EXPECT_EQ(hit, &tint);
    tint.SetActive(false);
    Click({-15, 0});
    EXPECT_EQ(clicks, (std::vector<std::string>{"under"}));

    // A canvas of a higher order draws, and takes hits, over one made later with a lower order.
    Canvas& top = Canvas::Create("Overlay", &stage.persistentRoot(), 10);
    MakeButton("overlay", &top.node(), Anchor::Center, 0, {40, 40});
    Canvas& low = Canvas::Create("Low", &stage.sceneRoot(), 0);
    MakeButton("low", &low.node(), Anchor::Center, 0, {40, 40});
    clicks.clear();
    Click({-15, 0});
    EXPECT_EQ(clicks, (std::vector<std::string>{"overlay"}));
    EXPECT_EQ(top.node().Find("overlay")->renderer()->sortingOrder, 10);
    stage.persistentRoot().Find("Overlay")->Destroy();
    stage.FlushDestroyed();
}

TEST_F(UiTest, APressCapturesItsButtonUntilThePointerLifts) {
    Button& a = MakeButton("a", &canvas->node(), Anchor::Center, 0, {20, 20}, {-30, 0});
    Button& b = MakeButton("b", &canvas->node(), Anchor::Center, 0, {20, 20}, {30, 0});
    a.pressedSprite = &sprite;
    Step();

    // Down on a, off to b, up there: a gets its up, nobody clicks.
    MouseAt({-30, 0});
    input.SetMouseButton(0, true);
    Step();
    EXPECT_TRUE(a.pressed());
    EXPECT_EQ(a.look(), Button::Look::Pressed);
    MouseAt({30, 0});
    Step();
    EXPECT_EQ(a.look(), Button::Look::Normal);  // held, but the pointer is away
    EXPECT_TRUE(b.pointerOver());
    input.SetMouseButton(0, false);
    Step();
    EXPECT_FALSE(a.pressed());
    EXPECT_FALSE(b.pressed());
    EXPECT_TRUE(clicks.empty());

    // Down on a, away and back, up: a click.
    MouseAt({-30, 0});
    input.SetMouseButton(0, true);
    Step();
    MouseAt({0, 100});
    Step();
    MouseAt({-30, 0});
    input.SetMouseButton(0, false);
    Step();
    EXPECT_EQ(clicks, (std::vector<std::string>{"a"}));

    // A touch is a pointer of its own: down and up on b clicks b once, and b is left without
    // the pointer over it.
    clicks.clear();
    const UiFit f = FitUi(480, 852);
    input.TouchDown(3, f.UiToPixel({30, 0}));
    Step();
    EXPECT_TRUE(b.pressed());
    input.TouchUp(3, f.UiToPixel({30, 0}));
    Step();
    EXPECT_EQ(clicks, (std::vector<std::string>{"b"}));
    EXPECT_FALSE(b.pointerOver());

    // Not interactable: no click, the disabled look, and still blocks what is under it.
    a.interactable = false;
    a.disabledSprite = &sprite;
    Click({-30, 0});
    EXPECT_EQ(clicks.size(), 1u);
    EXPECT_EQ(a.look(), Button::Look::Disabled);
    EXPECT_EQ(a.image()->shown(), &sprite);
    EXPECT_FALSE(a.Click());
}

TEST_F(UiTest, KeysAndPadMoveFocusAndPress) {
    canvas->navigation = true;
    std::vector<std::string> backs;
    canvas->onBack = [&] { backs.push_back("back"); };
    MakeButton("top", &canvas->node(), Anchor::Center, 0, {30, 16}, {0, 40});
    MakeButton("middle", &canvas->node(), Anchor::Center, 0, {30, 16}, {0, 0});
    Button& bottom = MakeButton("bottom", &canvas->node(), Anchor::Center, 0, {30, 16}, {0, -40});
    MakeButton("side", &canvas->node(), Anchor::Center, 0, {16, 16}, {50, 2});
    Step();
    EXPECT_EQ(UiSystem::focused(), nullptr);

    // The first move focuses the first button in reading order.
    Tap(Key::Down);
    ASSERT_NE(UiSystem::focused(), nullptr);
    EXPECT_EQ(UiSystem::focused()->element().name(), "top");
    Tap(Key::S);  // W/A/S/D too
    EXPECT_EQ(UiSystem::focused()->element().name(), "middle");
    Tap(Key::Right);
    EXPECT_EQ(UiSystem::focused()->element().name(), "side");
    Tap(Key::Right);  // nothing further right: stays
    EXPECT_EQ(UiSystem::focused()->element().name(), "side");
    Tap(Key::Left);
    EXPECT_EQ(UiSystem::focused()->element().name(), "middle");
    EXPECT_EQ(UiSystem::focused()->look(), Button::Look::Highlighted);
    Tap(Key::Return);
    EXPECT_EQ(clicks, (std::vector<std::string>{"middle"}));

    // A button that cannot be pressed is passed over, and so is one off the screen.
    bottom.interactable = false;
    MakeButton("offPage", &canvas->node(), Anchor::Center, 0, {30, 16}, {160, -40});
    Tap(Key::Down);
    EXPECT_EQ(UiSystem::focused()->element().name(), "middle");
    bottom.interactable = true;

    // The pad: d-pad down, A presses, B goes back.
    input.SetPadHat(false, true, false, false);
    Step();
    input.SetPadHat(false, false, false, false);
    Step();
    EXPECT_EQ(UiSystem::focused()->element().name(), "bottom");
    input.SetPadButton(UiSystem::kPadA, true);
    Step();
    input.SetPadButton(UiSystem::kPadA, false);
    Step();
    EXPECT_EQ(clicks.back(), "bottom");
    input.SetPadButton(UiSystem::kPadB, true);
    Step();
    input.SetPadButton(UiSystem::kPadB, false);
    Tap(Key::Escape);
    EXPECT_EQ(backs.size(), 2u);

    // A scope (a pop-up) holds the focus inside it; its default button is focused first.
    Element& popUp = Element::Create("popUp", &canvas->node());
    popUp.SetAnchor(Anchor::Stretch);
    popUp.focusScope = true;
    popUp.defaultFocus = "no";
    MakeButton("yes", &popUp.node(), Anchor::Center, 0, {20, 10}, {-20, 0});
    MakeButton("no", &popUp.node(), Anchor::Center, 0, {20, 10}, {20, 0});
    Step();
    EXPECT_EQ(UiSystem::focused(), nullptr);  // the old focus is outside the scope
    Tap(Key::Up);
    EXPECT_EQ(UiSystem::focused()->element().name(), "no");
    Tap(Key::Up);
    EXPECT_EQ(UiSystem::focused()->element().name(), "no");
    Tap(Key::Left);
    Tap(Key::Return);
    EXPECT_EQ(clicks.back(), "yes");
}

TEST_F(UiTest, FocusMarkSitsOnTheFocusedButtonsCorners) {
    canvas->navigation = true;
    Sprite corner{"focusCorner", 0, 0, 4, 4, 2, 0};
    UiSystem::SetFocusMark(&corner);
    Button& b = MakeButton("b", &canvas->node(), Anchor::Center, 0, {20, 10});
    Step();
    UiSystem::SetFocus(&b);
    Step();
    std::vector<Rect> marks;
    for (const auto& c : canvas->node().children()) {
        if (c->name() == "focusMark" && c->activeSelf()) marks.push_back(Element::Of(c.get())->CanvasRect());
    }
    ASSERT_EQ(marks.size(), 4u);
    EXPECT_FLOAT_EQ(marks[0].Left(), -11);
    EXPECT_FLOAT_EQ(marks[0].Top(), 6);
    EXPECT_FLOAT_EQ(marks[3].Right(), 11);
    EXPECT_FLOAT_EQ(marks[3].Bottom(), -6);
    // Gone with the focus; the destroyed button's focus is dropped, not used.
    b.node().Destroy();
    stage.FlushDestroyed();
    Step();
    EXPECT_EQ(UiSystem::focused(), nullptr);
    for (const auto& c : canvas->node().children()) EXPECT_FALSE(c->name() == "focusMark" && c->activeSelf());
}

TEST_F(UiTest, ElementsMadeAfterAMarkedScreenIsGoneAreNotTakenForItsFocusOrMark) {
    // A screen with a focused, marked button, then its whole tree freed: the memory it held is
    // what the next screen's elements are most likely to be made in.
    canvas->navigation = true;
    Sprite corner{"focusCorner", 0, 0, 4, 4, 2, 0};
    UiSystem::SetFocusMark(&corner);
    UiSystem::SetFocus(&MakeButton("old", &canvas->node(), Anchor::Center, 0, {20, 10}));
    Step();
    stage.ResetScene();
    canvas = &Canvas::Create("Next", &stage.sceneRoot());
    std::vector<Element*> made;
    for (int i = 0; i < 64; ++i) {
        made.push_back(&MakeButton("b" + std::to_string(i), &canvas->node(), Anchor::Center, 0, {12, 12}).element());
    }
    Step();
    Step();
    EXPECT_EQ(UiSystem::focused(), nullptr);
    for (Element* e : made) {
        ASSERT_TRUE(Element::Alive(e));
        EXPECT_TRUE(e->ActiveInHierarchy()) << e->name();
        EXPECT_FLOAT_EQ(e->size.x, 12) << e->name();
        EXPECT_EQ(e->node().localScale.x, 1.f) << e->name();
    }
}

TEST_F(UiTest, AnimatorPlaysStatesAndSwitchesOnTriggers) {
    Sprite f[4] = {{"a", 0, 0, 4, 4}, {"b", 0, 0, 4, 4}, {"c", 0, 0, 4, 4}, {"d", 0, 0, 4, 4}};
    Element& e = Element::Create("weapon", &canvas->node());
    Image& img = AddImage(e);
    Animator& anim = e.Add<Animator>();
    anim.AddState("idle", {{&f[0], &f[1]}, 2, true, {}});
    anim.AddState("flash", {{&f[2], &f[3]}, 1, false, "idle"});
    anim.AddTrigger("bowBomb", "flash");
    std::string seen;
    for (int i = 0; i < 5; ++i) {
        Step();
        seen += img.sprite()->name;
    }
    EXPECT_EQ(seen, "aabba");  // the first frame shows from Start, each frame for two steps
    EXPECT_TRUE(anim.SetTrigger("bowBomb"));
    EXPECT_FALSE(anim.SetTrigger("nothing"));
    seen = img.sprite()->name;
    for (int i = 0; i < 3; ++i) {
        Step();
        seen += img.sprite()->name;
    }
    EXPECT_EQ(seen, "cdaa");  // flash runs once, then back to idle
    anim.enabled = false;
    Step();
    Step();
    EXPECT_EQ(img.sprite()->name, "a");
}

TEST(EngineScreen, TheFirstSceneIsBuiltForTheRealScreenAndResizesFollow) {
    auto backend = std::make_unique<HeadlessBackend>();
    backend->pixelWidth = 1280;
    backend->pixelHeight = 720;
    HeadlessBackend* b = backend.get();
    Engine engine(std::move(backend));
    int seenWidth = 0;
    engine.scenes.Register("s", [&](Stage& stage) { seenWidth = stage.camera.pixelWidth; });
    engine.scenes.LoadNow("s", engine.stage);
    EXPECT_EQ(seenWidth, 1280);
    EXPECT_EQ(engine.stage.camera.pixelHeight, 720);
    b->pixelWidth = 480;
    b->pixelHeight = 852;
    int stepWidth = 0;
    engine.onStep = [&](Engine& e) { stepWidth = e.stage.camera.pixelWidth; };
    engine.Frame();
    EXPECT_EQ(stepWidth, 480);
    EXPECT_FLOAT_EQ(engine.stage.camera.orthographicSize, 142);
}

}  // namespace
}  // namespace platform::ui
