#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "board/map.h"
#include "board/rng.h"
#include "board/tile.h"
#include "engine/game_controller.h"
#include "engine/process_state.h"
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
    float d = std::remainder(a - b, kTwoPi);
    EXPECT_NEAR(d, 0, 1e-4) << a << " vs " << b;
}

class DebrisTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ResetProcessState();
        platform::Log::SetEcho(false);
        particle.name = "particle";
        lib.particle = &particle;
        Lib::inst = &lib;
        gc = std::make_unique<GameController>(stage);
        gc->map = std::make_unique<Map>(10, 10);
    }
    void TearDown() override {
        gc.reset();
        ResetProcessState();
    }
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
    const uint32_t after = Rng::r;

    // The same seed replayed: the start angle, one pick per piece, one angle per set piece.
    Rng::Init(kSeed);
    const float start = Rng::GetFloat(kTwoPi);
    std::vector<const platform::Sprite*> picks;
    for (int i = 0; i < 4; ++i) picks.push_back(Rng::Pick(sprites));
    const float setAngles[] = {Rng::GetFloat(kTwoPi), Rng::GetFloat(kTwoPi)};
    EXPECT_EQ(Rng::r, after);

    std::vector<DebrisGfx*> pieces = Debris();
    ASSERT_EQ(pieces.size(), 6u);
    for (int i = 0; i < 4; ++i) {
        DebrisGfx* d = pieces[i];
        EXPECT_EQ(d->renderer->sprite, picks[i]);
        ExpectSameAngle(std::atan2(d->speed.y, d->speed.x), start + (i + 1) * kTwoPi / 4);
        EXPECT_NEAR(std::hypot(d->speed.x, d->speed.y), speed, 1e-5);
        EXPECT_FLOAT_EQ(d->speed.z, (i % 2 == 0 ? -0.8f : -1.2f) * zSpeed);
    }
    for (int j = 0; j < 2; ++j) {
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
        EXPECT_FLOAT_EQ(d->speed.z, i % 2 == 0 ? -4.f : -6.f);
    }
}

TEST_F(DebrisTest, PooledDebrisSpriteGoesBackToThePool) {
    gc->CreateDebris({0, 0, 0}, {&s0}, 1, {4, 2, 0}, 5, 1);
    DebrisGfx* d = Debris().at(0);
    d->Kill(true);
    ASSERT_EQ(GameController::spritePool.size(), 1u);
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

    Rng::Init(kSeed);
    for (LeafDebrisGfx* leaf : leaves) {
        const platform::Sprite* pick = Rng::Pick(sprites);
        const Vec3 p = Rng::Displace(v, 6);
        const float h = Rng::GetFloat(8, 16);
        const float phase = Rng::GetFloat(1);
        const float phaseStep = Rng::GetFloat(-0.25f, 0.25f);
        const float g = 0.025f + 0.0125f * Rng::GetFloat(1);
        const float sx = Rng::GetFloat(-g, g);

        EXPECT_EQ(leaf->renderer->sprite, pick);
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
    EXPECT_EQ(d->gameObject->localPosition, t->ToPoint(Tile::NONE));
    EXPECT_EQ(d->v, t->ToMapPoint(Tile::NONE));
    EXPECT_EQ(d->speed, Vec3(0, 0, -4));
    EXPECT_EQ(d->size, Vec3(8, 8, 0));
    EXPECT_NE(DepthSorter::Of(d->gameObject), nullptr);
}

}  // namespace
}  // namespace tc
