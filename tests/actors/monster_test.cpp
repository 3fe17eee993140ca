/*
 * Runs monsters through enemy turns on small text boards and checks where they end, whom they kill
 * and which sounds, debris and blasts come of it. A test lays out a board from rows of characters,
 * places the player and the monsters, hands the monsters to EnemyTurn and then reads positions,
 * states and the map's registers. Blasts go to a recorder that SetUp puts in place of the real
 * hook. That record, like the sound and effect lists, is shared state, so it has to be emptied
 * before anything in it is counted.
 */
#include "actors/monster.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "../support/board_fixture.h"
#include "gfx/gfx.h"

namespace tc {
namespace {

using Prop = Tile::Prop;
using State = Actor::State;

class MonsterTest : public testsupport::BoardFixture {
  protected:
    void SetUp() override {
        // An override hides the base version from the framework, so the board's own set-up has to
        // be called here by hand.
        BoardFixture::SetUp();
        blasts.clear();
        Actor::seams.explode = [](Pos from, Pos at, Tile::Dir d) { blasts.push_back({from, at, d}); };
    }


    struct Blast {
        Pos from, at;
        Tile::Dir dir;
    };
    // Static, so that the hook in SetUp can reach it without capturing the fixture. It therefore
    // outlives a test, which is why SetUp empties it.
    static inline std::vector<Blast> blasts;
};

TEST_F(MonsterTest, TheCatalogueRowsMakeEachVariantWithItsFlagsAndLooks) {
    struct Case {
        const char* name;
        Monster::Race race;
        Prop flags;
        const char* spawned;
        const char* scene;  // empty: a statue, no animation
    } cases[] = {
        {"Skeleton", Monster::Race::SKULL, Prop::NONE, "", "idle"},
        {"SkeletonGold", Monster::Race::SKULL, Prop::GOLD | Prop::PUSH | Prop::FIRE_PROOF, "Coin", ""},
        {"SkeletonPush", Monster::Race::SKULL, Prop::PUSH | Prop::FIRE_PROOF, "", ""},
        {"SkeletonBomb", Monster::Race::SKULL, Prop::BOMB, "", "idle"},
        {"Slime1", Monster::Race::SLIME, Prop::NONE, "", "attack"},
        {"Slime2", Monster::Race::SLIME, Prop::NONE, "", "idle"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new board for each row lets the two registers below be compared with a list of exactly
        // one monster.
        Board({"."});
        auto* m = Entity<Monster>(c.name, Pos(0, 0));
        ASSERT_NE(m, nullptr);
        EXPECT_EQ(m->race, c.race);
        // The whole mask is compared, so an extra flag fails as surely as a missing one:
        // SkeletonGold must be MONSTER, HEAVY, GOLD, PUSH and FIRE_PROOF and nothing else.
        EXPECT_EQ(m->prop, Prop::MONSTER | Prop::HEAVY | c.flags);
        EXPECT_EQ(m->team, Tile::Team::ENEMY);
        EXPECT_EQ(m->spawned, c.spawned);
        if (*c.scene) {
            ASSERT_NE(m->anim, nullptr);
            EXPECT_EQ(m->anim->name, c.scene);
        } else {
            EXPECT_EQ(m->anim, nullptr);
        }
        EXPECT_EQ(map().GetEntity(Pos(0, 0)), m);
        EXPECT_EQ(map().enemyActors, std::vector<Actor*>{m});
        EXPECT_EQ(map().playerTargets, std::vector<Tile*>{m});
    }
    // A slime without a number draws its phase.
    Board({"."});
    auto* slime = Entity<Monster>("Slime", Pos(0, 0));
    ASSERT_NE(slime, nullptr);
    // Either phase passes, because the plain name does not fix one; the numbered rows above pin
    // the two looks.
    EXPECT_TRUE(slime->idN == 1 || slime->idN == 2);
}

TEST_F(MonsterTest, ASkullBesideThePlayerThatMovesAgainstItKillsIt) {
    Board({"...."});
    Player* p = MakePlayer(Pos(0, 0));
    Monster* skull = Entity<Monster>("Skeleton", Pos(1, 0));
    EnemyTurn({skull});
    EXPECT_FALSE(p->active);
    EXPECT_EQ(skull->pos, Pos(1, 0)) << "it hits from where it stands";
    // From cell 1 the player at cell 0 lies to the left, and the same direction is handed on as
    // the player's deathDir.
    EXPECT_EQ(skull->dir, Tile::LEFT);
    EXPECT_EQ(skull->state, State::IDLE) << "back at rest after the turn";
    EXPECT_EQ(p->deathDir, Tile::LEFT);
    // The slash and its sound wait out the death pause.
    ASSERT_EQ(SoundManager::delayList.size(), 1u);
    EXPECT_EQ(SoundManager::delayList[0].clip, "enemy_attack");
    EXPECT_EQ(SoundManager::delayList[0].delay, 25);
    EXPECT_EQ(CountSprites("enemySlash"), 1);
}

TEST_F(MonsterTest, TheNearerChaserTakesTheCellAndTheFartherPicksAnotherOrBumps) {
    //  P . .
    //  # . a
    //  # # b
    Board({"...", "#..", "##."});
    Player* p = MakePlayer(Pos(0, 0));
    Monster* a = Entity<Monster>("Skeleton", Pos(2, 1));
    Monster* b = Entity<Monster>("Skeleton", Pos(2, 2));
    // The farther monster is listed first: b is 4 steps from the player and a is 3. The result
    // therefore shows that distance decides who goes first, not the order of the list. If b went
    // first, it would find (2, 1) still held by a.
    EnemyTurn({b, a});
    EXPECT_TRUE(p->active);
    // a, nearer, went first and took a cell toward the player; b followed into the cell a left.
    EXPECT_EQ(a->pos, Pos(2, 0));
    EXPECT_EQ(b->pos, Pos(2, 1));
    EXPECT_EQ(map().GetEntity(Pos(2, 0)), a);
    EXPECT_EQ(map().GetEntity(Pos(2, 1)), b);
    EXPECT_EQ(map().GetEntity(Pos(2, 2)), nullptr);

    // Two at the same distance heading for one free cell: the one made first takes it and the
    // other, finding it held, bumps.
    Board({"...", "#.#"});
    p = MakePlayer(Pos(0, 0));
    Monster* older = Entity<Monster>("Skeleton", Pos(2, 0));
    Monster* younger = Entity<Monster>("Skeleton", Pos(1, 1));
    // Both stand 2 steps away and share (1, 0) as the next cell, so distance cannot settle it and
    // the order of making does, again against the order of the list.
    EnemyTurn({younger, older});
    EXPECT_EQ(older->pos, Pos(1, 0));
    EXPECT_EQ(younger->pos, Pos(1, 1));
    // A bump leaves the direction at NONE, which tells it apart from a move that is still pointing
    // somewhere.
    EXPECT_EQ(younger->dir, Tile::NONE);
    EnemyTurn({younger, older});
    EXPECT_FALSE(p->active) << "the one beside the player strikes";
}

// A slime acts on every second turn. From cell 3 it waits, moves to 2, waits, moves to 1, and
// after two more turns the player at cell 0 is dead.
TEST_F(MonsterTest, ASlimeWaitsATurnShowingItsStrikeThenActs) {
    Board({"....."});
    Player* p = MakePlayer(Pos(0, 0));
    Monster* slime = Entity<Monster>("Slime2", Pos(3, 0));
    ASSERT_EQ(slime->anim->name, "idle");
    slime->SetDanger();
    EXPECT_TRUE(map().dangerMap.empty()) << "no threat while it waits";

    EnemyTurn({slime});
    EXPECT_EQ(slime->pos, Pos(3, 0));
    // idN carries the phase: at 1 the slime acts on the coming turn and shows "attack", at 0 it
    // has just acted and must wait a turn.
    EXPECT_EQ(slime->idN, 1);
    EXPECT_EQ(slime->anim->name, "attack");
    slime->SetDanger();
    EXPECT_TRUE(map().dangerMap.GetOr(Pos(2, 0), false)) << "it will act on the coming turn";

    EnemyTurn({slime});
    EXPECT_EQ(slime->pos, Pos(2, 0));
    EXPECT_EQ(slime->idN, 0);
    EXPECT_EQ(slime->anim->name, "idle");
    EnemyTurn({slime});
    EXPECT_EQ(slime->pos, Pos(2, 0)) << "waiting again";
    EnemyTurn({slime});
    EXPECT_EQ(slime->pos, Pos(1, 0));
    EXPECT_TRUE(p->active);
    EnemyTurn({slime});
    EnemyTurn({slime});
    EXPECT_FALSE(p->active);
}

TEST_F(MonsterTest, APushingSkullShovesThePlayerOrCrushesItAgainstAWall) {
    Board({"....", "#..."});
    Player* p = MakePlayer(Pos(1, 0));
    Monster* pusher = Entity<Monster>("SkeletonPush", Pos(2, 0));
    // The player is not in the turn list, so a count that rises by one can come only from the
    // pusher settling the player's move.
    const int32_t playerTurns = p->turnCount;
    EnemyTurn({pusher});
    EXPECT_TRUE(p->active);
    EXPECT_EQ(p->pos, Pos(0, 0));
    EXPECT_EQ(pusher->pos, Pos(1, 0));
    EXPECT_EQ(map().GetEntity(Pos(0, 0)), p);
    EXPECT_EQ(map().GetEntity(Pos(1, 0)), pusher);
    // The pusher plays the player's glide and settles it.
    EXPECT_FLOAT_EQ(p->spriteObj->localPosition.x, p->ToPoint(Tile::NONE).x);
    EXPECT_EQ(p->turnCount, playerTurns + 1);
    EXPECT_TRUE(Asked("push1") || Asked("push2"));

    // With the wall behind it the player is crushed and the pusher takes its cell.
    EnemyTurn({pusher});
    EXPECT_FALSE(p->active);
    // A pusher moves into the cell in the same turn as the kill, whereas a plain skeleton strikes
    // from where it stands.
    EXPECT_EQ(pusher->pos, Pos(0, 0));
    EXPECT_EQ(map().GetEntity(Pos(0, 0)), pusher);
}

TEST_F(MonsterTest, AMonsterWithNowhereToGoBumpsAndAnOiledOneSlidesOn) {
    Board({".#.", "#.#", ".#."});
    MakePlayer(Pos(0, 0));
    Monster* boxed = Entity<Monster>("Skeleton", Pos(1, 1));
    EnemyTurn({boxed});
    EXPECT_EQ(boxed->pos, Pos(1, 1));
    EXPECT_EQ(boxed->dir, Tile::NONE);

    // On oil it keeps its direction though the field says otherwise.
    Board({"..oo."});
    MakePlayer(Pos(0, 0));
    Monster* slider = Entity<Monster>("Skeleton", Pos(2, 0));
    // State and direction are set by hand to stand for an earlier move onto the oil.
    slider->state = State::SLIDING;
    slider->dir = Tile::RIGHT;
    EnemyTurn({slider});
    // One cell per turn: from 2 to 3, away from the player at 0. Cell 3 is oil as well, so the
    // slide goes on.
    EXPECT_EQ(slider->pos, Pos(3, 0));
    EXPECT_EQ(slider->state, State::SLIDING);
    EXPECT_EQ(slider->dir, Tile::RIGHT);
}

TEST_F(MonsterTest, AnyHitKillsWithTheKindsDebrisAndSound) {
    struct Case {
        const char* name;
        const char* debris;  // empty: none
        const char* sound;   // a prefix; empty: none
    } cases[] = {
        {"Skeleton", "skeletonDebris", "kill_skull"},
        {"Slime1", "slimeDebris", "kill_blob_"},
        {"SkeletonGold", "goldDebris", "kill_statue_gold"},
        {"SkeletonPush", "stoneDebris", "kill_statue"},
        {"SkeletonBomb", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Board({"...."});
        Player* p = MakePlayer(Pos(0, 0), Tile::RIGHT);
        auto* m = Entity<Monster>(c.name, Pos(2, 0));
        ASSERT_NE(m, nullptr);
        // Emptied after the spawning and just before the hit, so that the counts below belong to
        // this hit alone.
        gc->gfxs.clear();
        SoundManager::requests.clear();
        blasts.clear();
        m->Hit(p, false);
        EXPECT_FALSE(m->active);
        EXPECT_TRUE(m->hitKill);
        EXPECT_NE(map().GetEntity(Pos(2, 0)), m);
        if (*c.debris) {
            EXPECT_GT(DebrisOf(c.debris), 0);
            // The second count takes in debris of every kind, so equal numbers mean that no other
            // kind was thrown.
            EXPECT_EQ(DebrisOf(c.debris), DebrisOf(""));
        } else {
            EXPECT_EQ(DebrisOf(""), 0);
        }
        std::vector<std::string> sounds;
        // rfind with position 0 looks at the start of the name only, which makes it a prefix test;
        // sounds of other kinds are passed over.
        for (const auto& r : SoundManager::requests)
            if (r.name.rfind("kill_", 0) == 0) sounds.push_back(r.name);
        if (*c.sound) {
            ASSERT_EQ(sounds.size(), 1u);
            EXPECT_EQ(sounds[0].rfind(c.sound, 0), 0u) << sounds[0];
            EXPECT_EQ(SoundManager::requests[0].dist, 2) << "heard at the monster's distance";
        } else {
            EXPECT_TRUE(sounds.empty());
        }
        if (std::string(c.name) == "SkeletonBomb") {
            ASSERT_EQ(blasts.size(), 1u);
            // The blast starts from the hitter's cell, 0, and lands on the bomb's own cell, 2.
            EXPECT_EQ(blasts[0].from, Pos(0, 0));
            EXPECT_EQ(blasts[0].at, Pos(2, 0));
            EXPECT_EQ(blasts[0].dir, Tile::RIGHT);
        } else {
            EXPECT_TRUE(blasts.empty());
        }
        if (std::string(c.name) == "SkeletonGold") {
            // The coin is made during the hit, so it must be the newest tile and stand last in the
            // list.
            Tile* coin = map().allTiles.back();
            EXPECT_EQ(coin->id, "Coin");
            EXPECT_EQ(coin->pos, Pos(2, 0));
        }
    }
}

}  // namespace
}  // namespace tc
