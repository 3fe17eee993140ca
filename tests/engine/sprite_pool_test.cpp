/*
 * Exercises how the controller hands out sprite renderers, takes them back and reuses them.
 * CreateSpriteObj prefers a pooled renderer to a new one, and DestroySpriteObj either parks the
 * renderer in the pool or destroys its node, depending on its last argument. The pool, the name
 * counter and the depth sort list are static, so they outlast a controller and have to be reset
 * between tests. Later cases reach the same pool through a board restart and a finished animation,
 * and the last one checks the bounds of the visible area.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "board/map.h"
#include "engine/game_controller.h"
#include "engine/process_state.h"
#include "gfx/anim.h"
#include "gfx/camera_control.h"
#include "gfx/depth_sorter.h"
#include "platform/log.h"

namespace tc {
namespace {

using platform::SpriteRenderer;
using platform::Vec3;

// Builds a fresh controller with a 10 by 10 map for each test. The reset runs at both ends:
// before, so that serials start at 0 whatever ran earlier, and after, so that no static still
// points at objects of this test.
class SpritePoolTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ResetProcessState();
        platform::Log::SetEcho(false);
        gc = std::make_unique<GameController>(stage);
        gc->map = std::make_unique<Map>(10, 10);
    }
    void TearDown() override {
        // The controller has to go while the stage still exists; the reset then clears whatever is
        // left in the statics.
        gc.reset();
        ResetProcessState();
    }
    // The null parent puts the sprite under gc->anchor. With the default arguments its depth entry
    // is DepthSorter::last right after the call, which is how the tests get hold of it.
    SpriteRenderer* Make(const char* name = "obj", bool depthSorted = true) {
        return gc->CreateSpriteObj(&sprite, {1, 2, 0}, "tile", name, nullptr, depthSorted);
    }

    // Renderers keep a pointer to this sprite, so it is declared ahead of the stage and the
    // controller and outlives both.
    platform::Sprite sprite;
    platform::Stage stage;
    std::unique_ptr<GameController> gc;
};

// Find follows a slash-separated path, so fx is a child of anchor while the other four hang
// directly under the root.
TEST_F(SpritePoolTest, AnchorsHangUnderTheSceneRoot) {
    platform::Node& root = stage.sceneRoot();
    EXPECT_EQ(root.Find("anchor"), gc->anchor);
    EXPECT_EQ(root.Find("pool"), gc->poolAnchor);
    EXPECT_EQ(root.Find("backAnchor"), gc->backAnchor);
    EXPECT_EQ(root.Find("overlayAnchor"), gc->overlayAnchor);
    EXPECT_EQ(root.Find("anchor/fx"), gc->fxAnchor);
    EXPECT_FLOAT_EQ(gc->fxAnchor->localPosition.z, -0.5f);
}

TEST_F(SpritePoolTest, NamesCarryTheRunSerial) {
    // Seven sprites use up serials 0 to 6, so the next name ends in sc7. The suffix is the count
    // before it is raised, which is why nine sprites end with sc8 and a count of 9.
    for (int i = 0; i < 7; ++i) Make();
    EXPECT_EQ(Make("spark")->node->name(), "spark-sc7");
    EXPECT_EQ(Make("spark")->node->name(), "spark-sc8");
    EXPECT_EQ(GameController::spriteCount, 9);
}

TEST_F(SpritePoolTest, NewSpriteIsPlacedUnderItsParent) {
    SpriteRenderer* r = gc->CreateSpriteObj(&sprite, {3, 4, 5}, "fx", "a", gc->fxAnchor, false);
    EXPECT_EQ(r->node->parent(), gc->fxAnchor);
    EXPECT_EQ(r->node->localPosition, Vec3(3, 4, 5));
    EXPECT_EQ(r->sortingLayer, "fx");
    EXPECT_EQ(r->sprite, &sprite);
    EXPECT_EQ(DepthSorter::Of(r->node), nullptr);

    // Kept to prove that the next call sets a new entry; the sprite above, made without depth
    // sorting, has none.
    DepthSorter* before = DepthSorter::last;
    SpriteRenderer* sorted = Make();
    EXPECT_EQ(sorted->node->parent(), gc->anchor);
    ASSERT_NE(DepthSorter::last, before);
    EXPECT_EQ(DepthSorter::last, DepthSorter::Of(sorted->node));
    EXPECT_EQ(DepthSorter::last->t, sorted->node);
    EXPECT_EQ(DepthSorter::last->r, sorted);
    // A fresh entry joins the sort list only once it is seen.
    EXPECT_FALSE(DepthSorter::last->onList);
}

TEST_F(SpritePoolTest, PoolHoldsAtMostTwoHundred) {
    std::vector<SpriteRenderer*> made;
    // All 201 are made before the first release, since a release in between would let a later call
    // reuse a renderer and leave fewer distinct ones.
    for (int i = 0; i < 201; ++i) made.push_back(Make("obj", false));
    for (int i = 0; i < 200; ++i) gc->DestroySpriteObj(made[i], nullptr, true);
    ASSERT_EQ(GameController::spritePool.size(), 200u);

    // The pool is full, so asking for pooling is not enough: the sprite is destroyed instead.
    gc->DestroySpriteObj(made[200], nullptr, true);
    EXPECT_EQ(GameController::spritePool.size(), 200u);
    EXPECT_TRUE(made[200]->node->destroyed());

    // Last released, first reused.
    SpriteRenderer* taken = Make("again", false);
    EXPECT_EQ(taken, made[199]);
    EXPECT_EQ(GameController::spritePool.size(), 199u);
    // Taking one out left a free slot, so this release is pooled again and the size goes 200, 199,
    // 200.
    gc->DestroySpriteObj(taken, nullptr, true);
    EXPECT_EQ(GameController::spritePool.size(), 200u);
    EXPECT_FALSE(taken->node->destroyed());
}

TEST_F(SpritePoolTest, ReleasedSpriteIsParkedAndComesBackClean) {
    SpriteRenderer* r = Make("obj", false);
    platform::Node* node = r->node;
    // Colour, rotation and scale are not arguments of CreateSpriteObj, so a reuse has to restore
    // them itself or the next user would inherit these values.
    r->color = platform::Color(0.5f, 0.5f, 0.5f, 0.2f);
    node->localRotation = platform::Rotation::Z(90);
    node->localScale = {2, 2, 2};

    gc->DestroySpriteObj(r, nullptr, true);
    // A parked sprite keeps its node; it is disabled and moved under the pool anchor.
    EXPECT_FALSE(r->enabled);
    EXPECT_EQ(node->parent(), gc->poolAnchor);

    platform::Sprite other;
    SpriteRenderer* again = gc->CreateSpriteObj(&other, {7, 8, 0}, "fx", "new", gc->fxAnchor, false);
    ASSERT_EQ(again, r);
    EXPECT_TRUE(again->enabled);
    EXPECT_EQ(again->color, platform::Color::White());
    EXPECT_EQ(node->localRotation, platform::Rotation::Identity());
    EXPECT_EQ(node->localScale, Vec3(1, 1, 1));
    EXPECT_EQ(node->parent(), gc->fxAnchor);
    EXPECT_EQ(node->localPosition, Vec3(7, 8, 0));
    EXPECT_EQ(again->sortingLayer, "fx");
    EXPECT_EQ(again->sprite, &other);
    // Reuse renames the node and takes a serial of its own: the first use had 0, this one gets 1.
    EXPECT_EQ(node->name(), "new-sc1");
}

TEST_F(SpritePoolTest, ReuseKeepsOrDropsTheDepthEntry) {
    SpriteRenderer* r = Make();
    DepthSorter* ds = DepthSorter::last;
    ds->OnBecameVisible();
    ds->lockCol = true;
    ASSERT_EQ(DepthSorter::list.size(), 1u);

    // Passing the entry along switches it off and takes it off the list, but it stays attached to
    // the node for the next use.
    gc->DestroySpriteObj(r, ds, true);
    EXPECT_FALSE(ds->active);
    EXPECT_TRUE(DepthSorter::list.empty());

    // Reused depth sorted: the same entry, live and straight on the list.
    ASSERT_EQ(Make(), r);
    EXPECT_EQ(DepthSorter::last, ds);
    EXPECT_TRUE(ds->active);
    EXPECT_TRUE(ds->onList);
    // A lock set by the previous user must not carry over to the next.
    EXPECT_FALSE(ds->lockCol);
    ASSERT_EQ(DepthSorter::list.size(), 1u);

    // Reused without depth sorting: the entry goes, and with it its place on the list.
    gc->DestroySpriteObj(r, ds, true);
    ds->OnBecameVisible();  // an inactive entry stays off the list
    EXPECT_TRUE(DepthSorter::list.empty());
    ASSERT_EQ(Make("plain", false), r);
    EXPECT_EQ(DepthSorter::Of(r->node), nullptr);
    EXPECT_TRUE(DepthSorter::list.empty());

    // And a pooled sprite without an entry gets a new one when it is depth sorted again.
    gc->DestroySpriteObj(r, nullptr, true);
    ASSERT_EQ(Make(), r);
    ASSERT_NE(DepthSorter::Of(r->node), nullptr);
    EXPECT_EQ(DepthSorter::last, DepthSorter::Of(r->node));
    // On the list at once, unlike the entry of a brand-new sprite, which waits for
    // OnBecameVisible.
    EXPECT_TRUE(DepthSorter::last->onList);
}

TEST_F(SpritePoolTest, SecondReleaseIsLoggedAndNeverPoolsTwice) {
    SpriteRenderer* r = Make("twice", false);
    gc->DestroySpriteObj(r, nullptr, true);
    // The renderer is already in the pool. Adding it again would let two later calls receive the
    // same renderer, so the call just logs the name.
    gc->DestroySpriteObj(r, nullptr, true);
    EXPECT_EQ(platform::Log::Count("Repeat destruct: twice-sc0"), 1u);
    EXPECT_EQ(GameController::spritePool.size(), 1u);

    // One already destroyed is not pooled by a late release either (this takes the pooled one).
    SpriteRenderer* gone = Make("gone", false);
    ASSERT_TRUE(GameController::spritePool.empty());
    gc->DestroySpriteObj(gone, nullptr, false);
    // No flush comes between the two calls, so the destroyed node can still be read for its name.
    gc->DestroySpriteObj(gone, nullptr, true);
    EXPECT_EQ(platform::Log::Count("Repeat destruct: gone-sc1"), 1u);
    EXPECT_TRUE(GameController::spritePool.empty());
}

TEST_F(SpritePoolTest, DestroyingADepthSortedSpriteWithoutItsEntryIsReported) {
    SpriteRenderer* pooled = Make("pooled");
    // Pooling without the entry is silent; the message belongs to destroying a sprite that still
    // has one.
    gc->DestroySpriteObj(pooled, nullptr, true);
    EXPECT_FALSE(platform::Log::Contains("DS not declared: "));

    SpriteRenderer* r = Make("lost");
    gc->DestroySpriteObj(r, nullptr, false);
    EXPECT_EQ(platform::Log::Count("DS not declared: lost-sc1"), 1u);
    EXPECT_TRUE(r->node->destroyed());

    SpriteRenderer* declared = Make("declared");
    // DepthSorter::last is still this sprite's entry because nothing was created since.
    gc->DestroySpriteObj(declared, DepthSorter::last, false);
    EXPECT_FALSE(platform::Log::Contains("DS not declared: declared"));
}

TEST_F(SpritePoolTest, FreedEntryLeavesTheSortList) {
    SpriteRenderer* r = Make();
    DepthSorter::last->OnBecameVisible();
    ASSERT_EQ(DepthSorter::list.size(), 1u);
    r->node->Destroy();
    // Destroy marks the node, and the flush frees it. Afterwards neither the list nor last may
    // still point at the freed entry.
    stage.FlushDestroyed();
    EXPECT_TRUE(DepthSorter::list.empty());
    EXPECT_EQ(DepthSorter::last, nullptr);
}

TEST_F(SpritePoolTest, NewBoardStartsTheSpritesAfresh) {
    platform::Node* oldAnchor = gc->anchor;
    SpriteRenderer* r = Make("old");
    gc->DestroySpriteObj(r, nullptr, true);
    ASSERT_EQ(GameController::spritePool.size(), 1u);

    gc->NewBoard();

    EXPECT_TRUE(oldAnchor->destroyed());
    EXPECT_TRUE(GameController::spritePool.empty());
    EXPECT_TRUE(gc->gfxs.empty());
    EXPECT_NE(gc->anchor, oldAnchor);
    EXPECT_EQ(stage.sceneRoot().Find("anchor"), gc->anchor);
    // Serial 0 shows that the counter restarted with the new board; without that the name would
    // end in sc1.
    EXPECT_EQ(Make("fresh")->node->name(), "fresh-sc0");
    stage.FlushDestroyed();
    // Counted after the flush, when the old anchors are gone: anchor, pool, backAnchor and
    // overlayAnchor remain, with fx below anchor.
    EXPECT_EQ(stage.sceneRoot().childCount(), 4u);
}

TEST_F(SpritePoolTest, FinishedTemporaryAnimationReturnsItsSprite) {
    platform::Sprite a, b;
    SceneSet scenes{{"boom", AnimScene(AnimScene::Frames{&a, &b}, false)}};
    Anim* anim = gc->map->TempAnim({5, 6, 0}, "boom", &scenes, "boom", 0, true, 15.9f, "fx");
    ASSERT_NE(anim, nullptr);
    DepthSorter* ds = anim->depthSorter;
    ASSERT_NE(ds, nullptr);
    EXPECT_FLOAT_EQ(ds->zPos, 15.9f);
    // The entry's y is the sprite's y less zPos, here 6 - 15.9 = -9.9.
    EXPECT_FLOAT_EQ(ds->y, 6 - 15.9f);
    EXPECT_EQ(anim->renderer->sortingLayer, "fx");
    ASSERT_EQ(gc->map->anims.back(), anim);

    // Three steps are enough to run a scene of two frames to its end. The animation then hands
    // back both renderer and entry, so the entry is switched off too.
    for (int i = 0; i < 3; ++i) anim->Main();
    EXPECT_FALSE(anim->active);
    ASSERT_EQ(GameController::spritePool.size(), 1u);
    EXPECT_EQ(GameController::spritePool[0], anim->renderer);
    EXPECT_FALSE(ds->active);
}

// The lower edges count as inside and the upper ones as outside. With the camera at (100, 50), x
// runs from 100 - 80 = 20 up to but not including 180, and y from -92 up to 192. A border of 16
// widens that to 4 to 196 and -108 to 208.
TEST_F(SpritePoolTest, OnScreenIsTheViewGrownByTheBorder) {
    stage.camera.position = {100, 50, 0};
    CameraControl::HALF_WIDTH = 80;
    CameraControl::HALF_HEIGHT = 142;
    struct Case {
        float x, y, border;
        bool on;
    } cases[] = {
        {100, 50, 0, true},    {20, 50, 0, true},     {19.9f, 50, 0, false}, {180, 50, 0, false},
        {179.9f, 50, 0, true}, {4, 50, 16, true},     {196, 50, 16, false},  {100, -92, 0, true},
        {100, 192, 0, false},  {100, -108, 16, true}, {100, 208, 16, false},
    };
    for (const Case& c : cases) EXPECT_EQ(gc->OnScreen(c.x, c.y, c.border), c.on) << c.x << "," << c.y;
}

}  // namespace
}  // namespace tc
