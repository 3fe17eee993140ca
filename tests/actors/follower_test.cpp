// Keys and shields on boards built in code: taken by a swap, trailing the leader cell by cell,
// dropped when the leader swaps with something else or is carried off, opening a lock, and what
// each kind of hit does to each kind of follower.
#include "actors/follower.h"

#include <gtest/gtest.h>

#include <iterator>
#include <string>
#include <vector>

#include "../support/board_fixture.h"
#include "furniture/lock.h"

namespace tc {
namespace {

using State = Actor::State;
using platform::Key;

class FollowerTest : public testsupport::BoardFixture {
  protected:
    Follower* Make(std::string_view id, Pos p) { return Entity<Follower>(id, p); }
};

TEST_F(FollowerTest, TheCatalogueMakesEachKindWithItsFlags) {
    Board({"....."});
    struct Case {
        const char* id;
        Follower::Type type;
        bool fireProof;
    } cases[] = {{"KeyItem", Follower::Type::KEY, true},
                 {"KeyItemWood", Follower::Type::KEY_WOOD, false},
                 {"Shield", Follower::Type::SHIELD, true},
                 {"ShieldWood", Follower::Type::SHIELD_WOOD, false}};
    int32_t x = 0;
    for (const Case& c : cases) {
        Follower* f = Make(c.id, Pos(x++, 0));
        ASSERT_NE(f, nullptr) << c.id;
        EXPECT_EQ(f->type, c.type) << c.id;
        EXPECT_EQ(f->HasProp(Prop::FIRE_PROOF), c.fireProof) << c.id;
        EXPECT_TRUE(f->HasProp(Prop::ENEMY_IGNORE) && f->HasProp(Prop::SWAPPABLE) && f->HasProp(Prop::HEAVY));
        EXPECT_EQ(f->team, Tile::Team::PLAYER);
        EXPECT_EQ(map().occupied.GetOr(f->pos, nullptr), f) << "solid";
        EXPECT_TRUE(map().enemyActors.empty() && map().playerActors.empty()) << "in no actor list";
    }
}

// The player takes the key by swapping with it, walks a corridor with the key one cell behind,
// and the key arriving beside the lock opens it and is used up without a drop sound.
TEST_F(FollowerTest, AKeyFollowsThroughACorridorAndOpensALock) {
    Board({"####.###", "#......#", "########"});
    Lock* lock = Entity<Lock>("Lock", Pos(4, 0));
    Player* p = MakePlayer(Pos(1, 1), Tile::RIGHT);
    Follower* key = Make("KeyItem", Pos(2, 1));

    ASSERT_TRUE(PlayerStep(p, Key::Right));
    EXPECT_EQ(p->state, State::SWAP);
    EXPECT_EQ(p->pos, Pos(2, 1));
    EXPECT_EQ(key->pos, Pos(1, 1));
    EXPECT_EQ(key->leader, p);
    EXPECT_EQ(p->follower, key);
    EXPECT_TRUE(Asked("key_collect"));

    for (int32_t x = 3; x <= 4; ++x) {
        ASSERT_TRUE(PlayerStep(p, Key::Right));
        EXPECT_EQ(p->pos, Pos(x, 1));
        EXPECT_EQ(key->pos, Pos(x - 1, 1)) << "one cell behind";
        EXPECT_EQ(map().occupied.GetOr(key->pos, nullptr), key);
        EXPECT_EQ(lock->state, Lock::State::UP);
    }
    ASSERT_TRUE(PlayerStep(p, Key::Right));
    EXPECT_EQ(key->pos, Pos(4, 1));
    EXPECT_EQ(lock->state, Lock::State::DOWN);
    EXPECT_FALSE(key->active);
    EXPECT_EQ(p->follower, nullptr);
    EXPECT_TRUE(Asked("keyUsed"));
    EXPECT_FALSE(Asked("key_drop")) << "a used key makes no drop sound";
}

// A bump leaves the key waiting; a swap with a friend drops it where it stands; a second
// follower taken drops the first.
TEST_F(FollowerTest, TheKeyWaitsForABumpAndIsDroppedWhenTheLeaderSwapsWithAnotherBody) {
    Board({"#####", "#...#", "#...#", "#####"});
    Player* p = MakePlayer(Pos(1, 1), Tile::RIGHT);
    Follower* key = Make("KeyItem", Pos(2, 1));
    ASSERT_TRUE(PlayerStep(p, Key::Right));  // P (2,1), key (1,1)
    ASSERT_TRUE(PlayerStep(p, Key::Up));     // a wall: a bump
    EXPECT_EQ(p->state, State::NOPE);
    EXPECT_EQ(key->pos, Pos(1, 1));
    EXPECT_EQ(key->leader, p);

    Actor* fighter = map().Make<Actor>("Fighter", 2, 2, true);
    fighter->team = Tile::Team::PLAYER;
    fighter->prop |= Prop::SWAPPABLE;
    ASSERT_TRUE(PlayerStep(p, Key::Down));
    EXPECT_EQ(p->pos, Pos(2, 2));
    EXPECT_EQ(key->pos, Pos(1, 1)) << "set down where it stood";
    EXPECT_EQ(key->leader, nullptr);
    EXPECT_EQ(p->follower, nullptr);
    EXPECT_TRUE(Asked("key_drop"));

    // Taking a shield while carrying the key again sets the key down.
    ASSERT_TRUE(PlayerStep(p, Key::Left));  // walk to (1,2)
    ASSERT_TRUE(PlayerStep(p, Key::Up));    // swap with the key: P (1,1), key (1,2)
    ASSERT_EQ(p->follower, key);
    Follower* shield = Make("Shield", Pos(2, 1));
    ASSERT_TRUE(PlayerStep(p, Key::Right));
    EXPECT_EQ(p->follower, shield);
    EXPECT_EQ(key->leader, nullptr);
    EXPECT_EQ(key->pos, Pos(1, 2));
    EXPECT_TRUE(Asked("shield-pickup"));
}

// After a teleport the leader's next step starts far from the follower: the follower does not
// jump toward it (here into the wall between) but stays behind, no longer following.
TEST_F(FollowerTest, AFollowerLeftBehindByATeleportStopsFollowing) {
    Board({"#######", "#..#..#", "#######"});
    Player* p = MakePlayer(Pos(2, 1), Tile::LEFT);
    Follower* key = Make("KeyItem", Pos(1, 1));
    ASSERT_TRUE(PlayerStep(p, Key::Left));  // P (1,1), key (2,1)
    ASSERT_EQ(key->leader, p);
    p->Teleport(Pos(5, 1));  // what a pad does as the player enters it
    ASSERT_TRUE(PlayerStep(p, Key::Left));
    EXPECT_EQ(p->pos, Pos(4, 1));
    EXPECT_EQ(key->pos, Pos(2, 1)) << "not into the wall at (3,1)";
    EXPECT_EQ(key->leader, nullptr);
    EXPECT_EQ(p->follower, nullptr);
    EXPECT_EQ(map().occupied.GetOr(Pos(3, 1), nullptr), nullptr);
}

// Fire burns wood (a flame's flare, a blast); only fatal hits harm metal; each kind plays its
// own last animation and sound, and a follower that is hit leaves its leader silently.
TEST_F(FollowerTest, HitsUseUpBurnOrSpareEachKind) {
    struct Case {
        const char* id;
        bool fire;
        bool fatal;
        bool survives;
        const char* anim;   // the last animation's sprite name prefix, or null for none
        const char* sound;  // or null for none
        int32_t leaves;
    } cases[] = {
        {"KeyItem", true, false, true, nullptr, nullptr, 0},
        {"KeyItem", false, true, false, "keyUnlock", "keyUsed", 0},
        {"KeyItemWood", false, false, true, nullptr, nullptr, 0},
        {"KeyItemWood", true, false, false, "keyBurn", "mokujin-burn", 0},
        {"KeyItemWood", false, true, false, "keyUnlock", "keyUsed", 2},
        {"Shield", true, false, true, nullptr, nullptr, 0},
        {"Shield", false, true, false, nullptr, nullptr, 0},
        {"ShieldWood", true, false, false, "shieldBurn", "mokujin-burn", 0},
        {"ShieldWood", false, true, false, nullptr, nullptr, 0},
    };
    lib.leaves = {Art("leaf")};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.id) + (c.fire ? " fire" : "") + (c.fatal ? " fatal" : ""));
        Board({"....."});
        Player* p = MakePlayer(Pos(0, 0), Tile::RIGHT);
        Follower* f = Make(c.id, Pos(1, 0));
        ASSERT_TRUE(PlayerStep(p, Key::Right));
        ASSERT_EQ(p->follower, f);
        // A flame flaring on the follower's cell, or a plain blow.
        Tile* source = map().Make<Tile>(c.fire ? "Flame" : "Skeleton", 3, 0, "entity");
        if (c.fire) source->prop |= Prop::FIRE;
        SoundManager::ResetClassState();
        const char* names[] = {"keyUnlock", "keyBurn", "shieldBurn"};
        std::vector<int32_t> before;
        for (const char* name : names) before.push_back(CountSprites(name));
        f->Hit(source, c.fatal);
        EXPECT_EQ(f->active, c.survives);
        EXPECT_EQ(p->follower == f, c.survives);
        EXPECT_FALSE(Asked("key_drop") || Asked("shield-drop") || Asked("wood-shield-drop"));
        EXPECT_EQ(SoundNames(), c.sound ? std::vector<std::string>{c.sound} : std::vector<std::string>{});
        for (size_t i = 0; i < std::size(names); ++i)
            EXPECT_EQ(CountSprites(names[i]) - before[i], c.anim && std::string(c.anim) == names[i] ? 1 : 0)
                << names[i];
        int32_t leaves = 0;
        for (const auto& g : gc->gfxs)
            if (dynamic_cast<LeafDebrisGfx*>(g.get())) ++leaves;
        EXPECT_EQ(leaves, c.leaves);
        gc->gfxs.clear();
    }
}

// A shield trailing the player walls off the cell behind it: the skull chasing the player
// cannot step in and does not attack it.
TEST_F(FollowerTest, AShieldBehindThePlayerBlocksAnEnemy) {
    Board({"#######", "#.....#", "#######"});
    Player* p = MakePlayer(Pos(2, 1), Tile::RIGHT);
    Follower* shield = Make("Shield", Pos(3, 1));
    ASSERT_TRUE(PlayerStep(p, Key::Right));  // P (3,1), shield (2,1)
    Monster* skull = Entity<Monster>("Skeleton", Pos(1, 1));
    EnemyTurn({skull});
    EXPECT_EQ(skull->pos, Pos(1, 1));
    EXPECT_TRUE(shield->active);
    EXPECT_TRUE(p->active);
}

}  // namespace
}  // namespace tc
