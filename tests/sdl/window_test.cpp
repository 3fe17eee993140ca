// The real executable under a virtual X display: it opens its window with the SDL back end,
// draws the test board and writes a screenshot. The screenshot is compared with a picture this
// test paints itself from the same board and atlas, texel by texel.
#include <gtest/gtest.h>

#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#include <stb/stb_image.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>

#include "app/test_board.h"
#include "platform/atlas_builder.h"
#include "platform/camera_fit.h"
#include "platform/node.h"
#include "../support/temp_dir.h"
#include "../support/virtual_display.h"
#include "sdl_test_support.h"

namespace platform::sdl {
namespace {

using sdltest::Picture;

// Runs a shell command; returns its exit status and everything it printed.
int Shell(const std::string& cmd, std::string& output) {
    FILE* p = popen((cmd + " 2>&1").c_str(), "r");
    if (!p) return -1;
    char buf[512];
    while (size_t n = fread(buf, 1, sizeof buf, p)) output.append(buf, n);
    int status = pclose(p);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

Picture LoadPng(const std::string& path) {
    Picture pic;
    int n = 0;
    unsigned char* data = stbi_load(path.c_str(), &pic.w, &pic.h, &n, 4);
    if (!data) return {};
    pic.px.assign(data, data + size_t(pic.w) * size_t(pic.h) * 4);
    stbi_image_free(data);
    return pic;
}

// The board as it must look: every texel of every sprite, tinted, flashed and blended in draw
// order, painted as a whole square of pixels around where its centre lands in the camera's view.
Picture Paint(const Stage& stage, const Atlas& atlas) {
    const Camera& cam = stage.camera;
    Picture pic{cam.pixelWidth, cam.pixelHeight, {}};
    pic.px.resize(size_t(pic.w) * size_t(pic.h) * 4);
    const uint8_t bg[4] = {uint8_t(std::lround(cam.background.r * 255)), uint8_t(std::lround(cam.background.g * 255)),
                           uint8_t(std::lround(cam.background.b * 255)), 255};
    for (size_t i = 0; i < pic.px.size(); i += 4) std::copy(bg, bg + 4, &pic.px[i]);
    const float ppu = cam.PixelsPerUnit();
    for (const Stage::DrawItem& item : stage.CollectDrawList()) {
        const Sprite& s = *item.renderer->sprite;
        const Color tint = item.renderer->color;
        const float flash = item.renderer->flashAmount;
        const Vec3 base = item.layer == SortingLayerIndex("ui") ? item.position + cam.position : item.position;
        const float side = std::fabs(item.scale.x) * ppu;
        for (int v = 0; v < s.h; ++v) {
            for (int u = 0; u < s.w; ++u) {
                const uint8_t* t = &atlas.pixels[(size_t(s.y + v) * size_t(atlas.width) + size_t(s.x + u)) * 4];
                const float a = t[3] / 255.f * tint.a;
                if (a <= 0) continue;
                float rgb[3] = {t[0] * tint.r, t[1] * tint.g, t[2] * tint.b};
                for (float& c : rgb) c = c * (1 - flash) + 255 * flash;
                const Vec3 local{(u + 0.5f - s.pivotX) * item.scale.x, (s.h - v - 0.5f - s.pivotY) * item.scale.y, 0};
                const Vec2 c = cam.WorldToScreen(item.rotation.Apply(local) + base);
                const int x0 = int(std::lround(c.x - side / 2)), y0 = int(std::lround(c.y - side / 2));
                for (int y = std::max(0, y0); y < std::min(pic.h, y0 + int(side)); ++y) {
                    for (int x = std::max(0, x0); x < std::min(pic.w, x0 + int(side)); ++x) {
                        uint8_t* p = &pic.px[(size_t(y) * size_t(pic.w) + size_t(x)) * 4];
                        for (int k = 0; k < 3; ++k) p[k] = uint8_t(std::lround(rgb[k] * a + p[k] * (1 - a)));
                    }
                }
            }
        }
    }
    return pic;
}

// The screen rectangle of a node's sprite before any turn, for comparing probes with each other.
struct Box {
    int x, y, w, h;
};
Box ScreenBox(const Stage& stage, const Node& n) {
    const Sprite& s = *n.renderer()->sprite;
    const Camera& cam = stage.camera;
    const Vec3 p = n.WorldPosition();
    const Vec2 tl = cam.WorldToScreen({p.x - s.pivotX, p.y + s.h - s.pivotY, 0});
    const float ppu = cam.PixelsPerUnit();
    return {int(std::lround(tl.x)), int(std::lround(tl.y)), int(s.w * ppu), int(s.h * ppu)};
}

TEST(Window, TestBoardScreenshotMatchesTheBoardTexelForTexel) {
    if (!testsupport::VirtualDisplay::Available())
        GTEST_SKIP() << "Xvfb is not installed (scripts/install-deps installs it)";
    testsupport::VirtualDisplay display;
    ASSERT_TRUE(display.ok()) << display.error();
    testsupport::TempDir dir("tilecrypt-window");

    // The same board and atlas the executable draws.
    std::vector<SpriteError> errors;
    Atlas atlas = BuildAtlas(ReadSpriteFolder(std::string(TILECRYPT_SOURCE_ASSETS) + "/sprites", errors), errors);
    Stage stage;
    tc::BuildTestBoard(stage, atlas);
    stage.camera.pixelWidth = 480;
    stage.camera.pixelHeight = 852;
    stage.camera.orthographicSize = FitOrthographicSize(480, 852);
    const Picture want = Paint(stage, atlas);

    // SDL's own choice of renderer under the virtual display, and its software renderer by name.
    const char* drivers[] = {"", "software"};
    for (const char* driver : drivers) {
        SCOPED_TRACE(*driver ? driver : "SDL's choice");
        const std::string shot = dir / (std::string("shot-") + (*driver ? driver : "default") + ".png");
        std::string out;
        // Under AddressSanitizer the X11 client libraries that SDL loads and unloads leave a few
        // allocations behind at exit; the leak check of our own code is the in-process tests'.
        const char* asan = std::getenv("ASAN_OPTIONS");
        const std::string cmd = std::string("env -u SDL_VIDEODRIVER SDL_AUDIODRIVER=dummy ASAN_OPTIONS='") +
                                (asan ? std::string(asan) + ":" : "") + "detect_leaks=0'" +
                                (*driver ? std::string(" SDL_RENDER_DRIVER=") + driver : "") + " " +
                                display.Env() + " '" TILECRYPT_EXE "' --data '" + dir.path() + "' --scene " +
                                tc::kTestBoardScene + " --screenshot '" + shot + "' --frames 3";
        ASSERT_EQ(Shell(cmd, out), 0) << cmd << "\n" << out;
        const Picture got = LoadPng(shot);
        ASSERT_EQ(got.w, 480) << out;
        ASSERT_EQ(got.h, 852);

        // Not blank: the board has many colours.
        std::set<uint32_t> colours;
        for (int y = 0; y < got.h; y += 3) {
            for (int x = 0; x < got.w; x += 3) colours.insert(got.At(x, y));
        }
        EXPECT_GT(colours.size(), 20u);

        // Every pixel where the board puts it (blends may round either way by a step or two).
        size_t wrong = 0;
        std::string first;
        for (int y = 0; y < got.h; ++y) {
            for (int x = 0; x < got.w; ++x) {
                const uint32_t g = got.At(x, y), w = want.At(x, y);
                bool same = true;
                for (int k = 8; k <= 24; k += 8) same &= std::abs(int((g >> k) & 255) - int((w >> k) & 255)) <= 2;
                if (!same && wrong++ == 0) {
                    char buf[96];
                    std::snprintf(buf, sizeof buf, "first at (%d, %d): %08x, want %08x", x, y, g, w);
                    first = buf;
                }
            }
        }
        EXPECT_EQ(wrong, 0u) << first;

        // Exact scaling: one art pixel is one whole 3 x 3 square everywhere.
        size_t torn = 0;
        for (int y = 0; y < got.h; y += 3) {
            for (int x = 0; x < got.w; x += 3) {
                for (int i = 1; i < 9; ++i) torn += got.At(x + i % 3, y + i / 3) != got.At(x, y);
            }
        }
        EXPECT_EQ(torn, 0u);

        // The probes against each other, straight from the screenshot: the mirrored floor is the
        // plain one read right to left, the quarter-turned one is it turned anticlockwise.
        const Node& probes = *stage.sceneRoot().Find("probes");
        const Box plain = ScreenBox(stage, *probes.Find("plain"));
        const Box mirrored = ScreenBox(stage, *probes.Find("mirrored"));
        const Vec2 q = stage.camera.WorldToScreen(probes.Find("quarter")->WorldPosition());
        size_t mirrorWrong = 0, turnWrong = 0;
        for (int dy = 0; dy < plain.h; ++dy) {
            for (int dx = 0; dx < plain.w; ++dx) {
                const uint32_t p = got.At(plain.x + dx, plain.y + dy);
                mirrorWrong += got.At(mirrored.x + plain.w - 1 - dx, mirrored.y + dy) != p;
                // Anticlockwise about the bottom-centre pivot: the sprite's top edge ends on the
                // left, its left edge at the bottom.
                const int qx = int(q.x) - plain.h + dy, qy = int(q.y) + plain.w / 2 - 1 - dx;
                turnWrong += got.At(qx, qy) != p;
            }
        }
        EXPECT_EQ(mirrorWrong, 0u);
        EXPECT_EQ(turnWrong, 0u);
    }
}

}  // namespace
}  // namespace platform::sdl
