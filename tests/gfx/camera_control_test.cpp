/*
 * Checks how the camera is sized, follows a target, shakes, pans to tiles and places interface
 * nodes against the visible screen area. Init derives static screen measurements once from a
 * camera, and the corner and edge helpers work from these, so Init has to run first and class
 * state must be reset before another screen size is tried. An instance turns its target into a
 * camera position on each Main call. Queued look-at events take over that position until the queue
 * is empty, after which following resumes. Expected positions are in world units, with the default
 * screen measuring 160 by 284.
 */
#include "gfx/camera_control.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "board/tile.h"
#include "engine/game_controller.h"
#include "engine/process_state.h"
#include "gfx/look_at.h"
#include "platform/camera_fit.h"
#include "platform/log.h"
#include "platform/node.h"

namespace tc {
namespace {

using platform::Vec2;
using platform::Vec3;
using Corner = CameraControl::Corner;
using Edge = CameraControl::Edge;
using State = LookAtEvent::State;

// Static state is reset both before and after each test, since Init keeps its first measurements
// and would otherwise let one test's screen size leak into the next.
class CameraControlTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ResetProcessState();
        CameraControl::ResetClassState();
        platform::Log::SetEcho(false);
        CameraControl::Init(stage.camera);  // the default 480 x 852 screen
        // The depth of -10 is a marker: following, shaking and panning move x and y, and the tests
        // expect z to come through untouched.
        stage.camera.position = {0, 0, -10};
    }
    void TearDown() override {
        ResetProcessState();
        CameraControl::ResetClassState();
    }

    platform::Stage stage;
};

// At 480 pixels for 160 units there are 3 pixels per unit, so the height is 852 / 3 = 284 and the
// orthographic size is half of that, 142.
TEST_F(CameraControlTest, InitSizesTheCameraAndComputesTheScreenOnce) {
    EXPECT_FLOAT_EQ(stage.camera.orthographicSize, 142);
    EXPECT_FLOAT_EQ(CameraControl::WIDTH, 160);
    EXPECT_FLOAT_EQ(CameraControl::HEIGHT, 284);
    EXPECT_FLOAT_EQ(CameraControl::HALF_WIDTH, 80);
    EXPECT_FLOAT_EQ(CameraControl::HALF_HEIGHT, 142);
    EXPECT_FLOAT_EQ(CameraControl::HEIGHT_TO_SCREEN, 284.f / 852);
    EXPECT_EQ(CameraControl::corners[int(Corner::BL)], Vec2(-80, -142));
    EXPECT_EQ(CameraControl::corners[int(Corner::TR)], Vec2(80, 142));
    EXPECT_EQ(platform::Log::Lines(), std::vector<std::string>{"init : 160 284 ANDROID"});

    CameraControl::lookAtRegister["kept"] = 2;
    // The new screen would change the measurements if they were computed again, so an unchanged
    // WIDTH and a single log line show that the second Init skipped that part.
    stage.camera.pixelWidth = 1080;
    stage.camera.pixelHeight = 1920;
    CameraControl::Init(stage.camera);
    // The camera is sized again; the constants, the register and the log stay.
    EXPECT_NEAR(stage.camera.orthographicSize, 142.2222f, 1e-3);
    EXPECT_FLOAT_EQ(CameraControl::WIDTH, 160);
    EXPECT_EQ(CameraControl::lookAtRegister.count("kept"), 1u);
    EXPECT_EQ(platform::Log::Lines().size(), 1u);
}

// The scale is the pixel width over 160, snapped to a whole number when close. For 1000 x 1500 it
// is 6.25, taken as 6, so the size is 1500 / 6 / 2 = 125; unsnapped it would be 120. For 1080 x
// 1920 it stays 6.75, giving 142.22.
TEST_F(CameraControlTest, OrthographicSizeIsPixelPerfectWhenClose) {
    struct Case {
        int w, h;
        float size;
    };
    const Case cases[] = {
        {480, 852, 142},          // 3 pixels per unit
        {1080, 1920, 142.2222f},  // 6.75 per unit: not close enough to 6
        {960, 1600, 133.3333f},   // 6 per unit, but 1600 / 6 is not whole
        {960, 1440, 120},         // 6 per unit exactly
        {1000, 1500, 125},        // 6.25 per unit rounds to 6
    };
    for (const Case& c : cases) {
        platform::Camera cam;
        cam.pixelWidth = c.w;
        cam.pixelHeight = c.h;
        CameraControl::SetCameraOrthographic(cam);
        EXPECT_NEAR(cam.orthographicSize, c.size, 1e-3) << c.w << "x" << c.h;
        // The platform's own fitting function must agree with CameraControl for every size, or the
        // two would frame the same screen differently.
        EXPECT_FLOAT_EQ(cam.orthographicSize, platform::FitOrthographicSize(c.w, c.h));
    }
}

// real holds the exact eased position and the camera shows it rounded down to a quarter unit. Each
// step covers 0.18 of the remaining way: towards 100, real.x goes to 18 and then 32.76, which is
// shown as 32.75.
TEST_F(CameraControlTest, FollowEasesInAndSnapsDownToQuarterUnits) {
    // The negative goal tells rounding down from rounding towards zero: -32.76 must show as -33,
    // not -32.75.
    for (float goal : {100.f, -100.f}) {
        CameraControl c(&stage.camera, false, false);
        c.target = {goal, goal / 2, 0};
        c.Main();
        // The second controller also starts easing from 0, although the camera was left near 100
        // by the first: real does not start from the camera's position.
        EXPECT_FLOAT_EQ(c.real.x, goal * 0.18f);
        int frames = 1;
        // The limit of 100 keeps a follow that never converges from hanging the test; the exact
        // count is checked after the loop.
        while (std::fabs(c.real.x - goal) > 0.25f && frames < 100) {
            c.Main();
            ++frames;
            const Vec3 p = stage.camera.position;
            for (auto [shown, real] : {std::pair{p.x, c.real.x}, std::pair{p.y, c.real.y}}) {
                ASSERT_EQ(shown * 4, std::floor(shown * 4)) << shown;
                ASSERT_LE(shown, real);
                ASSERT_GT(shown, real - 0.25f);
            }
            ASSERT_EQ(p.z, -10);
        }
        // 100 * 0.82^n first drops under a quarter at n = 31.
        EXPECT_EQ(frames, 31) << goal;
    }
}

// real takes the target unrounded while the camera gets whole units. Halves go to the even
// neighbour, so 2.5 gives 2 and 3.5 gives 4. The target's z of 5 in the last case must not reach
// the camera.
TEST_F(CameraControlTest, SkipPanJumpsToWholeUnitsHalvesToEven) {
    struct Case {
        Vec3 target;
        float x, y;
    };
    const Case cases[] = {{{2.5f, 3.5f, 0}, 2, 4}, {{-2.5f, 0.4f, 0}, -2, 0}, {{7.6f, -7.6f, 5}, 8, -8}};
    for (const Case& k : cases) {
        CameraControl c(&stage.camera, false, false);
        c.target = k.target;
        c.SkipPan();
        EXPECT_EQ(c.real, k.target);
        EXPECT_EQ(stage.camera.position, Vec3(k.x, k.y, -10));
    }
}

// The target stays at the origin, so the camera position is the shake offset alone. Each strength
// is shown twice with opposite signs before it drops by one, and the axes decay separately: x
// takes 16 frames to settle, y takes 6.
TEST_F(CameraControlTest, ShakeSwingsAndDecays) {
    CameraControl c(&stage.camera, false, false);
    c.Shake(8, -3);
    std::vector<float> xs, ys;
    for (int i = 0; i < 18; ++i) {
        c.Main();
        xs.push_back(stage.camera.position.x);
        ys.push_back(stage.camera.position.y);
    }
    const std::vector<float> wantX{8, -8, 7, -7, 6, -6, 5, -5, 4, -4, 3, -3, 2, -2, 1, -1, 0, 0};
    const std::vector<float> wantY{-3, 3, -2, 2, -1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    EXPECT_EQ(xs, wantX);
    EXPECT_EQ(ys, wantY);
}

// Shakes are compared by size without sign, and the larger one replaces the other instead of
// adding to it.
TEST_F(CameraControlTest, AWeakerShakeNeverCutsAStrongerOneShort) {
    CameraControl c(&stage.camera, false, false);
    c.Shake(0, 6);
    c.Shake(0, 3);
    EXPECT_EQ(c.shakeOffset.y, 6);
    CameraControl d(&stage.camera, false, false);
    d.Shake(0, 3);
    d.Shake(0, 6);
    EXPECT_EQ(d.shakeOffset.y, 6);
    d.UpdateShakes();  // -6
    // The offset stands at -6 here. A signed comparison would let 5 replace it, but 5 is weaker
    // than 6 and must be ignored.
    d.Shake(0, 5);
    EXPECT_EQ(d.shakeOffset.y, -6);
    d.Shake(0, -7);
    EXPECT_EQ(d.shakeOffset.y, -7);
    EXPECT_EQ(d.shakeDirY, -1);
}

TEST_F(CameraControlTest, ShakeDirAndShakeDist) {
    struct DirCase {
        TileDirs::Dir dir;
        Vec3 offset;
    };
    // The vertical offset is opposite to the direction while the horizontal one has the same sign.
    // NONE shakes just as UP does.
    const DirCase dirs[] = {{TileDirs::UP, {0, -8, 0}},
                            {TileDirs::NONE, {0, -8, 0}},
                            {TileDirs::DOWN, {0, 8, 0}},
                            {TileDirs::RIGHT, {8, 0, 0}},
                            {TileDirs::LEFT, {-8, 0, 0}}};
    for (const DirCase& k : dirs) {
        CameraControl c(&stage.camera, false, false);
        c.ShakeDir(k.dir, 8);
        EXPECT_EQ(c.shakeOffset, k.offset) << k.dir;
    }

    // A bomb: distMax 10, strength 6; closeness (10 - d) / 10, the product truncated.
    struct DistCase {
        Pos b;
        float y;
    };
    const DistCase dists[] = {{{3, 3}, 6},  {{4, 3}, 5}, {{5, 6}, 3}, {{3, 11}, 1},
                              {{12, 3}, 0}, {{8, 8}, 0}, {{20, 3}, 0}};
    for (const DistCase& k : dists) {
        CameraControl c(&stage.camera, false, false);
        c.ShakeDist({3, 3}, k.b, 10, 6);
        EXPECT_EQ(c.shakeOffset, Vec3(0, k.y, 0)) << k.b.ToString();
    }
}

// Adds a GameController and tiles for the look-at events. The base SetUp has to run first, since
// it resets the process state before the controller is built on the stage.
class LookAtTest : public CameraControlTest {
  protected:
    void SetUp() override {
        CameraControlTest::SetUp();
        gc = std::make_unique<GameController>(stage);
        gc->height = 10;
    }
    void TearDown() override {
        // The controller goes before the base class resets the process state, the reverse of the
        // order in SetUp.
        gc.reset();
        CameraControlTest::TearDown();
    }
    // Each tile is allocated separately, so the pointers handed out stay valid when the vector
    // grows.
    Tile* MakeTile(int x, int y, const char* id) {
        tiles.push_back(std::make_unique<Tile>());
        tiles.back()->pos = {x, y};
        tiles.back()->id = id;
        return tiles.back().get();
    }

    std::unique_ptr<GameController> gc;
    std::vector<std::unique_ptr<Tile>> tiles;
};

// Follows one event from start to finish. The state is read before each Main call, so the counts
// tell how many steps began in a state, including the step that leaves it.
TEST_F(LookAtTest, RunsThroughItsStatesAndReleasesTheController) {
    CameraControl c(&stage.camera, false, false);
    c.target = {40, 56, 0};  // the player's cell centre
    c.SkipPan();
    const Vec3 home = stage.camera.position;
    std::vector<Tile*> doors{MakeTile(1, 1, "Door"), MakeTile(5, 1, "Door")};
    const Vec3 dest = Tile::AveragePosition(doors);  // (56.05, 128.05)

    int acted = 0;
    Vec3 whereActed;
    c.LookAt(doors, [&] {
        ++acted;
        whereActed = stage.camera.position;
    });
    // The queue owns the event, so this pointer is good only while the event is queued; the loop
    // tests LookingAt before it reads through it.
    LookAtEvent* e = c.lookAts.front().get();

    std::vector<std::pair<State, int>> runs;  // each state and the frames it was seen for
    std::vector<Vec3> panOut;
    int frames = 0;
    while (c.LookingAt() && frames < 200) {
        const State before = e->state;
        if (runs.empty() || runs.back().first != before) runs.push_back({before, 0});
        ++runs.back().second;
        c.Main();
        // Checking before first matters: on the step that ends the event, e may no longer exist,
        // and the left side is then false. Asking for GOTO on both sides also drops the sixteenth
        // step, which moves on to the pause, and leaves 15 pan positions.
        if (before == State::GOTO && e->state == State::GOTO) panOut.push_back(stage.camera.position);
        ++frames;
        if (c.LookingAt()) {
            EXPECT_EQ(c.lookAts.front().get(), e);
        }
    }
    const std::vector<std::pair<State, int>> want{
        {State::INIT, 1},          {State::GOTO, 16},   {State::GOTO_PAUSE, 11}, {State::WATCH, 1},
        {State::RETURN_PAUSE, 11}, {State::RETURN, 16}, {State::FINISH, 1}};
    EXPECT_EQ(runs, want);
    EXPECT_EQ(acted, 1);
    EXPECT_EQ(whereActed, Vec3(dest.x, dest.y, -10));

    // The pan out: 15 steps, eased in and out (symmetric about its middle), landing exactly.
    ASSERT_EQ(panOut.size(), 15u);
    EXPECT_EQ(panOut.back(), Vec3(dest.x, dest.y, -10));
    // Compares the way covered after k steps with the way left after 15 - k steps. For k = 1 that
    // is panOut[0] against panOut[13]; index 14 is the destination itself.
    for (int k = 1; k < 15; ++k) {
        EXPECT_NEAR(panOut[k - 1].x - home.x, dest.x - panOut[14 - k].x, 1e-3) << k;
    }
    // Symmetry alone would also hold for a steady pan, so the first step is required to be shorter
    // than one in the middle.
    EXPECT_LT(panOut[0].y - home.y, panOut[8].y - panOut[7].y);

    // Back on the player, and following again.
    EXPECT_EQ(stage.camera.position, Vec3(40, 56, -10));
    c.target = {80, 56, 0};
    c.Main();
    EXPECT_GT(stage.camera.position.x, 40);
}

// With another event waiting, the first stops at RETURN_PAUSE and the second pans on from there.
// The trip home is left to the last event in the queue.
TEST_F(LookAtTest, QueuedEventsPanOnWithoutReturningInBetween) {
    CameraControl c(&stage.camera, false, false);
    c.target = {40, 56, 0};
    c.SkipPan();
    std::vector<Tile*> first{MakeTile(8, 1, "Door")};
    std::vector<Tile*> second{MakeTile(8, 8, "Lock")};
    std::vector<int> order;
    c.LookAt(first, [&] { order.push_back(1); });
    c.LookAt(second, [&] { order.push_back(2); });

    // Starts far above any real distance, so the first measurement replaces it. A trip home
    // between the events would bring it down to about 0.
    float nearestHomeBetween = 1e9f;
    State firstLast = State::INIT;
    for (int i = 0; i < 300 && c.LookingAt(); ++i) {
        // While both are queued the first one is running.
        if (c.lookAts.size() == 2 && c.lookAts.front()->active) firstLast = c.lookAts.front()->state;
        c.Main();
        // order holds one entry from the first action until the second, which is exactly the
        // stretch in which a return pan would show.
        if (order.size() == 1) {
            const Vec3 p = stage.camera.position;
            nearestHomeBetween = std::min(nearestHomeBetween, std::hypot(p.x - 40, p.y - 56));
        }
    }
    EXPECT_EQ(order, (std::vector<int>{1, 2}));
    // The first event ends in its pause; it never pans back.
    EXPECT_EQ(firstLast, State::RETURN_PAUSE);
    EXPECT_GT(nearestHomeBetween, 50);
    EXPECT_FALSE(c.LookingAt());
    EXPECT_EQ(stage.camera.position, Vec3(40, 56, -10));
}

// The register is keyed by the text of the whole tile list, positions and ids in order.
// LookedAt(list, n) asks for at least n showings, so 0 holds even for a list not yet registered.
TEST_F(LookAtTest, RegisterCountsShowingsOfEachList) {
    CameraControl c(&stage.camera, false, false);
    std::vector<Tile*> look{MakeTile(1, 2, "Door"), MakeTile(3, 4, "Lock")};
    EXPECT_EQ(CameraControl::LookAtString(look), "(1,2) id: Door(3,4) id: Lock");
    EXPECT_FALSE(CameraControl::LookedAt(look, 1));
    EXPECT_TRUE(CameraControl::LookedAt(look, 0));
    // The showing is counted when the event is queued, as no Main call has run yet. A null action
    // is accepted here.
    c.LookAt(look, nullptr);
    EXPECT_TRUE(CameraControl::LookedAt(look, 1));
    EXPECT_FALSE(CameraControl::LookedAt(look, 2));
    c.LookAt(look, nullptr);
    EXPECT_TRUE(CameraControl::LookedAt(look, 2));
    // One tile out of the list makes a different key, so it does not share the list's count.
    EXPECT_FALSE(CameraControl::LookedAt({look[0]}, 1));
    EXPECT_EQ(c.lookAts.size(), 2u);
}

TEST_F(CameraControlTest, TuckToCornerOnTheDefaultScreen) {
    // 480 x 852 is a long screen: top corners come 7 down, bottom ones 7 up.
    ASSERT_TRUE(CameraControl::IsLongScreen());
    EXPECT_EQ(CameraControl::OffsetForCapsuleScreen(), Vec3(0, 7, 0));
    struct Case {
        Corner corner;
        Vec2 scale;
        Vec3 image;  // a 20 x 10 image, inset 5, from z 1
        Vec2 plain;  // a plain object, inset 5
    };
    // An image keeps its whole scaled area inside. At TR, x is 80 - 5 - 10 = 65 and y is 142 - 5 -
    // 7 - 5 = 125; scaled by {2, 3} at TL, the halves become 20 and 15, giving -55 and 115. A
    // plain object gets the inset alone, without size, scale or the 7 for long screens.
    const Case cases[] = {
        {Corner::TR, {1, 1}, {65, 125, 1}, {75, 137}},   {Corner::TL, {1, 1}, {-65, 125, 1}, {-75, 137}},
        {Corner::BR, {1, 1}, {65, -125, 1}, {75, -137}}, {Corner::BL, {1, 1}, {-65, -125, 1}, {-75, -137}},
        {Corner::TL, {2, 3}, {-55, 115, 1}, {-75, 137}},
    };
    for (const Case& k : cases) {
        platform::Node image("image");
        image.localPosition = {3, 3, 1};
        image.localScale = {k.scale.x, k.scale.y, 1};
        CameraControl::TuckToCorner(image, Vec2(20, 10), k.corner, 5);
        EXPECT_EQ(image.localPosition, k.image) << int(k.corner);
        platform::Node plain("plain");
        plain.localPosition = {3, 3, 1};
        CameraControl::TuckToCorner(plain, k.corner, 5);
        EXPECT_EQ(plain.localPosition, Vec3(k.plain.x, k.plain.y, 1)) << int(k.corner);
    }
}

TEST_F(CameraControlTest, TuckToEdgeOnTheDefaultScreen) {
    struct Case {
        Edge edge;
        Vec2 image;  // a 20 x 10 image, inset 6
        Vec2 plain;  // a plain object, inset 6
    };
    // The edge versions leave out the long-screen offset: the top image lies at 142 - 6 - 5 = 131.
    // The other axis is centred at 0, whatever it held before, and z is kept.
    const Case cases[] = {{Edge::T, {0, 131}, {0, 136}},
                          {Edge::R, {64, 0}, {74, 0}},
                          {Edge::B, {0, -131}, {0, -136}},
                          {Edge::L, {-64, 0}, {-74, 0}}};
    for (const Case& k : cases) {
        platform::Node image("image");
        image.localPosition = {3, 3, 2};
        CameraControl::TuckToEdge(image, Vec2(20, 10), k.edge, 6);
        EXPECT_EQ(image.localPosition, Vec3(k.image.x, k.image.y, 2)) << int(k.edge);
        platform::Node plain("plain");
        plain.localPosition = {3, 3, 2};
        CameraControl::TuckToEdge(plain, k.edge, 6);
        EXPECT_EQ(plain.localPosition, Vec3(k.plain.x, k.plain.y, 2)) << int(k.edge);
    }
}

// The ratio is the longer side over the shorter, so 852 x 480 counts as long too. The limit lies
// above 1.69 and takes in 1.7.
TEST_F(CameraControlTest, LongScreensAndTheCapsuleOffset) {
    struct Case {
        int w, h;
        bool isLong;
    };
    const Case cases[] = {
        {768, 1024, false}, {1080, 2268, true}, {852, 480, true}, {1000, 1700, true}, {1000, 1690, false}};
    for (const Case& k : cases) {
        // Without this reset Init would keep the measurements of the first case for all the
        // others.
        CameraControl::ResetClassState();
        platform::Camera cam;
        cam.pixelWidth = k.w;
        cam.pixelHeight = k.h;
        CameraControl::Init(cam);
        EXPECT_EQ(CameraControl::IsLongScreen(), k.isLong) << k.w << "x" << k.h;
        // A top-corner button sits 7 lower on a long screen than the visible area alone says.
        const Vec3 tr = CameraControl::TuckToCorner({}, {10, 10}, {1, 1}, Corner::TR, 5);
        EXPECT_FLOAT_EQ(CameraControl::HALF_HEIGHT - 10 - tr.y, k.isLong ? 7.f : 0.f);
    }
}

// The margin is added once to each full dimension, not per side: 160 + 4 and 284 + 4. The sprite's
// scale is that size over its own, 164 / 16 = 10.25 and 288 / 32 = 9, and z is set to 0.
TEST_F(CameraControlTest, FitCameraSizeCoversTheVisibleArea) {
    EXPECT_EQ(CameraControl::FitCameraSize(4), Vec2(164, 288));
    platform::Node overlay("overlay");
    platform::SpriteRenderer& r = overlay.AddRenderer();
    platform::Sprite s;
    s.w = 16;
    s.h = 32;
    r.sprite = &s;
    CameraControl::FitCameraSize(r, 4);
    EXPECT_EQ(overlay.localScale, Vec3(10.25f, 9, 0));
}

}  // namespace
}  // namespace tc
