// Screen layouts read from XML: the tree, anchors, sprites by name, templates, components, and
// every error with its file and line.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/atlas.h"
#include "platform/ui/canvas.h"
#include "platform/ui/layout.h"
#include "platform/ui/widgets.h"

namespace platform::ui {
namespace {

// An atlas with "btnUp" (one frame, 16 x 16), "btnOver" and "digits" (three frames).
Atlas SmallAtlas() {
    Atlas a;
    // Adds one sheet whose frames are named from zero, so "digits" gets digits#0, digits#1 and
    // digits#2. The store owns the sprites and the sheet only points at them.
    auto add = [&](const std::string& name, int frames, int w, int h) {
        SpriteSheet& sheet = a.sheets[name];
        sheet.name = name;
        for (int i = 0; i < frames; ++i) {
            // Each sprite has its own heap allocation, so the raw pointers in the sheets stay good
            // when the store grows and when the finished atlas is returned by value.
            a.spriteStore.push_back(std::make_unique<Sprite>(Sprite{name + "#" + std::to_string(i), 0, 0, w, h}));
            sheet.frames.push_back(a.spriteStore.back().get());
        }
    };
    add("btnUp", 1, 16, 16);
    add("btnOver", 1, 16, 16);
    add("digits", 3, 5, 7);
    return a;
}

// A component that remembers its fields, to show how factories read them.
struct Probe : Component {
    // Starts at 0 while the factory falls back to 1, so a probe built without a speed can be told
    // from one whose fields were not read.
    float speed = 0;
    std::vector<const Sprite*> frames;
};

// UiSystem's state is static and outlives a test, so it is reset on both sides of each one. The
// Probe factory is registered before a layout that names <Probe> is built or checked.
class LayoutTest : public ::testing::Test {
  protected:
    void SetUp() override {
        UiSystem::Reset();
        // The factory adds the component first and then fills it from the XML fields. The fallback
        // 1 is for a missing speed; text that is not a number is reported as an error instead.
        ComponentRegistry::Register("Probe", [](Element& e, Fields& f) {
            Probe& p = e.Add<Probe>();
            p.speed = f.Float("speed", 1);
            p.frames = f.SpriteList("frames");
            return true;
        });
    }
    void TearDown() override {
        // Frees the built elements while the atlas still exists. Members are destroyed in reverse
        // order, so atlas would go before stage, and the elements point at its sprites.
        stage.ResetScene();
        UiSystem::Reset();
    }
    Stage stage;
    Atlas atlas = SmallAtlas();
    std::vector<LayoutError> errors;
};

TEST_F(LayoutTest, BuildsTheTreeWithAnchorsSpritesTemplatesAndComponents) {
    LayoutLibrary lib;
    ASSERT_TRUE(lib.LoadText(R"(<Layouts>
  <Template name="Big">
    <Button name="Big" sprite="btnUp" pressed="btnOver" size="40,20">
      <Image name="Icon" sprite="digits#2"/>
    </Button>
  </Template>
  <Layout name="Menu">
    <Canvas sortingOrder="3" navigation="on" defaultFocus="Second">
      <Button name="Back" anchor="top-left" inset="5" sprite="btnUp" pressed="btnOver"/>
      <Node name="Holder" anchor="center" pos="0,10" size="100,100">
        <Use template="Big" name="First" anchor="top" inset="2"/>
        <Use template="Big" name="Second" pos="0,-20"/>
      </Node>
      <Image name="Tint" anchor="stretch" raycast="false" color="#00000080" active="false">
        <Probe speed="2.5" frames="digits"/>
      </Image>
    </Canvas>
  </Layout>
</Layouts>)",
                             "Layouts/menu.xml", errors));
    EXPECT_TRUE(lib.HasTemplate("Big"));
    // Sprite names are looked up in the atlas passed here, and problems are added to the given
    // list.
    Element* root = lib.Build("Menu", stage.sceneRoot(), {&atlas, &errors});
    ASSERT_NE(root, nullptr);
    // Prints each error with its file and line, which says more than a failed count would.
    for (const LayoutError& e : errors) ADD_FAILURE() << e.Format();
    Canvas* canvas = root->Get<Canvas>();
    ASSERT_NE(canvas, nullptr);
    EXPECT_EQ(canvas->sortingOrder, 3);
    EXPECT_TRUE(canvas->navigation);
    // The rectangles below are read after this pass. They assume a canvas of 160 x 284 units
    // centred on 0,0, with y growing upwards.
    UiSystem::LayoutAll(stage);

    Element* back = Element::Find(root->node(), "Back");
    ASSERT_NE(back, nullptr);
    // The canvas's left edge is -80, and the inset of 5 brings it to -75. The top works the same
    // way: 142 - 5 = 137.
    EXPECT_FLOAT_EQ(back->CanvasRect().Left(), -75);  // no size given: the sprite's 16 x 16
    EXPECT_FLOAT_EQ(back->CanvasRect().Top(), 137);
    ASSERT_NE(back->Get<Button>(), nullptr);
    EXPECT_EQ(back->Get<Button>()->pressedSprite, atlas.sheets["btnOver"].frames[0]);
    EXPECT_EQ(back->Get<Image>()->sprite(), atlas.sheets["btnUp"].frames[0]);

    Element* first = Element::Find(root->node(), "Holder/First");
    Element* second = Element::Find(root->node(), "Holder/Second");
    ASSERT_TRUE(first && second);
    EXPECT_FLOAT_EQ(first->CanvasRect().Top(), 58);  // holder top 60, inset 2
    // The <Use> gives no size, so the 40,20 of the template's root stands, while name and anchor
    // come from the <Use>.
    EXPECT_FLOAT_EQ(first->Size().x, 40);
    // Holder's centre is at y 10 and the offset is -20, giving -10.
    EXPECT_FLOAT_EQ(second->CanvasRect().center.y, -10);
    // The number after # is a zero-based frame index, so digits#2 is the last of three.
    EXPECT_EQ(Element::Find(second->node(), "Icon")->Get<Image>()->sprite(), atlas.sheets["digits"].frames[2]);

    Element* tint = Element::Find(root->node(), "Tint");
    ASSERT_NE(tint, nullptr);
    EXPECT_FALSE(tint->node().activeSelf());
    EXPECT_FALSE(tint->raycastTarget);
    // The last two hex digits are alpha: 80 is 128 of 255.
    EXPECT_FLOAT_EQ(tint->Get<Image>()->color().a, 128.f / 255);
    // Stretch takes the canvas's full height, even though the element is inactive.
    EXPECT_FLOAT_EQ(tint->Size().y, 284);
    ASSERT_NE(tint->Get<Probe>(), nullptr);
    EXPECT_FLOAT_EQ(tint->Get<Probe>()->speed, 2.5f);
    // A sheet name without # stands for all its frames in a sprite list.
    EXPECT_EQ(tint->Get<Probe>()->frames.size(), 3u);

    // Templates are instantiated by name from code as well.
    Element* made = lib.Instantiate("Big", root->node(), {&atlas, &errors});
    ASSERT_NE(made, nullptr);
    // With no <Use> to rename it, the root keeps the name written in the template.
    EXPECT_EQ(made->name(), "Big");
    EXPECT_NE(made->node().Find("Icon"), nullptr);
    EXPECT_TRUE(errors.empty());
}

TEST_F(LayoutTest, ErrorsNameTheFileAndLine) {
    struct Case {
        const char* what;
        const char* text;
        std::string expected;  // the one error, formatted
    };
    const Case cases[] = {
        {"broken XML", "<Layout name=\"a\">\n<Canvas>\n</Layout>", "Layouts/t.xml:3: Start-end tags mismatch"},
        {"unknown sprite", "<Layout name=\"a\">\n<Canvas>\n  <Image sprite=\"nope\"/>\n</Canvas>\n</Layout>",
         "Layouts/t.xml:3: no sprite named \"nope\" (sprite)"},
        {"frame past the end", "<Layout name=\"a\">\n<Canvas>\n\n  <Image sprite=\"digits#3\"/></Canvas></Layout>",
         "Layouts/t.xml:4: sprite \"digits\" has 3 frames, not frame 3 (sprite)"},
        {"unknown template", "<Layout name=\"a\">\n<Canvas>\n  <Use template=\"Gone\"/>\n</Canvas>\n</Layout>",
         "Layouts/t.xml:3: no template named \"Gone\""},
        {"misspelt field", "<Layout name=\"a\">\n<Canvas>\n  <Node sise=\"3,3\"/>\n</Canvas>\n</Layout>",
         "Layouts/t.xml:3: unknown field \"sise\" on <Node>"},
        {"unknown component", "<Layout name=\"a\">\n<Canvas>\n  <Node>\n    <Wobble/>\n  </Node>\n</Canvas>\n</Layout>",
         "Layouts/t.xml:4: no component or element named <Wobble>"},
        {"component field", "<Layout name=\"a\">\n<Canvas>\n  <Node>\n    <Probe speed=\"fast\"/>\n  </Node></Canvas></Layout>",
         "Layouts/t.xml:4: speed=\"fast\" is not a number"},
        {"bad anchor", "<Layout name=\"a\">\n<Canvas>\n  <Node anchor=\"middle\"/>\n</Canvas>\n</Layout>",
         "Layouts/t.xml:3: anchor=\"middle\" is none of center, top, bottom, left, right, top-left, top-right, "
         "bottom-left, bottom-right, stretch"},
        {"bad vector", "<Layout name=\"a\">\n<Canvas>\n  <Node size=\"3\"/>\n</Canvas>\n</Layout>",
         "Layouts/t.xml:3: size=\"3\" is not \"x,y\""},
        {"self-use", "<Layouts>\n<Template name=\"Loop\">\n  <Node>\n    <Use template=\"Loop\"/>\n  </Node>\n</Template>\n"
                     "<Layout name=\"a\"><Canvas><Use template=\"Loop\"/></Canvas></Layout>\n</Layouts>",
         "Layouts/t.xml:4: template \"Loop\" uses itself"},
        // Found by fuzzing: twice inside itself doubled at every level until the depth limit.
        {"self-use twice, one template away",
         "<Layouts>\n<Template name=\"A\"><Use template=\"B\"/></Template>\n<Template name=\"B\">\n  <Node>\n"
         "    <Use template=\"A\"/><Use template=\"A\"/>\n  </Node>\n</Template>\n"
         "<Layout name=\"a\"><Canvas><Use template=\"B\"/></Canvas></Layout>\n</Layouts>",
         "Layouts/t.xml:2: template \"B\" uses itself"},
        {"two roots", "<Layout name=\"a\">\n<Canvas/>\n<Canvas/>\n</Layout>",
         "Layouts/t.xml:1: <Layout name=\"a\"> holds one element (the root), not 2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh library for each case, because the cases reuse the layout name "a" and a
        // repeated name is itself an error.
        LayoutLibrary lib;
        std::vector<LayoutError> found;
        // Check runs only on text that loaded and holds the layout. Its errors go after those from
        // loading, so the front one is the earliest found.
        if (lib.LoadText(c.text, "Layouts/t.xml", found) && lib.HasLayout("a")) {
            const std::vector<LayoutError> checked = lib.Check(atlas);
            found.insert(found.end(), checked.begin(), checked.end());
        }
        // Stops here on an empty list, since front() below needs at least one element.
        ASSERT_FALSE(found.empty());
        EXPECT_EQ(found.front().Format(), c.expected);
    }
}

TEST_F(LayoutTest, NamesGivenTwiceAndMissingLayoutsAreReported) {
    LayoutLibrary lib;
    ASSERT_TRUE(lib.LoadText("<Layout name=\"Title\"><Canvas/></Layout>", "Layouts/a.xml", errors));
    EXPECT_FALSE(lib.LoadText("\n<Layout name=\"Title\"><Canvas/></Layout>", "Layouts/b.xml", errors));
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].Format(), "Layouts/b.xml:2: layout \"Title\" is given twice (first in Layouts/a.xml:1)");
    // Cleared so that the next count covers Build alone.
    errors.clear();
    EXPECT_EQ(lib.Build("Nope", stage.sceneRoot(), {&atlas, &errors}), nullptr);
    ASSERT_EQ(errors.size(), 1u);
    // Compares the bare message, as the name was asked for by code and not by a line of XML.
    EXPECT_EQ(errors[0].message, "no layout named \"Nope\"");
    // The built one is still whole: a Canvas root at the screen's centre.
    Element* title = lib.Build("Title", stage.sceneRoot(), {&atlas, &errors});
    // The refused duplicate leaves the first definition in place, and the failed Build does not
    // stop a later one.
    ASSERT_NE(title, nullptr);
    EXPECT_NE(title->Get<Canvas>(), nullptr);
}

}  // namespace
}  // namespace platform::ui
