// Gates on boards built in code: only the player's attack breaks one; the advancing gate shows
// the next room's number, counts the room before the room behind it is built.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../support/board_fixture.h"
#include "furniture/gate.h"
#include "gfx/score_gfx.h"

namespace tc {
namespace {

class GateTest : public testsupport::BoardFixture {
  protected:
    void SetUp() override {
        BoardFixture::SetUp();
        calls.clear();
        rooms = 0;
        Gate::seams.roomCount = [] { return rooms; };
        Gate::seams.incrementRoom = [] {
            ++rooms;
            calls.push_back("increment");
        };
        Gate::seams.createRoom = [](Pos player, Pos gate, Map::Layer&, Tile::Dir facing, Room*) {
            calls.push_back("create " + player.ToString() + " " + gate.ToString() + " " +
                            std::string(Tile::DIR_TO_STRING[facing]));
        };
    }
    void TearDown() override {
        Gate::seams = {};
        BoardFixture::TearDown();
    }
    static inline std::vector<std::string> calls;
    static inline int32_t rooms = 0;
};

TEST_F(GateTest, OnlyThePlayersAttackBreaksAGateAndTheAdvancingOneCountsTheRoomFirst) {
    // A room of 5 x 4 from (0,0); its right column is x 4, where the gate stands in the wall.
    Board({"#####", "#...#", "#...#", "#####"});
    Player* player = MakePlayer(Pos(3, 1));
    Gate* gate = Gate::Create(map().TileAt(Pos(4, 1)), nullptr, Oblong(0, 0, 5, 4), 7, false);
    ASSERT_NE(gate, nullptr);
    EXPECT_EQ(gate->dir, Tile::RIGHT);
    EXPECT_EQ(gate->roomId, 7);
    EXPECT_TRUE(gate->HasProp(Tile::Prop::GATE));
    EXPECT_TRUE(map().TileAt(Pos(4, 1))->HasProp(Tile::Prop::WALKABLE));
    EXPECT_EQ(map().occupied.GetOr(Pos(4, 1), nullptr), gate);

    rooms = 9;
    gate->SetAdvanced();
    ASSERT_NE(gate->score, nullptr);
    EXPECT_EQ(gate->score->renderers.size(), 2u) << "room 10";
    EXPECT_EQ(Gate::NumberOffset(Tile::RIGHT, 10).x, 22);
    EXPECT_EQ(Gate::NumberOffset(Tile::LEFT, 1).x, -16);
    EXPECT_EQ(CountSprites("gateArrow"), 1);

    Tile* skull = Entity("Skeleton", Pos(2, 2));
    gate->Hit(skull, true);
    gate->Hit(nullptr, true);  // a blast from no tile
    EXPECT_TRUE(gate->active);
    EXPECT_TRUE(calls.empty());

    gate->Hit(player, true);
    EXPECT_FALSE(gate->active);
    EXPECT_TRUE(gate->open);
    EXPECT_EQ(map().occupied.GetOr(Pos(4, 1), nullptr), nullptr);
    EXPECT_EQ(calls, (std::vector<std::string>{"increment", "create (3,1) (4,1) right"}));
    EXPECT_TRUE(Asked("door_smash_gold"));
    EXPECT_EQ(CountSprites("gateArrow"), 0);
}

}  // namespace
}  // namespace tc
