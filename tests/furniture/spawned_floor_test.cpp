// Every kind a tile can leave behind, spawned on a floor cell and then killed (collected,
// broken, blown up), leaves the floor under it where it was.
#include <gtest/gtest.h>

#include <string>

#include "board/catalogue.h"
#include "../support/board_fixture.h"

namespace tc {
namespace {

class SpawnedFloorTest : public testsupport::BoardFixture {};

TEST_F(SpawnedFloorTest, KillingASpawnedObjectLeavesItsFloor) {
    int spawned = 0;
    for (const std::string& id : KnownIds()) {
        // The player is made by the catalogue's own rule; marks and surfaces make no tile.
        if (id == "Player" || id == "-" || id.empty()) continue;
        SCOPED_TRACE(id);
        Board({"#####", "#...#", "#####"});
        MakePlayer(Pos(3, 1));
        Tile* floor = map().TileAt(Pos(1, 1));
        ASSERT_NE(floor, nullptr);
        Tile* t = floor->Spawn(id);
        if (!t) continue;
        ++spawned;
        t->Kill(true);
        EXPECT_EQ(map().TileAt(Pos(1, 1)), floor);
        EXPECT_TRUE(floor->active);
    }
    EXPECT_GT(spawned, 40);
}

}  // namespace
}  // namespace tc
