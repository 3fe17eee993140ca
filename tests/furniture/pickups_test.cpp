// Coins, chests, pots and the shop keeper on boards built in code.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "../support/board_fixture.h"
#include "furniture/breakable.h"
#include "furniture/brick.h"
#include "furniture/chest.h"
#include "furniture/coin.h"
#include "gfx/anim.h"

namespace tc {
namespace {

using GC = GameController;

class PickupsTest : public testsupport::BoardFixture {
  protected:
    Coin* CoinAt(Pos p) {
        for (Tile* t : map().allTiles)
            if (auto* c = dynamic_cast<Coin*>(t); c && c->active && c->pos == p) return c;
        return nullptr;
    }
    int32_t Coins() const { return GC::Value(GC::coins); }
};

// A chest pays two coins once and stays as an obstacle; with the drop chance at 1 it breaks into
// one of the wares instead (the shields without their shop suffix) and the chance starts over.
TEST_F(PickupsTest, AChestPaysTwoCoinsOnceAndKeepsBlockingOrDropsAWare) {
    Board({"....", "...."});
    Player* player = MakePlayer(Pos(0, 0), Tile::RIGHT);
    auto* chest = Entity<Chest>("Chest", Pos(1, 0));
    ASSERT_NE(chest, nullptr);
    EXPECT_EQ(map().occupied.GetOr(Pos(1, 0), nullptr), chest);

    chest->Hit(player, false);
    EXPECT_EQ(Coins(), 2);
    EXPECT_TRUE(chest->active) << "an opened chest stays";
    EXPECT_EQ(map().GetEntity(Pos(1, 0)), nullptr);
    Tile* floor = map().TileAt(Pos(1, 0));
    EXPECT_TRUE(floor->HasProp(Prop::WALL));
    EXPECT_FALSE(floor->HasProp(Prop::WALKABLE));
    EXPECT_TRUE(map().Hidden(Pos(1, 0)));
    EXPECT_TRUE(Asked("chest_open") && Asked("chest_open_alt"));
    // The coins ring out as they fall.
    std::vector<int32_t> later;
    for (const auto& d : SoundManager::delayList)
        if (d.clip == "coin_collect") later.push_back(d.delay);
    EXPECT_EQ(later, (std::vector<int32_t>{18, 41}));
    chest->Hit(player, false);
    EXPECT_EQ(Coins(), 2) << "a chest opens once";

    for (int32_t k = 0; k < 6; ++k) {
        SCOPED_TRACE(k);
        Chest::weaponDrop = 1;
        auto* dropper = Entity<Chest>("Chest", Pos(k % 4, 1));
        const size_t before = map().allTiles.size();
        dropper->Hit(player, false);
        EXPECT_FALSE(dropper->active);
        EXPECT_EQ(Chest::weaponDrop, 0);
        EXPECT_EQ(Coins(), 2);
        ASSERT_EQ(map().allTiles.size(), before) << "the chest gave its place to the ware";
        const Tile* ware = map().allTiles.back();
        EXPECT_EQ(ware->pos, dropper->pos);
        EXPECT_NE(std::find_if(Chest::MERCH.begin(), Chest::MERCH.end(),
                               [&](std::string_view m) { return Chest::DropName(m) == ware->name; }),
                  Chest::MERCH.end())
            << ware->name;
        EXPECT_EQ(ware->name.find("Shop"), std::string::npos);
        EXPECT_TRUE(Asked("wood-smash"));
    }
    EXPECT_EQ(Chest::DropName("ShieldWoodShop"), "ShieldWood");
}

// A loot pot leaves a coin that plays its own spawn scene (no hop) with the puff and both
// sounds; a monster walking over the coin leaves it, the player picks it up.
TEST_F(PickupsTest, ALootPotsCoinIsLeftByMonstersAndTakenByThePlayer) {
    Board({"....."});
    Player* player = MakePlayer(Pos(0, 0), Tile::RIGHT);
    Tile* pot = Entity("BreakableLoot1", Pos(2, 0));
    ASSERT_NE(dynamic_cast<Breakable*>(pot), nullptr);
    EXPECT_EQ(pot->spawned, "Coin");
    pot->Hit(player, false);
    EXPECT_FALSE(pot->active);
    EXPECT_TRUE(pot->hitKill);
    EXPECT_TRUE(Asked("pot_smash"));
    EXPECT_GT(DebrisOf(""), 0);

    Coin* coin = CoinAt(Pos(2, 0));
    ASSERT_NE(coin, nullptr);
    EXPECT_EQ(map().GetEntity(Pos(2, 0)), nullptr) << "a coin does not block its cell";
    ASSERT_NE(coin->anim, nullptr);
    EXPECT_EQ(coin->anim->name, "spawn");
    EXPECT_EQ(coin->spawnGfx, nullptr);
    EXPECT_EQ(CountSprites("spawnPuff" + std::to_string(coin->itemNum)), 1);
    EXPECT_TRUE(Asked("coin_release") && Asked("puff"));

    // A skull from the right walks over it toward the player.
    auto* skull = Entity<Monster>("Skeleton", Pos(3, 0));
    EnemyTurn({skull});
    ASSERT_EQ(skull->pos, Pos(2, 0));
    EnemyTurn({skull});
    ASSERT_EQ(skull->pos, Pos(1, 0));
    EXPECT_TRUE(coin->active);
    EXPECT_EQ(Coins(), 0);

    SoundManager::requests.clear();
    map().FireStepTriggers(Pos(2, 0), player, true);
    EXPECT_FALSE(coin->active);
    EXPECT_EQ(Coins(), 1);
    ASSERT_FALSE(SoundManager::requests.empty());
    EXPECT_EQ(SoundManager::requests[0].name, "coin_collect");
    EXPECT_EQ(SoundManager::requests[0].dist, -1) << "heard however far away";
    EXPECT_EQ(SoundManager::requests[0].volume, 1);
    EXPECT_EQ(CountSprites("coinCollect"), 1);
    map().FireStepTriggers(Pos(2, 0), player, true);
    EXPECT_EQ(Coins(), 1) << "the trigger went with the coin";
}

// A breakable wall smashes like a statue; a shop keeper cheers on a purchase until it is gone.
TEST_F(PickupsTest, BreakWallsSmashLikeStatuesAndShopKeepersCheer) {
    Board({"....."});
    Player* player = MakePlayer(Pos(0, 0), Tile::RIGHT);
    Tile* wall = Entity("BreakWall", Pos(1, 0));
    EXPECT_TRUE(wall->HasProp(Prop::PUSH) && wall->HasProp(Prop::FIRE_PROOF));
    wall->Hit(player, false);
    EXPECT_FALSE(wall->active);
    EXPECT_TRUE(Asked("kill_statue"));
    EXPECT_EQ(map().GetEntity(Pos(1, 0)), nullptr);

    auto* keeper = Entity<Brick>("ShopKeeper2", Pos(3, 0));
    ASSERT_NE(keeper, nullptr);
    EXPECT_TRUE(keeper->solid);
    EXPECT_TRUE(keeper->HasProp(Prop::PLAYER_IGNORE));
    EXPECT_EQ(map().GetEntity(Pos(3, 0)), keeper);
    ASSERT_NE(keeper->anim, nullptr);
    EXPECT_EQ(keeper->anim->name, "2");
    map().Purchase();
    EXPECT_EQ(keeper->anim->name, "yay2");
    keeper->Kill(true);
    EXPECT_TRUE(map().purchaseListeners.empty());
    EXPECT_EQ(map().GetEntity(Pos(3, 0)), nullptr);
    map().Purchase();
}

}  // namespace
}  // namespace tc
