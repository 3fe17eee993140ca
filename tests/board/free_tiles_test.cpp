// Freeing killed tiles for good: every list, table and tile that still names one lets go of it
// first, and a live tile asked for is kept.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "../support/board_fixture.h"
#include "board/switch.h"

namespace {

using tc::Tile;

class FreeTilesTest : public testsupport::BoardFixture {};

TEST_F(FreeTilesTest, AFreedTileLeavesEveryListTableAndHolderAndTheBoardPlaysOn) {
    Board({".....", "....."});
    tc::Player* player = MakePlayer(Pos(0, 0));
    auto* skeleton = Entity<tc::Actor>("Skeleton", Pos(3, 0));
    ASSERT_NE(skeleton, nullptr);
    auto* other = Entity<tc::Actor>("Skeleton", Pos(3, 1));
    ASSERT_NE(other, nullptr);
    // On the entity layer as a level file puts them.
    map().layers["entity"][Pos(3, 0)] = skeleton;
    map().layers["entity"][Pos(3, 1)] = other;
    Tile* floor = map().TileAt(Pos(3, 0));
    auto* sw = map().Make<tc::Switch>("SoftSwitch", 4, 1);
    sw->targets.push_back(skeleton);
    player->target = skeleton;
    other->target = skeleton;

    skeleton->Kill(true);
    floor->Kill(false);
    // What holds them on after a kill: lists dropped lazily, the entity layer, the holders.
    auto listed = [&](const tc::Actor* a) {
        return std::count(map().enemyActors.begin(), map().enemyActors.end(), a) > 0;
    };
    ASSERT_TRUE(listed(skeleton));
    ASSERT_EQ(map().layers["entity"].GetOr(Pos(3, 0), nullptr), skeleton);

    const size_t before = map().TileCount();
    const std::vector<Tile*> asked{skeleton, floor, other};
    EXPECT_EQ(map().FreeTiles(asked), 2u) << "the live skeleton is kept";
    EXPECT_EQ(map().TileCount(), before - 2);

    EXPECT_FALSE(listed(skeleton));
    EXPECT_TRUE(listed(other));
    EXPECT_FALSE(map().layers["entity"].contains(Pos(3, 0)));
    EXPECT_EQ(map().layers["entity"].GetOr(Pos(3, 1), nullptr), other);
    EXPECT_TRUE(sw->targets.empty());
    EXPECT_EQ(player->target, nullptr);
    EXPECT_EQ(other->target, nullptr);
    EXPECT_EQ(std::count(map().allTiles.begin(), map().allTiles.end(), floor), 0);

    // The board plays on over what is left (the sanitizer build catches any read of the freed).
    EnemyTurn({other});
    sw->CheckCovered();
    EXPECT_EQ(map().FreeTiles(asked), 0u) << "nothing left to free";
}

}  // namespace
