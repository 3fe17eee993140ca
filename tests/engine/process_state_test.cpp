/*
 * Dirties the static state that the engine's classes share, calls ResetProcessState and checks
 * that the starting values are back. An earlier reset gives a known base, and then a small board,
 * a sprite and direct assignments fill the statics. The second reset runs while the controller and
 * its map are still alive. Most checks come after the inner scope has freed them, so they cover
 * what the destructors do to the cleared state as well as the reset itself.
 */
#include "engine/process_state.h"

#include <gtest/gtest.h>

#include <memory>

#include "actors/actor.h"
#include "audio/sound_manager.h"
#include "board/map.h"
#include "board/tile.h"
#include "core/rng.h"
#include "engine/game_controller.h"
#include "gfx/anim.h"
#include "gfx/camera_control.h"
#include "gfx/depth_sorter.h"
#include "gfx/gfx.h"
#include "gfx/ground.h"
#include "gfx/lib.h"
#include "platform/log.h"

namespace tc {
namespace {

// Plays a little of a board, then checks that one call leaves nothing of it behind.
TEST(ProcessState, OneCallClearsEveryClassLevelValue) {
    ResetProcessState();
    platform::Log::SetEcho(false);
    // Taken right after a reset, so the later comparison proves that the generator returns to the
    // same state without the test having to know its value.
    const uint32_t freshRng = Rng::r;
    Lib lib;
    Lib::Init(&lib);
    {
        // Locals are destroyed in reverse order, so declaring the stage first keeps it alive until
        // the controller built on it is gone.
        platform::Stage stage;
        auto gc = std::make_unique<GameController>(stage);
        gc->map = std::make_unique<Map>(4, 4);
        Tile* t = gc->map->Make<Tile>("Pot", 1, 1, "entity");
        gc->player = t;
        t->SetSpawned("Coin");
        t->Kill(true);
        DepthSorter::lighting = true;
        // Asking for depth sorting makes this sprite's entry DepthSorter::last, which the next
        // line relies on.
        gc->CreateSpriteObj(nullptr, {}, "tile", "seen", nullptr, true);
        DepthSorter::last->OnBecameVisible();
        gc->map->Make<Tile>("Pot", 2, 2, "entity")->Kill(true);
        Rng::GetFloat(1);
        platform::Log::Line("something");
        // The run's class-level state.
        GameController::mode = GameController::Mode::ENDLESS;
        GameController::selectedLevel = platform::TextAsset{"Levels/x.xml", "x", "<level/>"};
        GameController::selectedLevelN = 4;
        GameController::coins.emplace(3);
        GameController::paidGame = true;
        Map::firstPlay = false;
        Map::playerStart = Pos(3, 4);
        Map::name = "x";
        Map::procedural = true;
        Actor::ActorSorter::target = Pos(2, 2);
        CameraControl::lookAtRegister["(1,1) id: Pot"] = 1;
        // These guard the test itself: without them the checks after the reset could pass on state
        // that was never filled.
        ASSERT_NE(Ground::current, nullptr);
        ASSERT_FALSE(GameController::spritePool.empty());
        ASSERT_FALSE(SoundManager::requests.empty());

        // The board is still alive, as after a test that failed half way; freeing it after the
        // reset must be safe.
        ResetProcessState();
        // Checked while the controller still lives, so it is the reset and not the destructor that
        // cleared the pointer.
        EXPECT_EQ(GameController::inst, nullptr);
    }

    EXPECT_EQ(Rng::r, freshRng);
    EXPECT_EQ(Lib::inst, nullptr);
    EXPECT_TRUE(platform::Log::Lines().empty());
    // A serial of 1 shows that numbering restarted and that freeing the old board used up none.
    EXPECT_EQ(platform::Node("probe").serial(), 1u);
    EXPECT_EQ(Tile::itemCount, 0);
    EXPECT_EQ(Tile::map, nullptr);
    EXPECT_EQ(Tile::gc, nullptr);
    EXPECT_EQ(GameController::inst, nullptr);
    EXPECT_TRUE(GameController::spritePool.empty());
    EXPECT_EQ(GameController::spriteCount, 0);
    EXPECT_EQ(GameController::mode, GameController::Mode::TUTORIAL);
    EXPECT_FALSE(GameController::selectedLevel.has_value());
    EXPECT_EQ(GameController::selectedLevelN, -1);
    EXPECT_FALSE(GameController::coins.has_value());
    EXPECT_FALSE(GameController::paidGame);
    EXPECT_TRUE(Map::firstPlay);
    EXPECT_EQ(Map::playerStart, Pos(0, 0));
    EXPECT_EQ(Map::name, "");
    EXPECT_FALSE(Map::procedural);
    EXPECT_EQ(Ground::current, nullptr);
    EXPECT_EQ(Actor::ActorSorter::target, Pos(0, 0));
    EXPECT_TRUE(CameraControl::lookAtRegister.empty());
    EXPECT_EQ(Gfx::gc, nullptr);
    EXPECT_EQ(Gfx::gfxCount, 0);
    EXPECT_EQ(DepthSorter::itemCount, 0);
    EXPECT_TRUE(DepthSorter::list.empty());
    EXPECT_EQ(DepthSorter::last, nullptr);
    EXPECT_FALSE(DepthSorter::lighting);
    EXPECT_TRUE(SoundManager::queue.empty());
    EXPECT_TRUE(SoundManager::requests.empty());

    // The animation hook is the plain one again: a finished sprite is destroyed, not pooled.
    auto node = platform::Node::Make("n");
    platform::Node* child = platform::Node::Create("c", node.get());
    Anim::releaseSprite(child, nullptr);
    EXPECT_TRUE(child->destroyed());
}

}  // namespace
}  // namespace tc
