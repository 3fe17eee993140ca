/*
 * Checks the spawn hop, the fade and the numbering of effects. The hop and the fade borrow a
 * renderer and depth sorter that already exist, so the tests follow what happens to those: how
 * they change with each Main(), and whether the end restores, keeps or destroys them. An effect
 * that has run out merely turns inactive; its final state is applied by Kill(), called directly or
 * by the next UpdateGfx() walk.
 */
#include <gtest/gtest.h>

#include <memory>

#include "board/map.h"
#include "board/tile.h"
#include "engine/game_controller.h"
#include "engine/process_state.h"
#include "gfx/depth_sorter.h"
#include "gfx/gfx.h"
#include "platform/log.h"

namespace tc {
namespace {

using platform::Vec3;

class EffectsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ResetProcessState();
        platform::Log::SetEcho(false);
        gc = std::make_unique<GameController>(stage);
        gc->map = std::make_unique<Map>(10, 10);
    }
    void TearDown() override {
        gc.reset();
        ResetProcessState();
    }

    platform::Stage stage;
    std::unique_ptr<GameController> gc;
};

// The hop moves the tile's own sprite, so its kill method is NONE: ending it must neither destroy
// nor pool the sprite.
TEST_F(EffectsTest, SpawnHopRisesFallsAndFlashes) {
    Tile* t = gc->map->Make<Tile>("Coin", 2, 3, "tile");
    t->depthSorter->zPos = Tile::COIN_Z;
    const Vec3 cell = t->spriteObj->localPosition;
    std::shared_ptr<SpawnGfx> hop = t->SetSpawn();
    ASSERT_NE(hop, nullptr);
    EXPECT_EQ(hop->killMethod, Gfx::KillMethod::NONE);

    // Height above the cell after each frame, 11 frames of hop.
    const float heights[] = {6.64f,   11.947f, 15.948f, 18.669f, 20.136f, 20.373f,
                             19.406f, 17.258f, 13.952f, 9.513f,  3.963f};
    // The height peaks at the sixth frame, and the sorter's depth rises by the same amount as the
    // sprite. The flash falls in twelfths, from 11/12 to 1/12, and the twelfth step ends the hop.
    for (int i = 0; i < 11; ++i) {
        hop->Main();
        EXPECT_TRUE(hop->active) << i;
        EXPECT_NEAR(t->spriteObj->localPosition.y - cell.y, heights[i], 2e-3) << i;
        EXPECT_NEAR(t->depthSorter->zPos - Tile::COIN_Z, heights[i], 2e-3) << i;
        EXPECT_NEAR(t->spriteRender->flashAmount, (11 - i) / 12.f, 1e-6) << i;
    }
    hop->Main();
    EXPECT_FALSE(hop->active);

    // Kill() puts the sprite back exactly on its cell, since the last visible frame left it nearly
    // 4 units above.
    hop->Kill(true);
    EXPECT_EQ(t->spriteObj->localPosition, cell);
    EXPECT_FLOAT_EQ(t->depthSorter->zPos, Tile::COIN_Z);
    EXPECT_FLOAT_EQ(t->spriteRender->flashAmount, 0);
    EXPECT_FALSE(t->spriteObj->destroyed());
    EXPECT_TRUE(GameController::spritePool.empty());
}

TEST_F(EffectsTest, ReleasedHopIsBackOnItsCellAndAKillDoesNothingMore) {
    Tile* t = gc->map->Make<Tile>("Skeleton", 1, 1, "entity");
    const Vec3 cell = t->spriteObj->localPosition;
    std::shared_ptr<SpawnGfx> hop = t->SetSpawn();
    for (int i = 0; i < 5; ++i) hop->Main();
    // Release() restores position and flash at once. A later Kill() must not restore them again,
    // or it would drag a tile that has moved on back to its old cell.
    hop->Release();
    EXPECT_FALSE(hop->active);
    EXPECT_EQ(t->spriteObj->localPosition, cell);
    EXPECT_FLOAT_EQ(t->spriteRender->flashAmount, 0);

    t->spriteObj->localPosition = {99, 99, 0};  // the tile has moved on since
    hop->Kill(true);
    EXPECT_EQ(t->spriteObj->localPosition, Vec3(99, 99, 0));
}

TEST_F(EffectsTest, FadeWaitsThenStepsAndKeepsOrDestroysTheSprite) {
    platform::SpriteRenderer* r = gc->CreateSpriteObj(nullptr, {}, "tile", "shadow", nullptr, true);
    DepthSorter* ds = DepthSorter::last;
    FadeGfx fadeIn(r, ds, 0, 1, 6, 5, false);
    // The starting opacity is applied on construction, so the sprite does not show at its old
    // opacity during the five frames of waiting.
    EXPECT_FLOAT_EQ(r->color.a, 0);
    for (int i = 0; i < 5; ++i) {
        fadeIn.Main();
        EXPECT_FLOAT_EQ(r->color.a, 0);
    }
    for (int k = 1; k <= 5; ++k) {
        fadeIn.Main();
        EXPECT_NEAR(r->color.a, k / 6.f, 1e-6);
    }
    // The sixth step ends the fade at 5/6; the full opacity comes from Kill().
    fadeIn.Main();
    EXPECT_FALSE(fadeIn.active);
    fadeIn.Kill(true);
    EXPECT_EQ(r->color, platform::Color::White());
    EXPECT_FALSE(r->node->destroyed());
    EXPECT_TRUE(ds->active);

    FadeGfx fadeOut(r, ds, 1, 0, 3, 0, true);
    // Killed before its first step, the fade still applies its end colour, then destroys the
    // sprite because its last argument is true.
    fadeOut.Kill(true);
    EXPECT_EQ(r->color, Tile::HIDE_COL);
    EXPECT_TRUE(r->node->destroyed());
    EXPECT_FALSE(ds->active);
}

TEST_F(EffectsTest, AFadeKillFadesFromTheCurrentOpacityAndTheWalkDestroysTheSprite) {
    Tile* t = gc->map->Make<Tile>("Skeleton", 3, 3, "entity");
    platform::SpriteRenderer* r = t->spriteRender;
    DepthSorter* ds = t->depthSorter;
    r->color.a = 0.6f;  // half hidden already
    t->fadeKill = true;
    // With fadeKill set, the kill leaves the sprite in place and queues a fade in gc->gfxs.
    t->Kill(true);
    ASSERT_FALSE(gc->gfxs.empty());

    // The fade starts from 0.6 and takes three steps, each removing 0.2; starting from full
    // opacity would make the half-hidden sprite flare up first.
    const float shown[] = {0.4f, 0.2f};
    for (float a : shown) {
        gc->UpdateGfx();
        EXPECT_NEAR(r->color.a, a, 1e-6);
        EXPECT_FALSE(r->node->destroyed());
    }
    gc->UpdateGfx();  // the third step ends it, leaving the opacity
    EXPECT_NEAR(r->color.a, 0.2f, 1e-6);
    EXPECT_FALSE(r->node->destroyed());

    gc->UpdateGfx();  // the next walk kills it
    EXPECT_TRUE(gc->gfxs.empty());
    EXPECT_TRUE(r->node->destroyed());
    EXPECT_FALSE(ds->active);
    EXPECT_TRUE(GameController::spritePool.empty());
}

TEST_F(EffectsTest, EffectsAreNumberedInOrder) {
    Gfx a, b;
    // Numbers start from 1 even after other tests have made effects in the same process, because
    // SetUp resets the process-wide state.
    EXPECT_EQ(a.gfxNum, 1);
    EXPECT_EQ(b.gfxNum, 2);
    EXPECT_FALSE(a.active);
    EXPECT_EQ(a.killMethod, Gfx::KillMethod::DESTROY_OBJ);
    a.Kill(true);  // no sprite: nothing to destroy
}

}  // namespace
}  // namespace tc
