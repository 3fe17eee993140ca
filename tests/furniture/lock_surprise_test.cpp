// Locks and surprises on boards built in code: a lock opens only for a key entering a cell it
// watches (one key opens one lock), and a surprise hiding a body waits for its cell to be free.
#include <gtest/gtest.h>

#include "actors/follower.h"
#include "furniture/lock.h"
#include "furniture/surprise.h"
#include "../support/board_fixture.h"

namespace tc {
namespace {

class LockTest : public testsupport::BoardFixture {
  protected:
    Lock* MakeLock(Pos p) { return Entity<Lock>("Lock", p); }
    Follower* MakeKey(Pos p, std::string_view id = "KeyItem") { return Entity<Follower>(id, p); }
};

TEST_F(LockTest, OnlyAKeyEnteringAWatchedCellOpensIt) {
    Board({"#####", "#...#", "##.##", "#...#", "#####"});
    Lock* lock = MakeLock(Pos(2, 2));
    ASSERT_NE(lock, nullptr);
    Player* player = MakePlayer(Pos(1, 1));
    EXPECT_EQ(map().occupied.GetOr(Pos(2, 2), nullptr), lock);
    EXPECT_TRUE(map().TileAt(Pos(2, 2))->HasProp(Prop::WALL));

    // The player beside the lock, a shield, and a key that only leaves a watched cell, open
    // nothing.
    map().FireStepTriggers(Pos(2, 1), player, true);
    map().FireStepTriggers(Pos(2, 1), MakeKey(Pos(3, 1), "Shield"), true);
    Follower* key = MakeKey(Pos(2, 3));
    map().FireStepTriggers(Pos(2, 3), key, false);
    EXPECT_EQ(lock->state, Lock::State::UP);

    map().FireStepTriggers(Pos(2, 3), key, true);
    EXPECT_EQ(lock->state, Lock::State::DOWN);
    EXPECT_FALSE(key->active) << "the key is used up";
    EXPECT_EQ(map().occupied.GetOr(Pos(2, 2), nullptr), nullptr);
    EXPECT_FALSE(map().TileAt(Pos(2, 2))->HasProp(Prop::WALL));
    EXPECT_TRUE(Asked("door_unlock"));
}

// Two locks watch the same cell: the key opens the first and is gone before the second sees it.
TEST_F(LockTest, OneKeyOpensOneLockWhenTwoWatchItsCell) {
    Board({"#####", "#...#", "#...#", "#####"});
    Lock* left = MakeLock(Pos(1, 1));
    Lock* right = MakeLock(Pos(3, 1));
    MakePlayer(Pos(2, 2));
    Follower* key = MakeKey(Pos(2, 1), "KeyItemWood");
    map().FireStepTriggers(Pos(2, 1), key, true);
    EXPECT_FALSE(key->active);
    EXPECT_NE(left->state == Lock::State::DOWN, right->state == Lock::State::DOWN) << "exactly one opened";
    EXPECT_FALSE(platform::Log::Contains("killed already")) << "the second lock left the used key alone";
}

// A surprise hiding a skull, powered while the player stands on its cell or a mover has it
// reserved, waits; it brings the skull out at the first evaluation after the cell is free.
TEST_F(LockTest, ASurpriseHidingABodyWaitsForItsCellToBeFree) {
    Board({"....."});
    Tile* skull = Entity("Skeleton", Pos(2, 0));
    map().layers["entity"][skull->pos] = skull;
    ASSERT_EQ(CreateTile("Surprise", 2, 0, "levelControl"), nullptr);
    auto* surprise = dynamic_cast<Surprise*>(map().layers["entity"].at(Pos(2, 0)));
    ASSERT_NE(surprise, nullptr);
    EXPECT_FALSE(skull->active);
    EXPECT_TRUE(surprise->hiddenSolid);
    EXPECT_EQ(map().occupied.GetOr(Pos(2, 0), nullptr), nullptr);

    Player* player = MakePlayer(Pos(2, 0));
    ASSERT_EQ(map().occupied.GetOr(Pos(2, 0), nullptr), player);
    surprise->ApplyPower(true);
    EXPECT_TRUE(surprise->active) << "the cell holds the player";
    EXPECT_TRUE(surprise->waiting);

    // The player walks on; a skull reserves the cell for its move.
    map().occupied.erase(Pos(2, 0));
    player->pos = Pos(3, 0);
    map().occupied[player->pos] = player;
    Tile* mover = Entity("Skeleton", Pos(1, 0));
    map().reserved[Pos(2, 0)] = mover;
    surprise->CheckCovered();
    EXPECT_TRUE(surprise->active) << "the cell is reserved";

    map().reserved.erase(Pos(2, 0));
    surprise->CheckCovered();
    EXPECT_FALSE(surprise->active);
    Tile* shown = map().occupied.GetOr(Pos(2, 0), nullptr);
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->id, "Skeleton");
    EXPECT_NE(shown, skull) << "a new skull, with its spawn-in hop";
    EXPECT_NE(shown->spawnGfx, nullptr);
}

}  // namespace
}  // namespace tc
