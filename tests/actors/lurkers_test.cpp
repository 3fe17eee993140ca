// Mimics, wooden dummies, puddlers, shroomers, spawners and splitters: their turns played through
// the headless harness on small fixture levels, and the rules a level cannot easily set up on
// boards built in code.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <functional>
#include <string>
#include <vector>

#include "../support/board_fixture.h"
#include "../support/scenario.h"
#include "../support/turn_snapshot.h"
#include "actors/mimic.h"
#include "actors/mokujin.h"
#include "actors/player.h"
#include "actors/puddler.h"
#include "actors/spawner.h"
#include "actors/splitter.h"
#include "audio/sound_manager.h"
#include "board/catalogue.h"
#include "board/map.h"
#include "engine/game_controller.h"
#include "engine/wiring.h"
#include "furniture/chest.h"
#include "gfx/anim.h"
#include "platform/log.h"

namespace tc {
namespace {

using Prop = Tile::Prop;
using State = Actor::State;
using testsupport::Cells;
using testsupport::Has;
using testsupport::SortCells;
using Names = std::vector<std::string>;

// --- scenario runs ---

// The board after each enemy half-turn.
struct Turn : testsupport::TurnBase {
    // Live enemies as "id@(x,y)".
    Names enemies;
    // Live entity tiles that are no actor (mushrooms, coins) as "id@(x,y)".
    Names items;
    // Cells held in `occupied`, as "id@(x,y)".
    Names occupied;
};

Turn Snapshot(const GameController& gc) {
    Turn t;
    testsupport::TakeTurnBase(gc, t);
    const Map& m = *gc.map;
    t.enemies = testsupport::LiveEnemies(m, false);
    for (const Tile* tile : m.allTiles)
        if (tile->active && tile->layerKey == "entity" && !dynamic_cast<const Actor*>(tile) && tile->id != "Checkpoint")
            t.items.push_back(testsupport::Label(*tile));
    std::sort(t.items.begin(), t.items.end());
    for (const auto& [p, occ] : m.occupied)
        if (occ) t.occupied.push_back(occ->id + "@" + p.ToString());
    std::sort(t.occupied.begin(), t.occupied.end());
    return t;
}

struct Played {
    testsupport::Scenario scenario;
    std::vector<Turn> turns;  // one per turn whose enemy half ended
    std::vector<SoundManager::Request> sounds;  // every request of the run
};

Played Play(const std::string& level, const std::string& moves) {
    Played run;
    run.scenario = testsupport::PlayTurns(
        level, moves, testsupport::TurnEnd::kEnemyHalf,
        [&](const GameController& gc) { run.turns.push_back(Snapshot(gc)); },
        [&](GameController&, long long) { run.sounds = SoundManager::requests; });
    return run;
}

std::vector<float> VolumesOf(const std::vector<SoundManager::Request>& sounds, const std::string& name) {
    std::vector<float> out;
    for (const auto& s : sounds)
        if (s.name == name) out.push_back(s.volume);
    return out;
}

TEST(LurkerScenario, AMimicWakesAtTwoCellsAndMovesOnlyOnTheNextTurn) {
    const Played r = Play("lurker_mimic", "RRL");
    ASSERT_EQ(r.scenario.result.status, 0) << r.scenario.result.error;
    ASSERT_EQ(r.turns.size(), 3u);
    // Three cells away: a closed chest that threatens nothing.
    EXPECT_EQ(r.turns[0].enemies, Names{"Mimic@(5,1)"});
    EXPECT_TRUE(r.turns[0].danger.empty());
    // Two cells away: it opens where it stands and threatens its neighbours at once.
    EXPECT_EQ(r.turns[1].enemies, Names{"Mimic@(5,1)"});
    EXPECT_EQ(r.turns[1].danger, (Cells{Pos(5, 0), Pos(4, 1), Pos(6, 1), Pos(5, 2)}));
    EXPECT_EQ(VolumesOf(r.sounds, "check_mimic"), std::vector<float>{1.5f});
    // Then it chases.
    EXPECT_EQ(r.turns[2].enemies, Names{"Mimic@(4,1)"});
    EXPECT_TRUE(r.turns[2].playerActive);
}

TEST(LurkerScenario, AWoodenDummyIsKnockedOutForExactlyFourEnemyTurns) {
    // Right: it walks up beside the player. Right again: the sword knocks it out. The player then
    // paces beside it.
    const Played r = Play("lurker_mokujin", "RRDUDL");
    ASSERT_EQ(r.scenario.result.status, 0) << r.scenario.result.error;
    ASSERT_EQ(r.turns.size(), 6u);
    EXPECT_EQ(r.turns[0].enemies, Names{"Mokujin@(3,1)"});
    for (size_t i = 1; i <= 4; ++i) {
        EXPECT_EQ(r.turns[i].enemies, Names{"Mokujin@(3,1)"}) << "turn " << i;
        EXPECT_TRUE(r.turns[i].playerActive) << "turn " << i;
    }
    // Knocked out it threatens nothing; in its fourth turn out it wakes and threatens again.
    for (size_t i = 1; i <= 3; ++i) EXPECT_TRUE(r.turns[i].danger.empty()) << "turn " << i;
    EXPECT_EQ(r.turns[4].danger, (Cells{Pos(3, 0), Pos(2, 1), Pos(4, 1), Pos(3, 2)}));
    // The fifth turn it walks again.
    ASSERT_EQ(r.turns[5].enemies.size(), 1u);
    EXPECT_NE(r.turns[5].enemies[0], "Mokujin@(3,1)");
    EXPECT_TRUE(r.turns[5].playerActive);
    EXPECT_EQ(VolumesOf(r.sounds, "check_mimic"), std::vector<float>{1.5f}) << "its wake";
}

TEST(LurkerScenario, AHitPuddlerDivesIsWalkedOverAndResurfacesOnlyOntoAFreeCell) {
    // Right hits it; right walks over it; down, up (back onto it as it would come up), left.
    const Played r = Play("lurker_puddler", "RRDULD");
    ASSERT_EQ(r.scenario.result.status, 0) << r.scenario.result.error;
    ASSERT_EQ(r.turns.size(), 6u);
    for (size_t i = 0; i <= 3; ++i) {
        EXPECT_FALSE(Has(r.turns[i].occupied, "Puddler@(3,1)")) << "under water, turn " << i;
        EXPECT_TRUE(Has(r.turns[i].enemies, "Puddler@(3,1)")) << "turn " << i;
        EXPECT_TRUE(r.turns[i].danger.empty()) << "turn " << i;
    }
    EXPECT_EQ(r.turns[1].player, Pos(3, 1));
    EXPECT_EQ(r.turns[3].player, Pos(3, 1)) << "standing on it as it would come up";
    EXPECT_TRUE(r.turns[3].playerActive);
    // The player steps off: it comes up and holds its cell again.
    EXPECT_TRUE(Has(r.turns[4].occupied, "Puddler@(3,1)"));
    EXPECT_FALSE(r.turns[4].danger.empty());
    // Its nearest ways are dry floor; it takes the puddle instead.
    EXPECT_EQ(r.turns[5].enemies, Names{"Puddler@(4,1)"});
    EXPECT_TRUE(r.turns[5].playerActive);
}

TEST(LurkerScenario, APuddlerOnALonePuddleStaysPutButHitsThePlayerBesideIt) {
    const Played r = Play("lurker_puddler_dry", "RR");
    ASSERT_EQ(r.scenario.result.status, 0) << r.scenario.result.error;
    ASSERT_EQ(r.turns.size(), 2u);
    EXPECT_EQ(r.turns[0].enemies, Names{"Puddler@(4,1)"});
    EXPECT_FALSE(r.turns[1].playerActive);
    EXPECT_EQ(r.turns[1].enemies, Names{"Puddler@(4,1)"});
}

TEST(LurkerScenario, AShroomerLeavesAMushroomOnEveryCellItWalksOff) {
    const Played r = Play("lurker_shroomer", "UDU");
    ASSERT_EQ(r.scenario.result.status, 0) << r.scenario.result.error;
    ASSERT_EQ(r.turns.size(), 3u);
    EXPECT_EQ(r.turns[2].enemies, Names{"Shroomer@(4,1)"});
    EXPECT_EQ(r.turns[2].items, (Names{"ShroomSpawn@(5,1)", "ShroomSpawn@(6,1)", "ShroomSpawn@(7,1)"}));
    // Each mushroom blocks its cell.
    for (const char* cell : {"(5,1)", "(6,1)", "(7,1)"})
        EXPECT_TRUE(Has(r.turns[2].occupied, std::string("ShroomSpawn@") + cell)) << cell;
}

TEST(LurkerScenario, ASpawnersMonsterComesOnTheFourthTurnOnTheFreeCellNearestThePlayer) {
    // The crate holds the nearest neighbour; the player paces between (1,1) and (1,2).
    const Played r = Play("lurker_spawner", "DUDU");
    ASSERT_EQ(r.scenario.result.status, 0) << r.scenario.result.error;
    ASSERT_EQ(r.turns.size(), 4u);
    for (size_t i = 0; i < 3; ++i) EXPECT_EQ(r.turns[i].enemies, Names{"Spawner@(4,2)"}) << "turn " << i;
    EXPECT_EQ(r.turns[3].player, Pos(1, 1));
    EXPECT_TRUE(Has(r.turns[3].enemies, "Skeleton@(4,1)"));
    EXPECT_EQ(r.turns[3].enemies.size(), 2u);
}

TEST(LurkerScenario, AHitSplitterBecomesSlimesOnItsFreeSidesOnly) {
    // Right: beside it while it waits. Right again: the sword splits it. Its free sides are
    // right and below; above is a wall, left the player.
    const Played r = Play("lurker_splitter", "RRL");
    ASSERT_EQ(r.scenario.result.status, 0) << r.scenario.result.error;
    ASSERT_EQ(r.turns.size(), 3u);
    EXPECT_EQ(r.turns[0].enemies, Names{"Splitter@(3,1)"});
    Names slimes = r.turns[1].enemies;
    std::sort(slimes.begin(), slimes.end());
    EXPECT_EQ(slimes, (Names{"Slime@(3,2)", "Slime@(4,1)"}));
    // New slimes sit out the turn they appear in.
    EXPECT_TRUE(r.turns[1].playerActive);
    EXPECT_EQ(r.turns[1].player, Pos(2, 1));
}

// --- boards built in code ---

class LurkerTest : public testsupport::BoardFixture {
  protected:
    float VolumeOf(std::string_view name) const {
        for (const auto& req : SoundManager::requests)
            if (req.name == name) return req.volume;
        return -1;
    }
    int32_t LogCount(std::string_view piece) const { return int32_t(platform::Log::Count(piece)); }
    // The live entity-layer tile on p, or null.
    Tile* EntityAt(Pos p) {
        for (Tile* t : map().allTiles)
            if (t->active && t->pos == p && t->layerKey != "tile") return t;
        return nullptr;
    }
};

TEST_F(LurkerTest, AWoodenDummyIsKnockedOutByAPlainHitAndKilledByAFatalOneOrFire) {
    struct Case {
        const char* what;
        Prop sourceFlags;
        bool fatal;
        bool survives;
        const char* sound;
    } cases[] = {
        {"the bare sword", Prop::NONE, false, true, ""},
        {"the hammer", Prop::NONE, true, false, "wood-smash"},
        {"a blast", Prop::BOMB | Prop::FIRE, false, false, "mokujin-burn"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SoundManager::requests.clear();
        Board({"...", "..."});
        MakePlayer(Pos(0, 0));
        auto* m = Entity<Mokujin>("Mokujin", Pos(1, 1));
        ASSERT_NE(m, nullptr);
        Tile source("Source", 0, 1, std::nullopt);
        source.prop = c.sourceFlags;
        m->Hit(&source, c.fatal);
        EXPECT_EQ(m->active, c.survives);
        if (c.survives) {
            EXPECT_EQ(m->asleep, Mokujin::SLEEP);
            EXPECT_TRUE(m->HasProp(Prop::PUSH)) << "an inert block while out";
            EXPECT_EQ(map().occupied.GetOr(Pos(1, 1), nullptr), m);
        } else {
            EXPECT_EQ(VolumeOf(c.sound), 1.f);
            EXPECT_EQ(map().occupied.GetOr(Pos(1, 1), nullptr), nullptr);
        }
    }
}

TEST_F(LurkerTest, AMimicLeavesACoinOrWhatAChestWouldDrop) {
    struct Case {
        float chance;
        bool weapon;
    } cases[] = {{0.f, false}, {1.f, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.chance);
        Board({"..."});
        MakePlayer(Pos(0, 0));
        auto* mimic = Entity<Mimic>("Mimic", Pos(2, 0));
        ASSERT_NE(mimic, nullptr);
        Chest::weaponDrop = c.chance;
        mimic->Hit(gc->player, false);
        EXPECT_FALSE(mimic->active);
        EXPECT_EQ(Chest::weaponDrop, 0.f);
        const Tile* left = EntityAt(Pos(2, 0));
        ASSERT_NE(left, nullptr);
        if (c.weapon) {
            EXPECT_NE(left->id, "Coin");
            EXPECT_TRUE(std::any_of(Chest::MERCH.begin(), Chest::MERCH.end(),
                                    [&](std::string_view m) { return Chest::DropName(m) == left->id; }))
                << left->id;
        } else {
            EXPECT_EQ(left->id, "Coin");
        }
    }
}

TEST_F(LurkerTest, ASplitterNeverSplitsOntoTheSideTheBlowCameFromNorIntoWalls) {
    // The wall up-left of it; a blow from the right two cells off (a spear) keeps the free cell
    // on the left clear; a flame under it has no side, and its slimes act at once.
    struct Case {
        const char* what;
        bool flame;
        Cells slimes;
        State state;
    } cases[] = {
        {"a spear from the right", false, {Pos(1, 0), Pos(0, 1), Pos(1, 2)}, State::SPAWN},
        {"a flame", true, {Pos(1, 0), Pos(0, 1), Pos(2, 1), Pos(1, 2)}, State::IDLE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Board({"#..", "...", "..."});
        MakePlayer(Pos(2, 2));
        auto* s = Entity<Splitter>("Splitter2", Pos(1, 1));
        ASSERT_NE(s, nullptr);
        Tile spear("Source", 3, 1, std::nullopt);
        spear.dir = Tile::LEFT;
        Tile* source = c.flame ? Entity("Flame", Pos(1, 1)) : &spear;
        ASSERT_NE(source, nullptr);
        s->Hit(source, false);
        EXPECT_FALSE(s->active);
        Cells slimes;
        for (const Actor* a : map().enemyActors)
            if (a->active && a->id == "Slime") {
                slimes.push_back(a->pos);
                EXPECT_EQ(a->idN, 2) << "in the splitter's phase";
                EXPECT_EQ(a->state, c.state);
            }
        SortCells(slimes);
        EXPECT_EQ(slimes, c.slimes);
    }
}

TEST_F(LurkerTest, ASpawnerWithADelayBelowOneSpawnsEveryTurn) {
    Board({"....", "...."});
    MakePlayer(Pos(0, 0));
    auto* s = Entity<Spawner>("Spawner", Pos(3, 0));
    ASSERT_NE(s, nullptr);
    s->SetSpawned("Skeleton");
    s->SetDelay(0);
    EXPECT_EQ(s->delay, 1);
    EXPECT_EQ(s->askedDelay, 0);
    EnemyTurn({s});
    const Tile* first = map().occupied.GetOr(Pos(2, 0), nullptr);
    ASSERT_NE(first, nullptr) << "on its first turn";
    EXPECT_EQ(first->id, "Skeleton");
    EnemyTurn({s});
    const Tile* second = map().occupied.GetOr(Pos(3, 1), nullptr);
    ASSERT_NE(second, nullptr) << "the next free cell nearest the player";
    EXPECT_EQ(second->id, "Skeleton");
}

TEST_F(LurkerTest, ASpawnerWhoseKindHasNoIconLogsOnceAndStillSpawns) {
    Board({"....."});
    MakePlayer(Pos(0, 0));
    auto* s = Entity<Spawner>("Spawner", Pos(3, 0));
    ASSERT_NE(s, nullptr);
    s->SetSpawned("SkeletonGold");
    for (int i = 0; i < 8; ++i) EnemyTurn({s});
    EXPECT_EQ(LogCount("spawner has no icon for: SkeletonGold"), 1);
    EXPECT_EQ(LogCount("anim scene not found"), 0);
    const Tile* made = map().occupied.GetOr(Pos(2, 0), nullptr);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->id, "SkeletonGold");
}

TEST_F(LurkerTest, ABoxedInSpawnerMakesNothingAndKeepsItsCount) {
    Board({"#.#", "...", "#.#"});
    MakePlayer(Pos(1, 0));
    auto* s = Entity<Spawner>("Spawner", Pos(1, 1));
    ASSERT_NE(s, nullptr);
    s->SetSpawned("Skeleton");
    for (Pos p : {Pos(0, 1), Pos(2, 1), Pos(1, 2)}) Entity("Crate", p);
    for (int i = 0; i < 4; ++i) EnemyTurn({s});
    EXPECT_EQ(s->count, Spawner::DEFAULT_DELAY);
    for (const Actor* a : map().enemyActors) EXPECT_NE(a->id, "Skeleton");
}

TEST_F(LurkerTest, ADyingSpawnerLeavesAnothersClaimOnItsCell) {
    Board({"..."});
    MakePlayer(Pos(0, 0));
    auto* s = Entity<Spawner>("Spawner", Pos(2, 0));
    ASSERT_NE(s, nullptr);
    s->SetSpawned("Skeleton");
    Tile lander("Hopper", 2, 0, std::nullopt);
    map().reserved[Pos(2, 0)] = &lander;
    s->Hit(gc->player, false);
    EXPECT_FALSE(s->active);
    EXPECT_EQ(map().reserved.GetOr(Pos(2, 0), nullptr), &lander);
    EXPECT_EQ(EntityAt(Pos(2, 0)), nullptr) << "a dying spawner releases nothing";
}

TEST_F(LurkerTest, APuddlerRanksEveryNeighbourEvenWhenTheFirstIsAsFarAsTheFieldGoes) {
    // A cell at the field's largest distance (as the cell of a player killed earlier in the same
    // enemy turn reads) met first in the rotation: it is ranked, not written before the list.
    Board({".....", ".....", "....."});
    MakePlayer(Pos(0, 0));
    auto* p = Entity<Puddler>("Puddler", Pos(2, 1));
    ASSERT_NE(p, nullptr);
    p->turnCount = 0;  // UP, RIGHT, DOWN, LEFT
    p->dir = Tile::DOWN;
    map().walkDist[Pos(2, 0)] = INT32_MAX;
    map().walkDist[Pos(3, 1)] = 5;
    map().walkDist[Pos(2, 2)] = 3;
    map().walkDist[Pos(1, 1)] = 7;
    p->Chase();
    EXPECT_EQ(p->backup, (std::vector<Tile::Dir>{Tile::DOWN, Tile::RIGHT, Tile::LEFT, Tile::UP}));
    EXPECT_EQ(p->backupValues, (std::vector<int32_t>{3, 5, 7, INT32_MAX}));
    EXPECT_EQ(p->dir, Tile::DOWN);
}

TEST_F(LurkerTest, APuddlerLaysPuddlesOnlyOnFreeWalkableFloor) {
    Board({"#######", "#.....#", "#.....#", "#.....#", "#.....#", "#######"});
    MakePlayer(Pos(1, 1));
    auto* p = Entity<Puddler>("Puddler", Pos(3, 2));
    ASSERT_NE(p, nullptr);
    p->RoomInit({});
    int32_t puddles = 0;
    for (const auto& [cell, t] : map().tiles) {
        if (!t || !t->HasProp(Prop::PUDDLE)) continue;
        ++puddles;
        EXPECT_TRUE(t->HasProp(Prop::WALKABLE)) << cell.ToString();
        EXPECT_NE(cell, Pos(1, 1)) << "under the player";
    }
    EXPECT_TRUE(map().TileAt(Pos(3, 2))->HasProp(Prop::PUDDLE));
    // Its own floor and 8 to 15 more.
    EXPECT_GE(puddles, 9);
    EXPECT_LE(puddles, 16);
}

// The soak found this one: the player died on the cell a puddler looks at first, which gives that
// cell the farthest walk distance there is, and the ranking of the puddler's moves wrote past the
// end of its empty list (memory trodden on, a crash frames later).
TEST_F(LurkerTest, APuddlerBesideTheDeadPlayerRanksThePlayersCellLast) {
    Board({"...", "...", "..."});
    Player* pl = MakePlayer(Pos(1, 0));
    auto* p = Entity<Puddler>("Puddler", Pos(1, 1));
    ASSERT_NE(p, nullptr);
    map().walkDist[Pos(2, 1)] = 20;
    map().walkDist[Pos(1, 2)] = 40;
    map().walkDist[Pos(0, 1)] = 30;
    pl->Hit(nullptr, true);
    ASSERT_FALSE(pl->active);
    // Facing away from the player's cell, which comes first in the order of the four ways.
    p->dir = Tile::LEFT;
    p->turnCount = 0;
    p->Chase();
    EXPECT_EQ(p->dir, Tile::RIGHT);
    EXPECT_EQ(p->backup, (std::vector<Tile::Dir>{Tile::RIGHT, Tile::LEFT, Tile::DOWN, Tile::UP}));
    EXPECT_EQ(p->backupValues.size(), p->backup.size());
}

}  // namespace
}  // namespace tc
