// The window draws the UI at its own portrait scale over the world: images fill their
// rectangles, and a landscape window shows the canvas whole between bars.
#include <gtest/gtest.h>

#include "../sdl/sdl_test_support.h"
#include "platform/node.h"
#include "platform/sdl/sdl_backend.h"
#include "platform/ui/canvas.h"
#include "platform/ui/widgets.h"

namespace platform::ui {
namespace {

using sdl::sdltest::Picture;
using sdl::sdltest::Rgba;

const uint32_t kBg = Rgba(0x20, 0x30, 0x40);

class UiDraw : public ::testing::Test {
  protected:
    void SetUp() override {
        sdl::sdltest::UseDrivers();
        hand_.Add("square", 8, 8, 4, 0, std::vector<uint32_t>(64, Rgba(255, 255, 255)));
        hand_.Pack();
        sdl::SdlOptions o;
        o.hidden = true;
        o.paced = false;
        std::string error;
        backend_ = sdl::CreateSdlBackend(o, hand_.atlas, &error);
        if (!backend_) GTEST_SKIP() << "SDL cannot open a window on its dummy video driver: " << error;
        stage_.camera.background = Color::FromRGBA(kBg);
        UiSystem::Reset();
        Canvas& canvas = Canvas::Create("Canvas", &stage_.sceneRoot());
        Element& back = Element::Create("backdrop", &canvas.node());
        back.SetAnchor(Anchor::Stretch);
        AddImage(back, hand_.Get("square")).SetColor({1, 0, 0, 1});
        Element& cog = Element::Create("cog", &canvas.node());
        cog.SetAnchor(Anchor::TopRight, 5);
        cog.size = {16, 16};
        AddImage(cog, hand_.Get("square")).SetColor({0, 1, 0, 1});
        // The world camera looks elsewhere: the UI stays put.
        stage_.camera.position = {300, -200, 0};
    }
    void TearDown() override { UiSystem::Reset(); }

    Picture Draw() {
        Input in;
        AppEvents ev;
        backend_->Pump(in, ev);
        stage_.camera.pixelWidth = backend_->pixelWidth();
        stage_.camera.pixelHeight = backend_->pixelHeight();
        UiSystem::LayoutAll(stage_);
        return sdl::sdltest::Capture(*backend_, stage_);
    }

    sdl::sdltest::HandAtlas hand_;
    std::unique_ptr<sdl::SdlBackend> backend_;
    Stage stage_;
};

TEST_F(UiDraw, ImagesFillTheirRectanglesAndLandscapeIsPillarboxed) {
    Picture pic = Draw();
    ASSERT_EQ(pic.w, 480);
    const uint32_t red = Rgba(255, 0, 0), green = Rgba(0, 255, 0);
    EXPECT_EQ(pic.At(0, 0), red);
    EXPECT_EQ(pic.At(479, 851), red);
    // The cog: 16 units at 3 pixels, 5 units in from the top-right corner.
    EXPECT_EQ(pic.At(480 - 15 - 1, 15), green);
    EXPECT_EQ(pic.At(480 - 15 - 48, 15 + 47), green);
    EXPECT_EQ(pic.At(480 - 15, 15), red);
    EXPECT_EQ(pic.At(480 - 15 - 49, 15), red);
    EXPECT_EQ(pic.At(480 - 16, 14), red);

    SDL_SetWindowSize(backend_->window(), 1280, 720);
    pic = Draw();
    ASSERT_EQ(pic.w, 1280);
    const UiFit f = FitUi(1280, 720);
    ASSERT_TRUE(f.pillarboxed());
    const float left = 640 - 80 * f.pixelsPerUnit, right = 640 + 80 * f.pixelsPerUnit;
    // The canvas covers its middle part, top to bottom; the bars show the world's background.
    EXPECT_EQ(pic.At(640, 0), red);
    EXPECT_EQ(pic.At(640, 719), red);
    EXPECT_EQ(pic.At(int(left) + 2, 360), red);
    EXPECT_EQ(pic.At(int(right) - 2, 360), red);
    EXPECT_EQ(pic.At(int(left) - 2, 360), kBg);
    EXPECT_EQ(pic.At(int(right) + 2, 360), kBg);
    // The cog is on the canvas's corner, not the window's.
    const int cogX = int(right - 5 * f.pixelsPerUnit - 8 * f.pixelsPerUnit);
    EXPECT_EQ(pic.At(cogX, int(13 * f.pixelsPerUnit)), green);
    EXPECT_EQ(pic.At(1270, 20), kBg);
}

}  // namespace
}  // namespace platform::ui

namespace platform::ui {
namespace {

// SDL reports a touch a second time as a mouse; the copy is dropped, so one tap is one press.
TEST(UiDrawInput, TouchesAreNotAlsoMouseClicks) {
    sdl::EventTranslator t;
    t.SetWindowGeometry(480, 852, 480, 852);
    Input in;
    AppEvents ev;
    SDL_Event e{};
    e.type = SDL_MOUSEBUTTONDOWN;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.state = SDL_PRESSED;
    e.button.x = 100;
    e.button.y = 200;
    e.button.which = SDL_TOUCH_MOUSEID;
    t.Handle(e, in, ev);
    EXPECT_FALSE(in.GetMouseButton(0));
    e.button.which = 0;
    t.Handle(e, in, ev);
    EXPECT_TRUE(in.GetMouseButton(0));
    EXPECT_EQ(in.mousePosition(), (Vec2{100, 200}));
}

}  // namespace
}  // namespace platform::ui
