// The window back end's drawing, checked pixel by pixel on SDL's dummy video driver (the same
// software renderer the game uses under a virtual display).
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <random>

#include "platform/camera_fit.h"
#include "platform/node.h"
#include "platform/sdl/sdl_backend.h"
#include "sdl_test_support.h"

namespace platform::sdl {
namespace {

using sdltest::Picture;
using sdltest::Rgba;

const uint32_t kBg = Rgba(0x20, 0x30, 0x40);
const uint32_t kClear = 0;

// A 4 x 3 picture with no symmetry: every texel a different colour, one transparent.
const std::vector<uint32_t> kProbe = {
    Rgba(255, 0, 0),   Rgba(0, 255, 0),   Rgba(0, 0, 255),   kClear,
    Rgba(255, 255, 0), Rgba(255, 0, 255), Rgba(0, 255, 255), Rgba(128, 64, 0),
    Rgba(64, 0, 128),  Rgba(0, 128, 64),  Rgba(200, 200, 200), Rgba(10, 90, 170),
};
// Three wide: its bottom-centre pivot falls between texels.
const std::vector<uint32_t> kOdd = {
    Rgba(255, 0, 0), Rgba(0, 255, 0),   Rgba(0, 0, 255),
    Rgba(255, 255, 0), Rgba(255, 0, 255), Rgba(0, 255, 255),
};

class SdlRender : public ::testing::Test {
protected:
    void SetUp() override {
        sdltest::UseDrivers();
        hand_.Add("probe", 4, 3, 2, 0, kProbe);
        hand_.Add("odd", 3, 2, 1.5f, 0, kOdd);
        hand_.Add("square", 8, 8, 0, 0, std::vector<uint32_t>(64, Rgba(255, 255, 255)));
        hand_.Pack();
        SdlOptions o;
        o.hidden = true;
        o.paced = false;
        std::string error;
        backend_ = CreateSdlBackend(o, hand_.atlas, &error);
        if (!backend_) GTEST_SKIP() << "SDL cannot open a window on its dummy video driver: " << error;
        stage_.camera.background = Color::FromRGBA(kBg);
    }

    Node* Put(const char* sprite, Vec3 pos, Rotation rot = {}, Vec3 scale = {1, 1, 1}) {
        Node* n = Node::Create(sprite, &stage_.sceneRoot());
        n->localPosition = pos;
        n->localRotation = rot;
        n->localScale = scale;
        n->AddRenderer().sprite = hand_.Get(sprite);
        return n;
    }

    Picture Draw() { return sdltest::Capture(*backend_, stage_); }

    // Where each texel of a sprite placed at pos, turned by rot and scaled by scale must land:
    // its centre goes through the same placement as a world point. Every screen pixel of the
    // texel's square must then show expect(texel). With whole-texel placements the square is
    // exactly where the world maths puts it; otherwise (odd sizes about a pivot between texels) it
    // may sit half a texel off, the same way for all texels.
    ::testing::AssertionResult Drawn(const Picture& pic, const char* sprite, const std::vector<uint32_t>& texels,
                                     Vec3 pos, Rotation rot, Vec3 scale, bool whole = true,
                                     const std::function<uint32_t(uint32_t)>& expect = nullptr) {
        const Sprite& s = *hand_.Get(sprite);
        const Camera& cam = stage_.camera;
        const float ppu = cam.PixelsPerUnit();
        const float side = std::fabs(scale.x) * ppu;
        std::string firstMiss;
        const float halves[] = {0.f, 0.5f, -0.5f};
        for (float ox : halves) {
            for (float oy : halves) {
                if (whole && (ox != 0 || oy != 0)) continue;
                bool ok = true;
                for (int v = 0; v < s.h && ok; ++v) {
                    for (int u = 0; u < s.w && ok; ++u) {
                        uint32_t t = texels[size_t(v * s.w + u)];
                        uint32_t want = (t & 255) == 0 ? kBg : (expect ? expect(t) : t);
                        Vec3 local{(u + 0.5f - s.pivotX) * scale.x, (s.h - v - 0.5f - s.pivotY) * scale.y, 0};
                        Vec3 w = rot.Apply(local) + pos;
                        Vec2 c = cam.WorldToScreen(w);
                        c.x += ox * side;
                        c.y += oy * side;
                        int x0 = int(std::lround(c.x - side / 2)), y0 = int(std::lround(c.y - side / 2));
                        for (int y = y0; y < y0 + int(side) && ok; ++y) {
                            for (int x = x0; x < x0 + int(side) && ok; ++x) {
                                if (pic.At(x, y) != want) {
                                    ok = false;
                                    if (firstMiss.empty()) {
                                        char buf[160];
                                        std::snprintf(buf, sizeof buf, "texel (%d,%d) pixel (%d,%d) is %08x, want %08x",
                                                      u, v, x, y, pic.At(x, y), want);
                                        firstMiss = buf;
                                    }
                                }
                            }
                        }
                    }
                }
                if (ok) return ::testing::AssertionSuccess();
            }
        }
        return ::testing::AssertionFailure() << firstMiss;
    }

    sdltest::HandAtlas hand_;
    std::unique_ptr<SdlBackend> backend_;
    Stage stage_;
};

TEST_F(SdlRender, DefaultWindowIsThreePixelsPerUnitAndReportsItsSize) {
    Draw();
    EXPECT_EQ(stage_.camera.pixelWidth, 480);
    EXPECT_EQ(stage_.camera.pixelHeight, 852);
    EXPECT_FLOAT_EQ(stage_.camera.orthographicSize, 142.f);
    EXPECT_FLOAT_EQ(stage_.camera.PixelsPerUnit(), 3.f);
}

TEST_F(SdlRender, MirrorTurnsAndScalesPlaceEveryTexel) {
    struct Case {
        const char* name;
        Rotation rot;
        Vec3 scale;
    };
    const Case cases[] = {
        {"plain", {}, {1, 1, 1}},
        {"mirrored", Rotation::MirrorX(), {1, 1, 1}},
        {"quarter turn", Rotation::Z(90), {1, 1, 1}},
        {"half turn", Rotation::Z(180), {1, 1, 1}},
        {"three quarters", Rotation::Z(270), {1, 1, 1}},
        {"minus a quarter", Rotation::Z(-90), {1, 1, 1}},
        {"mirrored and turned", Rotation(90, true), {1, 1, 1}},
        {"negative x scale", {}, {-1, 1, 1}},
        {"negative y scale", {}, {1, -1, 1}},
        {"double size, turned", Rotation::Z(90), {2, 2, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        stage_.ResetScene();
        const Vec3 pos{-20, 30, 0};
        Put("probe", pos, c.rot, c.scale);
        Picture pic = Draw();
        EXPECT_TRUE(Drawn(pic, "probe", kProbe, pos, c.rot, c.scale));
        // Nothing outside the sprite's own squares: a band around it is background.
        EXPECT_EQ(pic.At(0, 0), kBg);
    }
}

TEST_F(SdlRender, PivotBetweenTexelsKeepsWholeTexels) {
    // The game places sprites 0.05 past the cell anchor; a three-wide sprite's pivot falls between
    // texels. Each texel must still be one whole 3 x 3 square, the picture at most half a texel off.
    const Rotation rots[] = {Rotation(), Rotation::MirrorX(), Rotation::Z(90), Rotation::Z(270)};
    for (Rotation r : rots) {
        SCOPED_TRACE(r.degrees + (r.mirrored ? 1000 : 0));
        stage_.ResetScene();
        const Vec3 pos{10.05f, 20.05f, 0};
        Put("odd", pos, r);
        EXPECT_TRUE(Drawn(Draw(), "odd", kOdd, pos, r, {1, 1, 1}, false));
    }
}

TEST_F(SdlRender, ColourModulatesAndFlashWhitens) {
    const Vec3 pos{0, 0, 0};
    struct Case {
        const char* name;
        Color color;
        float flash;
        std::function<uint32_t(uint32_t)> expect;
    };
    auto ch = [](uint32_t c, int shift) { return int((c >> shift) & 255); };
    const Case cases[] = {
        {"tint", Color(1, 0, 1, 1), 0, [&](uint32_t t) { return Rgba(uint8_t(ch(t, 24)), 0, uint8_t(ch(t, 8))); }},
        {"full flash is a white silhouette", Color(0, 0, 1, 1), 1, [](uint32_t) { return Rgba(255, 255, 255); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        stage_.ResetScene();
        Node* n = Put("probe", pos);
        n->renderer()->color = c.color;
        n->renderer()->flashAmount = c.flash;
        EXPECT_TRUE(Drawn(Draw(), "probe", kProbe, pos, {}, {1, 1, 1}, true, c.expect));
    }

    // Half a flash and half an alpha blend by halves; the renderer may round either way.
    stage_.ResetScene();
    Node* flash = Put("square", {-40, 0, 0});
    flash->renderer()->color = Color(1, 0, 0, 1);
    flash->renderer()->flashAmount = 0.5f;
    Node* faded = Put("square", {40, 0, 0});
    faded->renderer()->color = Color(1, 1, 1, 0.5f);
    Picture pic = Draw();
    auto near = [&](uint32_t got, int r, int g, int b) {
        return std::abs(ch(got, 24) - r) <= 2 && std::abs(ch(got, 16) - g) <= 2 && std::abs(ch(got, 8) - b) <= 2;
    };
    Vec2 f = stage_.camera.WorldToScreen({-36, 4, 0}), a = stage_.camera.WorldToScreen({44, 4, 0});
    EXPECT_TRUE(near(pic.At(int(f.x), int(f.y)), 255, 128, 128)) << std::hex << pic.At(int(f.x), int(f.y));
    EXPECT_TRUE(near(pic.At(int(a.x), int(a.y)), (255 + 0x20) / 2, (255 + 0x30) / 2, (255 + 0x40) / 2))
        << std::hex << pic.At(int(a.x), int(a.y));
}

TEST_F(SdlRender, LayersThenOrderThenCreation) {
    // A staircase of squares two units apart, one per layer, made top layer first and with
    // orders that would invert them: each step must show its own layer.
    const uint32_t colours[] = {Rgba(255, 0, 0), Rgba(0, 255, 0), Rgba(0, 0, 255), Rgba(255, 255, 0),
                                Rgba(255, 0, 255)};
    for (int k = 4; k >= 0; --k) {
        Node* n = Put("square", {float(2 * k), 0, 0});
        n->renderer()->sortingLayer = kSortingLayers[k];
        n->renderer()->sortingOrder = -10 * k;
        n->renderer()->color = Color::FromRGBA(colours[k]);
    }
    // Within one layer: the higher order wins though made first; at equal order the later one wins.
    Node* high = Put("square", {-40, 0, 0});
    high->renderer()->sortingOrder = 5;
    high->renderer()->color = Color::FromRGBA(colours[0]);
    Node* low = Put("square", {-36, 0, 0});
    low->renderer()->sortingOrder = 1;
    low->renderer()->color = Color::FromRGBA(colours[1]);
    Node* first = Put("square", {-40, -20, 0});
    first->renderer()->color = Color::FromRGBA(colours[2]);
    Node* second = Put("square", {-36, -20, 0});
    second->renderer()->color = Color::FromRGBA(colours[3]);

    Picture pic = Draw();
    auto at = [&](float x, float y) {
        Vec2 p = stage_.camera.WorldToScreen({x, y, 0});
        return pic.At(int(p.x), int(p.y));
    };
    for (int k = 0; k < 5; ++k) {
        SCOPED_TRACE(kSortingLayers[k]);
        EXPECT_EQ(at(2.f * k + 1.f, 4), colours[k]);
    }
    EXPECT_EQ(at(-34, 4), colours[0]);
    EXPECT_EQ(at(-34, -16), colours[3]);
}

TEST_F(SdlRender, BothDrawPathsGiveTheSamePicture) {
    // Many sprites with every placement feature the game uses, drawn once into the world texture
    // and scaled, once scaled one by one.
    std::mt19937 rng(7);
    std::uniform_int_distribution<int> cell(-9, 9), quarter(0, 3), coin(0, 1), layer(0, 4);
    const char* sprites[] = {"probe", "odd", "square"};
    for (int i = 0; i < 300; ++i) {
        Node* n = Put(sprites[i % 3], {cell(rng) * 8 + 0.05f, cell(rng) * 15 + 0.05f, 0},
                      Rotation(90.f * quarter(rng), coin(rng) == 1));
        n->renderer()->sortingLayer = kSortingLayers[layer(rng)];
        if (i % 7 == 0) n->renderer()->color = Color(1, 0.5f, 0.25f, 1);
        if (i % 11 == 0) n->renderer()->flashAmount = 1;
    }
    ASSERT_EQ(backend_->drawPath(), DrawPath::WorldTexture);
    Picture once = Draw();
    backend_->SetDrawPath(DrawPath::Direct);
    Picture each = Draw();
    ASSERT_EQ(once.px.size(), each.px.size());
    size_t differ = 0;
    for (size_t i = 0; i < once.px.size(); i += 4) differ += once.px[i] != each.px[i] || once.px[i + 1] != each.px[i + 1] ||
                                                               once.px[i + 2] != each.px[i + 2];
    EXPECT_EQ(differ, 0u);
    // And the picture is made of whole 3 x 3 texel squares.
    size_t broken = 0;
    for (int y = 0; y < once.h; y += 3) {
        for (int x = 0; x < once.w; x += 3) {
            for (int i = 0; i < 9; ++i) broken += once.At(x + i % 3, y + i / 3) != once.At(x, y);
        }
    }
    EXPECT_EQ(broken, 0u);
}

TEST_F(SdlRender, UiStaysOnTheScreenWhileTheCameraMoves) {
    Node* world = Put("square", {0, 0, 0});
    world->renderer()->color = Color(1, 0, 0, 1);
    Node* ui = Put("square", {0, 20, 0});
    ui->renderer()->sortingLayer = "ui";
    ui->renderer()->color = Color(0, 1, 0, 1);
    const float camX[] = {0.f, 16.f, 16.5f};
    for (float x : camX) {
        SCOPED_TRACE(x);
        stage_.camera.position = {x, 0, 0};
        Picture pic = Draw();
        // The UI square's corners are at the screen centre plus (0..8, 20..28) units, 3 pixels each.
        EXPECT_EQ(pic.At(240, 426 - 61), Rgba(0, 255, 0));
        EXPECT_EQ(pic.At(240 + 23, 426 - 84), Rgba(0, 255, 0));
        EXPECT_EQ(pic.At(239, 426 - 61), kBg);
        // The world square moves the other way.
        Vec2 w = stage_.camera.WorldToScreen({4, 4, 0});
        EXPECT_EQ(pic.At(int(w.x), int(w.y)), Rgba(255, 0, 0));
    }
}

TEST_F(SdlRender, ResizedWindowRefitsTheCamera) {
    SDL_SetWindowSize(backend_->window(), 640, 960);
    Input in;
    AppEvents ev;
    backend_->Pump(in, ev);
    const Vec3 pos{-20, 30, 0};
    Put("probe", pos, Rotation::Z(90));
    Picture pic = Draw();
    ASSERT_EQ(pic.w, 640);
    ASSERT_EQ(pic.h, 960);
    EXPECT_EQ(stage_.camera.pixelWidth, 640);
    EXPECT_FLOAT_EQ(stage_.camera.orthographicSize, 120.f);
    EXPECT_TRUE(Drawn(pic, "probe", kProbe, pos, Rotation::Z(90), {1, 1, 1}));

    // No whole factor: the size is exactly 160 units across and the picture still fills it.
    SDL_SetWindowSize(backend_->window(), 500, 800);
    backend_->Pump(in, ev);
    pic = Draw();
    EXPECT_FLOAT_EQ(stage_.camera.orthographicSize, FitOrthographicSize(500, 800));
    EXPECT_FLOAT_EQ(stage_.camera.ViewWidth(), 160.f);
    Vec2 c = stage_.camera.WorldToScreen({-20, 30, 0});
    EXPECT_NE(pic.At(int(c.x) - 2, int(c.y) - 2), kBg);
}

}  // namespace
}  // namespace platform::sdl
