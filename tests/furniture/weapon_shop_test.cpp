// Weapons on the floor and shop wares on boards built in code: the exchange of the held weapon
// with the one on the floor (charges and break type travel with their weapon), weapons picked up
// and used up, prices and their tags, buying with the banked coins, and a bought shield held
// back until the player has left its cell.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../support/board_fixture.h"
#include "../support/temp_dir.h"
#include "actors/follower.h"
#include "core/stored_keys.h"
#include "furniture/pause_spawn.h"
#include "furniture/purchasable.h"
#include "furniture/weapon.h"
#include "platform/prefs.h"
#include "services/saved_progress.h"

namespace tc {
namespace {

using GC = GameController;
using W = WeaponType;
using platform::Key;

struct Held {
    W type;
    int32_t charges;
    W breakType;
    friend bool operator==(const Held&, const Held&) = default;
};

// The purchase listeners in the order they were told.
struct Listeners {
    std::vector<int> told;
    void First() { told.push_back(1); }
    void Second() { told.push_back(2); }
};

class WeaponShopTest : public testsupport::BoardFixture {
  protected:
    void SetUp() override {
        BoardFixture::SetUp();
        for (auto [field, name] : {std::pair{&Lib::sword, "sword"}, {&Lib::axe, "axe"}, {&Lib::daggers, "daggers"},
                                   {&Lib::bowBomb, "bowBomb"}, {&Lib::hammer, "hammer"}, {&Lib::price3, "price3"},
                                   {&Lib::price5, "price5"}, {&Lib::price10, "price10"}})
            lib.*field = Art(name);
        store.Open(dir.path() + "/prefs.sqlite");
        SavedProgress::store = &store;
        // The statues' blasts are not what these boards are about.
        Actor::seams.explode = nullptr;
    }
    void TearDown() override {
        SavedProgress::store = nullptr;
        BoardFixture::TearDown();
    }

    static Held HeldBy(const Player* p) { return {p->weaponType, p->weaponCharges, p->weaponBreakType}; }
    static Held Lying(const Weapon* w) { return {w->type, w->charges, w->breakType}; }
    // The purse as a fresh process would read it from the store.
    int32_t StoredPurse() {
        platform::Prefs fresh;
        fresh.Open(dir.path() + "/prefs.sqlite");
        return fresh.GetInt(keys::kTotalCoins, -999);
    }
    static void SetPurse(int32_t n) { GC::totalCoins = HideInt(n); }

    testsupport::TempDir dir;
    platform::Prefs store;
};

// Stepping onto a weapon takes it and puts the held one down, charges and break type included;
// stepping off and on again swaps them back exactly.
TEST_F(WeaponShopTest, TheExchangeCarriesChargesAndBreakTypeBothWays) {
    struct Case {
        const char* what;
        Held held;
        const char* floorId;
        Held floor;
        const char* putDownSprite;
    } cases[] = {
        {"daggers for an axe", {W::DAGGERS, 0, W::NONE}, "Axe", {W::AXE, 0, W::NONE}, "daggers"},
        {"a used bomb bow for an axe", {W::BOW_BOMB, 2, W::BOW}, "Axe", {W::AXE, 0, W::NONE}, "bowBomb"},
        {"a hammer for a bomb bow", {W::HAMMER, 7, W::NONE}, "BowBomb", {W::BOW_BOMB, 3, W::BOW}, "hammer"},
        {"the bare sword for a hammer", {W::NONE, 0, W::NONE}, "Hammer", {W::HAMMER, 10, W::NONE}, "sword"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Board({"..."});
        Player* p = MakePlayer(Pos(0, 0), Tile::RIGHT);
        p->Equip(c.held.type, c.held.charges, false, c.held.breakType);
        auto* w = Entity<Weapon>(c.floorId, Pos(1, 0));
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(Lying(w), c.floor) << "as the level made it";
        SoundManager::ResetClassState();
        const int32_t equips = CountSprites("equip" + std::string(c.floorId));

        ASSERT_TRUE(PlayerStep(p, Key::Right));
        EXPECT_EQ(HeldBy(p), c.floor);
        EXPECT_EQ(Lying(w), c.held);
        EXPECT_EQ(w->spriteRender->sprite->name, c.putDownSprite);
        EXPECT_TRUE(Asked("weapon-change"));
        EXPECT_EQ(CountSprites("equip" + std::string(c.floorId)) - equips, 1);

        ASSERT_TRUE(PlayerStep(p, Key::Right));  // off
        ASSERT_TRUE(PlayerStep(p, Key::Left));   // and back on
        EXPECT_EQ(HeldBy(p), c.held);
        EXPECT_EQ(Lying(w), c.floor);
        EXPECT_EQ(w->id, c.floorId) << "the tile keeps its id";
    }
}

// A weapon taken from the floor breaks into its own break type when its last charge is spent
// on a statue, whatever the weapon put down had.
TEST_F(WeaponShopTest, AWeaponTakenFromTheFloorIsUsedUpOnStatuesIntoItsBreakType) {
    struct Case {
        const char* floorId;
        int32_t charges;  // left on the floor weapon
        Held before;      // what the player held
        W broken;
        const char* breakAnim;
    } cases[] = {
        {"Hammer", 1, {W::BOW_BOMB, 3, W::BOW}, W::NONE, "hammerBreak"},
        {"BowBomb", 3, {W::NONE, 0, W::NONE}, W::BOW, "bowBombBreak"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.floorId);
        // The player comes down onto the weapon, then shoots along the row.
        Board({"......", "......"});
        Player* p = MakePlayer(Pos(1, 0), Tile::DOWN);
        p->Equip(c.before.type, c.before.charges, false, c.before.breakType);
        auto* w = Entity<Weapon>(c.floorId, Pos(1, 1));
        w->charges = c.charges;
        std::vector<Tile*> statues;
        for (int32_t i = 0; i < c.charges; ++i) statues.push_back(Entity<Tile>("SkeletonPush", Pos(2 + i, 1)));
        const int32_t anims = CountSprites(c.breakAnim);
        ASSERT_TRUE(PlayerStep(p, Key::Down));
        ASSERT_EQ(Lying(w), c.before) << "put down";
        ASSERT_EQ(p->weaponCharges, c.charges);
        ASSERT_EQ(p->weaponBreakType, c.broken);
        for (int32_t i = 0; i < c.charges; ++i) {
            EXPECT_NE(p->weaponType, c.broken);
            ASSERT_TRUE(PlayerStep(p, Key::Right));
            EXPECT_FALSE(statues[size_t(i)]->active);
            EXPECT_EQ(p->pos, Pos(1, 1)) << "the shots are made from the weapon's cell";
        }
        EXPECT_EQ(HeldBy(p), (Held{c.broken, 0, W::NONE}));
        EXPECT_EQ(CountSprites(c.breakAnim) - anims, 1);
        EXPECT_TRUE(Asked("weapon-break"));
    }
}

TEST_F(WeaponShopTest, PricesAndTagsByWareId) {
    struct Case {
        const char* id;
        int32_t price;
        const char* tag;  // or null for none
    } cases[] = {{"Daggers", 3, "price3"}, {"ShieldWoodShop", 5, "price5"}, {"BowBomb", 10, "price10"},
                 {"Sword", 0, nullptr},    {"SwordFire", 0, nullptr}};
    Board({"......", "......"});
    int32_t x = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        auto* ware = Entity<Purchasable>(c.id, Pos(x++, 0));
        ASSERT_NE(ware, nullptr);
        EXPECT_EQ(ware->price, 0) << "free until a shop prices it";
        ware->AddPrice(Tile::DOWN);
        EXPECT_EQ(ware->price, c.price);
        if (!c.tag) {
            EXPECT_EQ(ware->priceRenderer, nullptr);
            continue;
        }
        ASSERT_NE(ware->priceRenderer, nullptr);
        EXPECT_EQ(ware->priceRenderer->sprite->name, c.tag);
        EXPECT_EQ(ware->priceRenderer->node->name().rfind("shopPrice" + std::to_string(c.price) + "-", 0), 0u);
        EXPECT_EQ(ware->priceRenderer->node->localPosition, ware->ToPoint(Tile::DOWN));
        ASSERT_NE(ware->priceDepthSorter, nullptr);
        EXPECT_FLOAT_EQ(ware->priceDepthSorter->zPos, Tile::ARROW_Z);
    }
}

// Too few coins: nothing changes. Enough: paid once, the purse stored at once, the listeners
// told last first, the tag gone. Afterwards the ware is free.
TEST_F(WeaponShopTest, AWareIsBoughtOnceWithTheBankedCoinsOrNotAtAll) {
    Board({"...", "..."});
    Player* p = MakePlayer(Pos(0, 0), Tile::RIGHT);
    auto* hammer = Entity<Weapon>("Hammer", Pos(1, 0));
    hammer->AddPrice(Tile::DOWN);
    Listeners heard;
    map().purchaseListeners.push_back(Map::PurchaseListener::Of<&Listeners::First>(&heard));
    map().purchaseListeners.push_back(Map::PurchaseListener::Of<&Listeners::Second>(&heard));
    SetPurse(9);
    store.SetInt(keys::kTotalCoins, 9);

    ASSERT_TRUE(PlayerStep(p, Key::Right));
    EXPECT_EQ(p->pos, Pos(1, 0)) << "the player stands on the ware";
    EXPECT_EQ(HeldBy(p), (Held{W::NONE, 0, W::NONE}));
    EXPECT_EQ(Lying(hammer), (Held{W::HAMMER, 10, W::NONE}));
    EXPECT_EQ(hammer->price, 10);
    EXPECT_NE(hammer->priceRenderer, nullptr);
    EXPECT_EQ(GC::Value(GC::totalCoins), 9);
    EXPECT_TRUE(heard.told.empty());
    EXPECT_FALSE(Asked("buy") || Asked("weapon-change"));

    SetPurse(10);
    ASSERT_TRUE(PlayerStep(p, Key::Left));
    ASSERT_TRUE(PlayerStep(p, Key::Right));
    EXPECT_EQ(p->weaponType, W::HAMMER);
    EXPECT_EQ(hammer->price, 0);
    EXPECT_EQ(hammer->priceRenderer, nullptr);
    EXPECT_EQ(GC::Value(GC::totalCoins), 0);
    EXPECT_EQ(StoredPurse(), 0) << "stored and flushed at once";
    EXPECT_EQ(heard.told, (std::vector<int>{2, 1}));
    EXPECT_TRUE(Asked("buy"));

    SetPurse(30);
    ASSERT_TRUE(PlayerStep(p, Key::Left));
    ASSERT_TRUE(PlayerStep(p, Key::Right));
    EXPECT_EQ(p->weaponType, W::NONE) << "the sword put down is taken back";
    ASSERT_TRUE(PlayerStep(p, Key::Left));
    ASSERT_TRUE(PlayerStep(p, Key::Right));
    EXPECT_EQ(p->weaponType, W::HAMMER);
    EXPECT_EQ(GC::Value(GC::totalCoins), 30) << "never charged again";
    EXPECT_EQ(heard.told.size(), 2u);
}

// A bought shield ware goes at once; the shield comes out on its cell in the first enemy turn
// after the player has stepped off, and lies there free.
TEST_F(WeaponShopTest, ABoughtShieldAppearsOnlyAfterThePlayerStepsOff) {
    Board({"...", "..."});
    Player* p = MakePlayer(Pos(0, 0), Tile::RIGHT);
    auto* ware = Entity<Purchasable>("ShieldShop", Pos(1, 0));
    ware->AddPrice(Tile::DOWN);
    SetPurse(10);
    auto shieldOnBoard = [&]() -> Follower* {
        for (Tile* t : map().allTiles)
            if (auto* f = dynamic_cast<Follower*>(t); f && f->active && f->pos == Pos(1, 0)) return f;
        return nullptr;
    };

    ASSERT_TRUE(PlayerStep(p, Key::Right));
    EXPECT_FALSE(ware->active);
    EXPECT_EQ(GC::Value(GC::totalCoins), 0);
    ASSERT_EQ(map().enemyActors.size(), 1u);
    auto* pause = dynamic_cast<PauseSpawn*>(map().enemyActors[0]);
    ASSERT_NE(pause, nullptr);
    EnemyTurn(map().enemyActors);
    EXPECT_EQ(shieldOnBoard(), nullptr) << "the player still stands there";
    EXPECT_TRUE(pause->active);

    ASSERT_TRUE(PlayerStep(p, Key::Down));
    EnemyTurn(map().enemyActors);
    EXPECT_FALSE(pause->active);
    Follower* shield = shieldOnBoard();
    ASSERT_NE(shield, nullptr);
    EXPECT_EQ(shield->type, Follower::Type::SHIELD);
    EXPECT_EQ(shield->leader, nullptr);
    EXPECT_EQ(map().occupied.GetOr(Pos(1, 0), nullptr), shield);
}

}  // namespace
}  // namespace tc
