/*
 * Checks how debris and leaves are created, how they move and how they end. The creation tests
 * seed the random generator, make the effects, then seed it again and repeat the draws by hand, so
 * the order of draws is part of what they pin down. The motion tests build one piece or leaf on a
 * small board and step it with Main(), or with UpdateGfx() where removal matters too. Heights are
 * negative z throughout: a piece with z below 0 is above the floor, and gravity adds to z.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <optional>
#include <vector>

#include "board/map.h"
#include "board/tile.h"
#include "core/rng.h"
#include "engine/game_controller.h"
#include "engine/process_state.h"
#include "gfx/camera_control.h"
#include "gfx/depth_sorter.h"
#include "gfx/gfx.h"
#include "gfx/lib.h"
#include "platform/log.h"

namespace tc {
namespace {

using platform::Vec3;

constexpr float kTwoPi = 6.28318548f;
constexpr uint32_t kSeed = 20240611u;

// Angles compared on the circle.
void ExpectSameAngle(float a, float b) {
    // The remainder folds the difference into half a turn either way, so -3 and 3.2832 differ by
    // about one full turn and compare as equal. Without it, angles from atan2 would fail against
    // expected angles that run past pi.
    float d = std::remainder(a - b, kTwoPi);
    EXPECT_NEAR(d, 0, 1e-4) << a << " vs " << b;
}

class DebrisTest : public ::testing::Test {
  protected:
    // The process-wide state is reset first, because the particle library, the camera setup and
    // the controller made afterwards all build on it. The board is 10 by 10 cells of 16 units, so
    // the camera at (80, 80) looks at its centre.
    void SetUp() override {
        ResetProcessState();
        platform::Log::SetEcho(false);
        particle.name = "particle";
        lib.particle = &particle;
        Lib::inst = &lib;
        stage.camera.position = {80, 80, 0};  // over the board
        CameraControl::Init(stage.camera);  // the screen size that says what is off screen
        gc = std::make_unique<GameController>(stage);
        gc->map = std::make_unique<Map>(10, 10);
    }
    void TearDown() override {
        gc.reset();
        ResetProcessState();
    }
    // Floor on every cell of the board but `hole`.
    void LayFloor(std::optional<Pos> hole = std::nullopt) {
        // With no hole given, a Pos compared with an empty optional is unequal, so all 100 cells
        // get a floor.
        for (int x = 0; x < 10; ++x)
            for (int y = 0; y < 10; ++y)
                if (Pos(x, y) != hole) gc->map->tiles[Pos(x, y)] = gc->map->Make<Tile>("Floor", x, y, "tile");
    }
    void PutWall(Pos p) { gc->map->tiles[p] = gc->map->Make<Tile>("Wall", p.x, p.y, "tile"); }
    // The sprite has to be created before the piece, because DepthSorter::last is read to find the
    // sorter that belongs to it. The size holds half extents, so the default {4, 2} is a box 8
    // wide and 4 high. The piece is not put into gc->gfxs here: a test steps it itself or adds it.
    std::shared_ptr<DebrisGfx> Piece(Vec3 v, Vec3 speed, Vec3 size = {4, 2, 0}) {
        platform::SpriteRenderer* r = gc->CreateSpriteObj(&s0, {}, "tile", "debris", nullptr, true);
        return std::make_shared<DebrisGfx>(r, DepthSorter::last, v, speed, size);
    }
    std::shared_ptr<LeafDebrisGfx> Leaf(Vec3 v) {
        platform::SpriteRenderer* r = gc->CreateSpriteObj(&s0, {}, "tile", "debris", nullptr, true);
        return std::make_shared<LeafDebrisGfx>(r, DepthSorter::last, v);
    }
    // The pointers keep the order of gc->gfxs and do not own anything, so they are good only while
    // the controller still holds the effects.
    std::vector<DebrisGfx*> Debris() {
        std::vector<DebrisGfx*> out;
        for (auto& g : gc->gfxs)
            if (auto* d = dynamic_cast<DebrisGfx*>(g.get())) out.push_back(d);
        return out;
    }

    platform::Sprite s0, s1, s2, setA, setB, particle;
    Lib lib;
    platform::Stage stage;
    std::unique_ptr<GameController> gc;
};

TEST_F(DebrisTest, BurstSpreadsPiecesAQuarterTurnApartAndDrawsInOrder) {
    const Tile::Sprites sprites{&s0, &s1, &s2};
    const Tile::Sprites setPieces{&setA, &setB};
    const Vec3 v{40, 60, 0};
    const float speed = 2, zSpeed = 5;

    Rng::Init(kSeed);
    gc->CreateDebris(v, sprites, speed, {4, 2, 0}, zSpeed, 4, setPieces);
    // The generator's state after the burst is kept, to compare with the state after the replay.
    const uint32_t after = Rng::r;

    // The same seed replayed: the start angle, one pick per piece, one angle per set piece.
    Rng::Init(kSeed);
    const float start = Rng::GetFloat(kTwoPi);
    std::vector<const platform::Sprite*> picks;
    for (int i = 0; i < 4; ++i) picks.push_back(Rng::Pick(sprites));
    // A braced list is evaluated from left to right, so the two draws happen in a fixed order, as
    // they would not as function arguments.
    const float setAngles[] = {Rng::GetFloat(kTwoPi), Rng::GetFloat(kTwoPi)};
    // Equal states show that the burst drew as many numbers as the replay; an extra or missing
    // draw in CreateDebris would shift later random results and fail here.
    EXPECT_EQ(Rng::r, after);

    std::vector<DebrisGfx*> pieces = Debris();
    ASSERT_EQ(pieces.size(), 6u);
    for (int i = 0; i < 4; ++i) {
        DebrisGfx* d = pieces[i];
        EXPECT_EQ(d->renderer->sprite, picks[i]);
        // Piece 0 flies a quarter turn past the start angle and piece 3 a full turn past it, which
        // is the start angle again.
        ExpectSameAngle(std::atan2(d->speed.y, d->speed.x), start + (i + 1) * kTwoPi / 4);
        EXPECT_NEAR(std::hypot(d->speed.x, d->speed.y), speed, 1e-5);
        // With zSpeed 5 the pieces alternate between -4 and -6, so neighbours rise to different
        // heights.
        EXPECT_FLOAT_EQ(d->speed.z, (i % 2 == 0 ? -0.8f : -1.2f) * zSpeed);
    }
    for (int j = 0; j < 2; ++j) {
        // The set pieces follow the four ordinary ones in the list, one for each sprite of the set
        // and in its order. Their upward speeds are -5 and -7.5, and their angles are drawn singly
        // instead of being spaced evenly.
        DebrisGfx* d = pieces[4 + j];
        EXPECT_EQ(d->renderer->sprite, setPieces[j]);
        ExpectSameAngle(std::atan2(d->speed.y, d->speed.x), setAngles[j]);
        EXPECT_FLOAT_EQ(d->speed.z, (j % 2 == 0 ? -1.f : -1.5f) * zSpeed);
    }
    for (DebrisGfx* d : pieces) {
        EXPECT_TRUE(d->active);
        EXPECT_EQ(d->killMethod, Gfx::KillMethod::LEVEL_SPRITE_POOL);
        EXPECT_EQ(d->v, v);
        EXPECT_EQ(d->size, Vec3(4, 2, 0));
        EXPECT_EQ(d->count, 45);
        EXPECT_EQ(d->ds, DepthSorter::Of(d->gameObject));
        EXPECT_EQ(d->gameObject->name().rfind("debris-sc", 0), 0u);
        EXPECT_EQ(d->renderer->sortingLayer, "tile");
    }
}

TEST_F(DebrisTest, TileBurstIsEightParticlesFromItsMapAnchor) {
    Tile* t = gc->map->Make<Tile>("Pot", 3, 4, "entity");
    // Counted after the tile is made, so that the difference covers what CreateDebris adds and
    // nothing from the tile's own creation.
    const size_t before = gc->gfxs.size();
    t->CreateDebris();
    std::vector<DebrisGfx*> pieces = Debris();
    ASSERT_EQ(gc->gfxs.size() - before, 8u);
    ASSERT_EQ(pieces.size(), 8u);
    for (size_t i = 0; i < pieces.size(); ++i) {
        DebrisGfx* d = pieces[i];
        EXPECT_EQ(d->renderer->sprite, &particle);
        EXPECT_EQ(d->v, t->ToMapPoint(Tile::NONE));
        EXPECT_EQ(d->size, Vec3(4, 2, 0));
        EXPECT_NEAR(std::hypot(d->speed.x, d->speed.y), 1.5f, 1e-5);
        // These are the same factors as in the plain burst, 0.8 and 1.2, applied to an upward
        // speed of 5.
        EXPECT_FLOAT_EQ(d->speed.z, i % 2 == 0 ? -4.f : -6.f);
    }
}

TEST_F(DebrisTest, PooledDebrisSpriteGoesBackToThePool) {
    gc->CreateDebris({0, 0, 0}, {&s0}, 1, {4, 2, 0}, 5, 1);
    DebrisGfx* d = Debris().at(0);
    d->Kill(true);
    ASSERT_EQ(GameController::spritePool.size(), 1u);
    // The pool takes over the same renderer instead of a copy, and its depth sorter is switched
    // off while it waits there.
    EXPECT_EQ(GameController::spritePool[0], d->renderer);
    EXPECT_FALSE(d->ds->active);
}

TEST_F(DebrisTest, LeavesDrawTheirDriftInOrder) {
    const Tile::Sprites sprites{&s0, &s1};
    const Vec3 v{50, 70, 0};
    Rng::Init(kSeed);
    gc->CreateLeafDebris(v, sprites, 6, 2);
    const uint32_t after = Rng::r;

    std::vector<LeafDebrisGfx*> leaves;
    for (auto& g : gc->gfxs)
        if (auto* l = dynamic_cast<LeafDebrisGfx*>(g.get())) leaves.push_back(l);
    ASSERT_EQ(leaves.size(), 2u);

    // Each pass of the loop repeats one leaf's draws in order, and the second leaf carries on
    // where the first stopped. Swapping two draws in the leaf's creation would give every later
    // value a different number.
    Rng::Init(kSeed);
    for (LeafDebrisGfx* leaf : leaves) {
        const platform::Sprite* pick = Rng::Pick(sprites);
        const Vec3 p = Rng::Displace(v, 6);
        const float h = Rng::GetFloat(8, 16);
        const float phase = Rng::GetFloat(1);
        const float phaseStep = Rng::GetFloat(-0.25f, 0.25f);
        const float g = 0.025f + 0.0125f * Rng::GetFloat(1);
        // The sideways speed is bounded by this leaf's own gravity, between 0.025 and 0.0375, so
        // gravity has to be drawn first.
        const float sx = Rng::GetFloat(-g, g);

        EXPECT_EQ(leaf->renderer->sprite, pick);
        // The drawn height is subtracted because up is negative: a leaf starts 8 to 16 above its
        // displaced point.
        EXPECT_EQ(leaf->v, Vec3(p.x, p.y, p.z - h));
        EXPECT_FLOAT_EQ(leaf->r, phase);
        EXPECT_FLOAT_EQ(leaf->rStep, phaseStep);
        EXPECT_FLOAT_EQ(leaf->gravity, g);
        EXPECT_FLOAT_EQ(leaf->speed.x, sx);
        EXPECT_EQ(leaf->count, 90);
        EXPECT_EQ(leaf->killMethod, Gfx::KillMethod::LEVEL_SPRITE_POOL);
        // Invisible until it first moves.
        EXPECT_EQ(leaf->renderer->color, Tile::HIDE_COL);
    }
    EXPECT_EQ(Rng::r, after);
}

TEST_F(DebrisTest, FallingCopyStartsAtTheTilesAnchor) {
    Tile* t = gc->map->Make<Tile>("Hopper", 2, 5, "entity");
    t->spriteRender->sprite = &s1;
    gc->CreateFallDebris(t);
    DebrisGfx* d = Debris().at(0);
    EXPECT_EQ(d->renderer->sprite, &s1);
    // The object is placed in world space, while v keeps the same anchor in map space, where y
    // runs down; the two must not be mixed up.
    EXPECT_EQ(d->gameObject->localPosition, t->ToPoint(Tile::NONE));
    EXPECT_EQ(d->v, t->ToMapPoint(Tile::NONE));
    EXPECT_EQ(d->speed, Vec3(0, 0, -4));
    EXPECT_EQ(d->size, Vec3(8, 8, 0));
    EXPECT_NE(DepthSorter::Of(d->gameObject), nullptr);
}

// --- motion ---

TEST_F(DebrisTest, APieceFliesWithItsSpeedRisesAndBouncesOffTheFloor) {
    LayFloor();
    std::shared_ptr<DebrisGfx> d = Piece({72, 72, 0}, {1, 0.5f, -4});

    d->Main();
    // Speed is damped and gravity added before the move: x gains 1 * 0.98, y gains 0.5 * 0.98, and
    // z speed becomes -4 * 0.98 + 0.5 = -3.42. On screen, y is 160 - 72.49 + 3.42 = 90.93, cut to
    // 90 plus 0.05.
    EXPECT_FLOAT_EQ(d->v.x, 72.98f);
    EXPECT_FLOAT_EQ(d->v.y, 72.49f);
    EXPECT_FLOAT_EQ(d->speed.z, -3.42f);
    EXPECT_FLOAT_EQ(d->v.z, -3.42f);
    // Drawn on the pixel grid in world space (y up), its height lifting it on screen.
    EXPECT_EQ(d->gameObject->localPosition, Vec3(72.05f, 90.05f, 0));
    EXPECT_FLOAT_EQ(d->ds->zPos, Tile::OBJ_Z + 3.42f);
    EXPECT_EQ(d->renderer->color.a, 1);

    // Up, over and down: the first time it would pass the floor it lands on it and bounces.
    bool bounced = false;
    // The piece is highest at frame 7, about 12.4 up, and would pass the floor at frame 15, within
    // the limit of 20.
    for (int frame = 2; frame <= 20 && !bounced; ++frame) {
        // The fall speed is worked out before the step, because after a bounce Main() has already
        // replaced it with its reversed value.
        const float falling = d->speed.z * DebrisGfx::DAMPING + DebrisGfx::GRAVITY;
        const float z = d->v.z;
        d->Main();
        if (z + falling > 0) {
            EXPECT_EQ(d->v.z, 0) << frame;
            EXPECT_FLOAT_EQ(d->speed.z, -0.9f * falling) << frame;
            bounced = true;
        } else {
            EXPECT_LT(d->v.z, 0) << frame;
        }
        EXPECT_NEAR(d->speed.x, std::pow(0.98f, frame), 1e-5) << frame;
    }
    EXPECT_TRUE(bounced);
    EXPECT_TRUE(d->active);
}

// From the left, the piece moves from 58 to 60.94, so its right edge at 64.94 is inside the cell.
// It is set back to 60, where the edge just touches 64, and its speed of 2.94 changes sign.
// Starting at z -10 keeps the floor bounce out of this one step.
TEST_F(DebrisTest, APieceMovingIntoASolidCellIsPushedBackOutOfTheSideItCameFrom) {
    // The solid cell (4, 4) spans 64..80 on both axes; pieces are 8 wide and 4 high.
    struct Case {
        const char* name;
        bool occupied;  // a body standing there instead of a wall
        Vec3 v, speed;
        Vec3 pushedTo;  // x, y after the push
        Vec3 speedAfter;
    };
    const float s = 3 * 0.98f;
    const Case cases[] = {
        {"from the left", false, {58, 70, -10}, {3, 0, 0}, {60, 70}, {-s, 0}},
        {"from the right", false, {86, 70, -10}, {-3, 0, 0}, {84, 70}, {s, 0}},
        {"from above", false, {70, 60, -10}, {0, 3, 0}, {70, 62}, {0, -s}},
        {"from below", false, {70, 84, -10}, {0, -3, 0}, {70, 82}, {0, s}},
        {"into a body", true, {58, 70, -10}, {3, 0, 0}, {60, 70}, {-s, 0}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        // Each case gets a new controller and board, so a wall or body from the case before cannot
        // push the piece.
        ResetProcessState();
        gc = std::make_unique<GameController>(stage);
        gc->map = std::make_unique<Map>(10, 10);
        LayFloor();
        if (k.occupied) {
            // The floor tile stays in the cell, so it is the entry in occupied alone that makes
            // the cell solid.
            gc->map->occupied[Pos(4, 4)] = gc->map->Make<Tile>("Pot", 4, 4, "entity");
        } else {
            PutWall(Pos(4, 4));
        }
        std::shared_ptr<DebrisGfx> d = Piece(k.v, k.speed);
        d->Main();
        EXPECT_FLOAT_EQ(d->v.x, k.pushedTo.x);
        EXPECT_FLOAT_EQ(d->v.y, k.pushedTo.y);
        EXPECT_FLOAT_EQ(d->speed.x, k.speedAfter.x);
        EXPECT_FLOAT_EQ(d->speed.y, k.speedAfter.y);
    }
}

TEST_F(DebrisTest, APieceDeadOnAWallsDiagonalIsPushedAsTheLastPushWent) {
    LayFloor();
    PutWall(Pos(4, 4));
    // Its box overlaps the wall and its centre lies exactly on the wall's diagonal.
    std::shared_ptr<DebrisGfx> first = Piece({62, 62, -10}, {0, 0, 0}, {4, 4, 0});
    first->Main();
    EXPECT_EQ(first->v.x, 62);  // no push chosen yet: left where it is
    EXPECT_EQ(first->v.y, 62);

    // The chosen direction outlives the piece that set it: this one is pushed left, and the next
    // piece, with no side of its own to prefer, is pushed left too. Its half width of 4 puts it at
    // x 60, against the wall's edge at 64.
    Piece({58, 70, -10}, {3, 0, 0})->Main();  // pushed left
    std::shared_ptr<DebrisGfx> second = Piece({62, 62, -10}, {0, 0, 0}, {4, 4, 0});
    second->Main();
    EXPECT_EQ(second->v.x, 60);
    EXPECT_EQ(second->v.y, 62);
}

// No floor is laid, so the piece is over a pit from its first step.
TEST_F(DebrisTest, APieceOverAPitSinksFadingAndEndsOnceDeep) {
    std::shared_ptr<DebrisGfx> d = Piece({72, 72, 0}, {1, 0, 0});
    d->Main();
    EXPECT_TRUE(d->falling);
    EXPECT_FLOAT_EQ(d->damping, DebrisGfx::PIT_DAMPING);
    int frames = 1;
    // The limit of 45 ends the loop even if the piece never gets deep enough. Opacity falls by
    // 1/32 per unit of depth and would reach zero at 32, the depth past which the piece ends.
    while (d->active && frames < 45) {
        EXPECT_NEAR(d->renderer->color.a, 1 - d->v.z / 32, 1e-6) << frames;
        d->Main();
        ++frames;
    }
    EXPECT_FALSE(d->active);
    EXPECT_GT(d->v.z, 32);
    EXPECT_GT(d->count, 15);  // long before its life was up
    // The first step still uses the ordinary damping of 0.98, as the pit is noticed during it; the
    // steps after it use 0.68.
    EXPECT_NEAR(d->speed.x, 0.98f * std::pow(0.68f, frames - 1), 1e-5);
}

TEST_F(DebrisTest, APieceLivesFortyFiveFramesBlinkingAtTheEndThenGoesToThePool) {
    LayFloor();
    std::shared_ptr<DebrisGfx> d = Piece({72, 72, 0}, {0, 0, 0});
    gc->gfxs.push_back(d);
    for (int frame = 1; frame <= 45; ++frame) {
        gc->UpdateGfx();
        const int count = 45 - frame;
        // Blinking hides the even counts from 15 down: frame 30 leaves 15 and is shown, frame 31
        // leaves 14 and is hidden, and frame 45 leaves 0, hidden and inactive.
        const bool hidden = count <= 15 && count % 2 == 0;
        EXPECT_EQ(d->renderer->color.a, hidden ? 0 : 1) << frame;
        EXPECT_EQ(d->active, frame < 45) << frame;
    }
    // The last step only marks the piece inactive; it takes another walk to remove it and pool its
    // sprite. The test's own shared pointer keeps the piece readable afterwards.
    gc->UpdateGfx();
    EXPECT_TRUE(gc->gfxs.empty());
    ASSERT_EQ(GameController::spritePool.size(), 1u);
    EXPECT_EQ(GameController::spritePool[0], d->renderer);
    EXPECT_FALSE(d->ds->active);
}

TEST_F(DebrisTest, APieceThatLeavesTheScreenEndsAtOnce) {
    LayFloor();
    // The camera shows x from 0 to 160; the border reaches 16 beyond.
    std::shared_ptr<DebrisGfx> d = Piece({170, 72, -10}, {5, 0, 0});
    // The first step reaches 174.9, still inside the limit of 176; the second adds 4.802 and
    // passes it.
    d->Main();
    EXPECT_TRUE(d->active);
    d->Main();
    EXPECT_FALSE(d->active);
    // Two steps were taken but one was counted: the step that leaves the screen ends the piece
    // before the countdown.
    EXPECT_EQ(d->count, 44);
}

TEST_F(DebrisTest, ALeafSinksFromItsHeightAndSettlesOnTheTileBelow) {
    LayFloor();
    Rng::Init(kSeed);
    gc->CreateLeafDebris({72, 72, 0}, {&s0}, 0, 1);
    auto* leaf = dynamic_cast<LeafDebrisGfx*>(gc->gfxs.at(0).get());
    ASSERT_NE(leaf, nullptr);
    ASSERT_LE(leaf->v.z, -8);

    int frame = 0;
    float z = leaf->v.z;
    while (!leaf->landed && frame < 90) {
        leaf->Main();
        ++frame;
        // The landing step is left out of the checks below, as landing sets z itself.
        if (leaf->landed) break;
        EXPECT_GT(leaf->v.z, z) << frame;  // always down
        EXPECT_EQ(leaf->renderer->color.a, 1) << frame;
        z = leaf->v.z;
    }
    ASSERT_TRUE(leaf->landed);
    EXPECT_EQ(leaf->v.z, 0);
    EXPECT_EQ(leaf->gravity, 0);
    EXPECT_FLOAT_EQ(leaf->damping, 0.1f);
    const Vec3 at = leaf->gameObject->localPosition;
    // A landed leaf has no height left to lift it, so its drawn y comes from its map y alone.
    EXPECT_FLOAT_EQ(at.y, std::floor(160 - leaf->v.y) + 0.05f);

    // It rests there for the rest of its 90 frames, then goes.
    while (leaf->active && frame < 200) {
        leaf->Main();
        ++frame;
        EXPECT_NEAR(leaf->v.z, 0, 0.01f) << frame;
    }
    // The frame counter runs on from the fall, so landing does not restart the leaf's life.
    EXPECT_EQ(frame, 90);
}

// Landing needs both a tile underneath and a step that ends inside the band. A fast leaf that
// starts at -1 and ends well below the floor misses the band and goes on sinking, even over a
// tile.
TEST_F(DebrisTest, ALeafLandsOnlyInTheBandJustBelowTheFloorOverATile) {
    struct Case {
        const char* name;
        bool tile;
        float z, zSpeed;
        bool lands;
    };
    const Case cases[] = {
        {"enters the band", true, -0.1f, 1, true},
        {"passes the band in one step", true, -1, 5, false},
        {"still above the floor", true, -1, 0, false},
        {"in the band over a pit", false, 1, 0, false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        ResetProcessState();
        gc = std::make_unique<GameController>(stage);
        gc->map = std::make_unique<Map>(10, 10);
        if (k.tile) LayFloor();
        std::shared_ptr<LeafDebrisGfx> leaf = Leaf({72, 72, k.z});
        // The speed is set after construction, so the case decides how far the leaf falls in its
        // single step.
        leaf->speed.z = k.zSpeed;
        leaf->Main();
        EXPECT_EQ(leaf->landed, k.lands);
        if (k.lands) {
            EXPECT_EQ(leaf->v.z, 0);
        } else if (leaf->v.z > 0) {
            EXPECT_NEAR(leaf->renderer->color.a, 1 - leaf->v.z / 32, 1e-6);  // sinking, fading
        }
    }
}

}  // namespace
}  // namespace tc
