// Pigs, bulls and hoppers: their rules on boards built in code, and their turns played through
// the headless harness on small fixture levels.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "../support/board_fixture.h"
#include "../support/scenario.h"
#include "../support/turn_snapshot.h"
#include "actors/hopper.h"
#include "actors/turner.h"
#include "actors/turner_charge.h"
#include "board/map.h"
#include "engine/game_controller.h"
#include "engine/wiring.h"
#include "gfx/anim.h"
#include "gfx/gfx.h"

namespace tc {
namespace {

using State = Actor::State;
using Prop = Tile::Prop;
using testsupport::Cells;
using testsupport::CellsOf;

// --- scenario runs ---

// The board after each enemy half-turn.
struct Turn : testsupport::TurnBase {
    // Live enemies as "id@(x,y):scene".
    std::vector<std::string> enemies;
    Cells reserved;
    Cells air;
    // Sprites of the board named "bullPuff...".
    int32_t puffs = 0;
};

int32_t CountNamed(const platform::Node* n, std::string_view prefix) {
    if (!n) return 0;
    int32_t c = 0;
    for (const auto& child : n->children()) {
        if (!child->destroyed() && child->activeSelf() && child->name().rfind(prefix, 0) == 0) ++c;
        c += CountNamed(child.get(), prefix);
    }
    return c;
}

Turn Snapshot(const GameController& gc) {
    Turn t;
    testsupport::TakeTurnBase(gc, t);
    const Map& m = *gc.map;
    t.enemies = testsupport::LiveEnemies(m, true);
    t.reserved = CellsOf(m.reserved);
    t.air = CellsOf(m.airOccupied);
    t.puffs = CountNamed(gc.anchor, "bullPuff");
    return t;
}

// Plays moves on a fixture level; one record per finished enemy half-turn, and one more when
// the run stops in a death pause.
struct Played {
    testsupport::Scenario scenario;
    std::vector<Turn> turns;
    std::vector<std::string> cellClashes;  // steps where two live bodies stood on one cell
};

Played Play(const std::string& level, const std::string& moves, const testsupport::StepHook& afterStep = {}) {
    Played run;
    run.scenario = testsupport::PlayTurns(
        level, moves, testsupport::TurnEnd::kIdle, [&](const GameController& gc) { run.turns.push_back(Snapshot(gc)); },
        [&](GameController& gc, long long n) {
            if (!gc.map) return;
            Cells bodies;
            for (const auto* list : {&gc.map->enemyActors, &gc.map->playerActors})
                for (const Actor* a : *list)
                    if (a->active && a->solid && !gc.map->airOccupied.contains(a->pos)) bodies.push_back(a->pos);
            if (testsupport::AnyCellTwice(bodies)) run.cellClashes.push_back("step " + std::to_string(n));
            if (afterStep) afterStep(gc, n);
        });
    return run;
}

int32_t DebrisCount(const GameController& gc) {
    int32_t n = 0;
    for (const auto& g : gc.gfxs)
        if (dynamic_cast<const DebrisGfx*>(g.get())) ++n;
    return n;
}

TEST(MarchingScenario, APigTurnsAQuarterAtATimeBeforeItMoves) {
    // The pig faces right, away from the player: its way is left, a reversal, so it turns up
    // first (an even turn), then left, and only then walks.
    const Played r = Play("marching_turner", "LRLR");
    ASSERT_EQ(r.scenario.result.status, 0) << r.scenario.result.error;
    ASSERT_EQ(r.turns.size(), 4u);
    EXPECT_EQ(r.turns[0].enemies, (std::vector<std::string>{"Turner@(7,1):up"}));
    EXPECT_EQ(r.turns[1].enemies, (std::vector<std::string>{"Turner@(7,1):left"}));
    EXPECT_EQ(r.turns[2].enemies, (std::vector<std::string>{"Turner@(6,1):left"}));
    EXPECT_EQ(r.turns[3].enemies, (std::vector<std::string>{"Turner@(5,1):left"}));
    // It threatens only the cell it faces.
    EXPECT_EQ(r.turns[0].danger, (Cells{Pos(7, 0)}));
    EXPECT_EQ(r.turns[1].danger, (Cells{Pos(6, 1)}));
    EXPECT_EQ(r.turns[3].danger, (Cells{Pos(4, 1)}));
}

TEST(MarchingScenario, AnArmouredPigLosesALayerPerHitBeforeItDies) {
    // The player strikes the pig's back three times while it turns round to face it.
    const Played r = Play("marching_tough", "RRR");
    ASSERT_EQ(r.scenario.result.status, 0) << r.scenario.result.error;
    ASSERT_EQ(r.turns.size(), 3u);
    EXPECT_EQ(r.turns[0].enemies, (std::vector<std::string>{"TurnerTougher@(3,1):upTough"}));
    EXPECT_EQ(r.turns[1].enemies, (std::vector<std::string>{"TurnerTougher@(3,1):left"}));
    EXPECT_TRUE(r.turns[2].enemies.empty());
    for (const Turn& t : r.turns) {
        EXPECT_TRUE(t.playerActive);
        EXPECT_EQ(t.player, Pos(2, 1)) << "every hit is a bump";
    }
}

TEST(MarchingScenario, ABullRushesToTheEndOfTheFreeRunAndStopsThere) {
    const Played r = Play("marching_charge", "RLR");
    ASSERT_EQ(r.scenario.result.status, 0) << r.scenario.result.error;
    ASSERT_EQ(r.turns.size(), 3u);
    // Five cells in one turn up to the wall, a puff on each cell crossed.
    EXPECT_EQ(r.turns[0].enemies, (std::vector<std::string>{"TurnerCharge@(1,1):leftCharge"}));
    EXPECT_EQ(r.turns[0].puffs, 5);
    // Its way turns down the side passage: a turn, then the line down to the wall is threatened,
    // the player's cell with it.
    EXPECT_EQ(r.turns[1].enemies, (std::vector<std::string>{"TurnerCharge@(1,1):downCharge"}));
    EXPECT_EQ(r.turns[1].danger, (Cells{Pos(1, 2), Pos(1, 3)}));
    // The player stepped aside: the charge ends against the wall beneath.
    EXPECT_EQ(r.turns[2].enemies, (std::vector<std::string>{"TurnerCharge@(1,3):downCharge"}));
    EXPECT_EQ(r.turns[2].puffs, 2);
    EXPECT_TRUE(r.turns[2].playerActive);
    EXPECT_TRUE(r.cellClashes.empty()) << r.cellClashes.front();
}

TEST(MarchingScenario, AChargeThatKillsThePlayerEndsOnItsCellAndRaisesDustAfterThePause) {
    int32_t puffsInPause = -1;
    int32_t puffsAfter = 0;
    Pos bullInPause;
    const Played r = Play("marching_charge_kill", "L", [&](GameController& gc, long long) {
        if (gc.state == GameController::State::DEATH_PAUSE && puffsInPause < 0) {
            puffsInPause = CountNamed(gc.anchor, "bullPuff");
            for (const Actor* a : gc.map->enemyActors) bullInPause = a->pos;
        }
        puffsAfter = std::max(puffsAfter, CountNamed(gc.anchor, "bullPuff"));
    });
    ASSERT_EQ(r.scenario.result.status, 0) << r.scenario.result.error;
    EXPECT_EQ(puffsInPause, 0);
    EXPECT_EQ(bullInPause, Pos(1, 1)) << "where the player stood";
    EXPECT_EQ(puffsAfter, 7);
    ASSERT_FALSE(r.turns.empty());
    EXPECT_FALSE(r.turns[0].playerActive);
}

TEST(MarchingScenario, AHopperReservesItsLandingCellAndKillsWhatIsThere) {
    const Played r = Play("marching_hopper", "DUDU");
    ASSERT_EQ(r.scenario.result.status, 0) << r.scenario.result.error;
    ASSERT_EQ(r.turns.size(), 4u);
    // Take-off: over (4,1), landing on (3,1), which it holds and threatens.
    EXPECT_EQ(r.turns[0].enemies, (std::vector<std::string>{"Hopper@(4,1):leftJump"}));
    EXPECT_EQ(r.turns[0].reserved, (Cells{Pos(3, 1)}));
    EXPECT_EQ(r.turns[0].air, (Cells{Pos(4, 1)}));
    EXPECT_EQ(r.turns[0].danger, (Cells{Pos(3, 1)}));
    // Down, and the hold given up.
    EXPECT_EQ(r.turns[1].enemies, (std::vector<std::string>{"Hopper@(3,1):leftLand"}));
    EXPECT_TRUE(r.turns[1].reserved.empty());
    EXPECT_TRUE(r.turns[1].air.empty());
    // It jumps for the empty nook entrance (1,1); the player steps into it and is landed on.
    EXPECT_EQ(r.turns[2].reserved, (Cells{Pos(1, 1)}));
    EXPECT_EQ(r.turns[2].danger, (Cells{Pos(1, 1)}));
    EXPECT_TRUE(r.turns[2].playerActive);
    EXPECT_FALSE(r.turns[3].playerActive);
    EXPECT_EQ(r.turns[3].enemies, (std::vector<std::string>{"Hopper@(1,1):leftLand"}));
}

TEST(MarchingScenario, AHopperComingDownWhereTheFloorHasGoneFallsAway) {
    int32_t debris = 0;
    const Played r = Play("marching_hopper", "DU", [&](GameController& gc, long long) {
        // The floor of the landing cell gives way while the hopper is in the air.
        if (Tile* f = gc.map->TileAt(Pos(3, 1)); f && gc.map->reserved.contains(Pos(3, 1)))
            gc.map->RemoveTile(f, false);
        debris = std::max(debris, DebrisCount(gc));
    });
    ASSERT_EQ(r.scenario.result.status, 0) << r.scenario.result.error;
    ASSERT_EQ(r.turns.size(), 2u);
    EXPECT_EQ(r.turns[0].enemies.size(), 1u);
    EXPECT_TRUE(r.turns[1].enemies.empty());
    EXPECT_TRUE(r.turns[1].reserved.empty());
    EXPECT_TRUE(r.turns[1].air.empty());
    EXPECT_EQ(debris, 1) << "the falling body, and no hit debris";
}

TEST(MarchingScenario, TwoMonstersRacingForOneCellNeverShareIt) {
    // The hopper jumps out of its pocket for (3,1) as the skull walks toward that same cell;
    // the skull gives way and the hopper lands safely.
    const Played r = Play("marching_race", "DUDU");
    ASSERT_EQ(r.scenario.result.status, 0) << r.scenario.result.error;
    ASSERT_GE(r.turns.size(), 2u);
    EXPECT_EQ(r.turns[0].enemies, (std::vector<std::string>{"Skeleton@(4,1):idle", "Hopper@(3,2):upJump"}));
    EXPECT_EQ(r.turns[0].reserved, (Cells{Pos(3, 1)}));
    EXPECT_EQ(r.turns[1].enemies, (std::vector<std::string>{"Hopper@(3,1):upLand", "Skeleton@(5,1):idle"}));
    EXPECT_TRUE(r.cellClashes.empty()) << r.cellClashes.front();
}

// --- rules on boards built in code ---

class MarchingTest : public testsupport::BoardFixture {
  protected:
    void SetUp() override {
        BoardFixture::SetUp();
        lib.pigDebris = {Art("pigDebris")};
        lib.pigSetDebris = {Art("pigSetDebris")};
        lib.pigToughDebris = {Art("pigToughDebris")};
        lib.pigTougherDebris = {Art("pigTougherDebris")};
        lib.batDebris = {Art("batDebris")};
    }

};

TEST_F(MarchingTest, TheCatalogueRowsMakeEachPigWithItsArmourLookAndFlags) {
    struct Case {
        const char* name;
        int32_t armour;
        const char* suffix;
        Prop flags;
        const char* spawned;
        const char* idString;
    } cases[] = {
        {"Turner3", 0, "", Prop::NONE, "", "Turner3"},
        {"TurnerTough1", 1, "Tough", Prop::NONE, "", "TurnerTough1"},
        {"TurnerTougher2", 2, "Tougher", Prop::NONE, "", "TurnerTougher2"},
        {"TurnerGold4", 0, "Gold", Prop::GOLD | Prop::PUSH | Prop::FIRE_PROOF, "Coin", "TurnerGold4"},
        {"TurnerPush3", 0, "Push", Prop::PUSH | Prop::FIRE_PROOF, "", "TurnerPush3"},
        {"TurnerCharge3", 0, "Charge", Prop::NONE, "", "TurnerCharge3"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Board({"."});
        auto* t = Entity<Turner>(c.name, Pos(0, 0));
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(t->armour, c.armour);
        EXPECT_EQ(t->suffix, c.suffix);
        EXPECT_EQ(t->prop, Prop::MONSTER | Prop::HEAVY | c.flags);
        EXPECT_EQ(t->spawned, c.spawned);
        EXPECT_EQ(t->IdString(), c.idString);
        EXPECT_EQ(t->facing, t->dir);
        EXPECT_EQ(dynamic_cast<TurnerCharge*>(t) != nullptr, std::string(c.name) == "TurnerCharge3");
        ASSERT_NE(t->anim, nullptr);
        EXPECT_EQ(t->anim->name, std::string(Tile::DIR_TO_STRING[t->facing]) + c.suffix);
        EXPECT_EQ(map().enemyActors, std::vector<Actor*>{t});
    }
}

TEST_F(MarchingTest, APigWhoseWayIsBehindItTurnsToTheSideTheTurnCountPicks) {
    struct Case {
        int32_t turnCount;
        Tile::Dir turnedTo;
        const char* scene;
    } cases[] = {{0, Tile::LEFT, "uptoleft"}, {1, Tile::RIGHT, "uptoright"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.turnCount);
        Board({"...", "...", "..."});
        MakePlayer(Pos(1, 2));
        auto* pig = Entity<Turner>("Turner1", Pos(1, 1));
        ASSERT_NE(pig, nullptr);
        pig->turnCount = c.turnCount;
        FloodForEnemies();
        pig->BeginTurn();
        EXPECT_EQ(pig->state, State::TURN);
        EXPECT_EQ(pig->facing, c.turnedTo);
        EXPECT_EQ(pig->pos, Pos(1, 1));
        EXPECT_EQ(pig->anim->name, c.scene);
    }
}

TEST_F(MarchingTest, HitsPeelArmourOffUntilOneKillsAndAFatalHitKillsAtOnce) {
    Board({"...."});
    MakePlayer(Pos(0, 0));
    auto* pig = Entity<Turner>("TurnerTougher2", Pos(2, 0));
    ASSERT_NE(pig, nullptr);
    pig->Hit(gc->player, false);
    EXPECT_TRUE(pig->active);
    EXPECT_EQ(pig->armour, 1);
    EXPECT_EQ(pig->anim->name, "rightTough");
    EXPECT_EQ(DebrisOf("pigTougherDebris"), 8);
    pig->Hit(gc->player, false);
    EXPECT_EQ(pig->anim->name, "right");
    EXPECT_EQ(DebrisOf("pigToughDebris"), 8);
    EXPECT_EQ(SoundNames(), (std::vector<std::string>{"armour_remove", "armour_remove"}));
    pig->Hit(gc->player, false);
    EXPECT_FALSE(pig->active);
    EXPECT_TRUE(pig->hitKill);
    EXPECT_GT(DebrisOf("pigDebris"), 0);
    EXPECT_TRUE(Asked("kill_pig_1") || Asked("kill_pig_2"));

    auto* fresh = Entity<Turner>("TurnerTougher2", Pos(3, 0));
    ASSERT_NE(fresh, nullptr);
    fresh->Hit(gc->player, true);
    EXPECT_FALSE(fresh->active);
    EXPECT_EQ(map().GetEntity(Pos(3, 0)), nullptr);
}

TEST_F(MarchingTest, APushingPigShovesThePlayerAndCrushesItAgainstAWall) {
    Board({"#..."});
    Player* p = MakePlayer(Pos(2, 0));
    auto* pig = Entity<Turner>("TurnerPush4", Pos(3, 0));
    ASSERT_NE(pig, nullptr);
    EnemyTurn({pig});
    EXPECT_EQ(p->pos, Pos(1, 0));
    EXPECT_EQ(pig->pos, Pos(2, 0));
    EXPECT_TRUE(p->active);
    EnemyTurn({pig});
    EXPECT_FALSE(p->active);
    EXPECT_EQ(pig->pos, Pos(1, 0));
    EXPECT_EQ(map().GetEntity(Pos(1, 0)), pig);
}

TEST_F(MarchingTest, AChargeStopsShortOfItsOwnSideAndSparesIt) {
    Board({"......"});
    MakePlayer(Pos(0, 0));
    auto* skull = Entity<Monster>("SkeletonPush", Pos(1, 0));
    auto* bull = Entity<TurnerCharge>("TurnerCharge4", Pos(5, 0));
    ASSERT_NE(bull, nullptr);
    FloodForEnemies();
    bull->BeginTurn();
    EXPECT_EQ(bull->pos, Pos(2, 0));
    EXPECT_EQ(bull->state, State::WALK);
    EXPECT_TRUE(skull->active);
    EXPECT_EQ(map().GetEntity(Pos(5, 0)), nullptr);
    EXPECT_EQ(map().GetEntity(Pos(2, 0)), bull);
    EXPECT_EQ(CountSprites("bullPuff"), 3);
}

TEST_F(MarchingTest, AHopperTakenAwayInTheAirGivesBackItsCells) {
    Board({"....."});
    MakePlayer(Pos(0, 0));
    auto* bat = Entity<Hopper>("Hopper", Pos(4, 0));
    ASSERT_NE(bat, nullptr);
    FloodForEnemies();
    bat->BeginTurn();
    ASSERT_EQ(bat->state, State::JUMPING);
    EXPECT_EQ(map().GetEntity(Pos(4, 0)), nullptr);
    bat->Kill(true);
    EXPECT_TRUE(CellsOf(map().reserved).empty());
    EXPECT_TRUE(CellsOf(map().airOccupied).empty());
}

// Two hoppers whose best jumps cross over (4,2): the first takes off down the shaft over it, and
// the second, which would jump right over it toward the player, jumps the long way left instead.
// With the first still on the ground the second jumps right.
TEST_F(MarchingTest, AHopperDoesNotJumpOverACellWhereAnotherIsInTheAir) {
    struct Case {
        bool firstJumps;
        Tile::Dir secondDir;
        Pos secondLands;
    } cases[] = {{true, Tile::LEFT, Pos(1, 2)}, {false, Tile::RIGHT, Pos(5, 2)}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.firstJumps ? "the first in the air" : "the first on the ground");
        Board({"#########",
               "####.####",
               "#.......#",
               "####.####",
               "#########"});
        MakePlayer(Pos(6, 2));
        auto* first = Entity<Hopper>("Hopper", Pos(4, 1));
        auto* second = Entity<Hopper>("Hopper", Pos(3, 2));
        ASSERT_NE(first, nullptr);
        ASSERT_NE(second, nullptr);
        FloodForEnemies();
        if (c.firstJumps) {
            first->BeginTurn();
            ASSERT_EQ(first->dir, Tile::DOWN);
            ASSERT_EQ(CellsOf(map().airOccupied), (Cells{Pos(4, 2)}));
        }
        second->BeginTurn();
        ASSERT_EQ(second->state, State::JUMPING);
        EXPECT_EQ(second->dir, c.secondDir);
        EXPECT_EQ(map().airOccupied.GetOr(second->pos, nullptr), second);
        EXPECT_EQ(map().reserved.GetOr(c.secondLands, nullptr), second);
        if (!c.firstJumps) continue;

        // Each holds its own cells through the jump and both come down where they aimed.
        EXPECT_EQ(map().airOccupied.GetOr(Pos(4, 2), nullptr), first);
        EXPECT_EQ(map().reserved.GetOr(Pos(4, 3), nullptr), first);
        PlayPhase({first, second});
        ++gc->actionCount;
        for (Hopper* h : {first, second}) h->BeginTurn();
        PlayPhase({first, second});
        EXPECT_TRUE(first->active);
        EXPECT_TRUE(second->active);
        EXPECT_EQ(map().GetEntity(Pos(4, 3)), first);
        EXPECT_EQ(map().GetEntity(c.secondLands), second);
        EXPECT_TRUE(CellsOf(map().airOccupied).empty());
        EXPECT_TRUE(CellsOf(map().reserved).empty());
    }
}

TEST_F(MarchingTest, AHopperLandingOnItsOwnSideIsCrushedAndTheOtherKeepsItsCell) {
    Board({"......"});
    MakePlayer(Pos(0, 0));
    auto* bat = Entity<Hopper>("Hopper", Pos(4, 0));
    ASSERT_NE(bat, nullptr);
    FloodForEnemies();
    bat->BeginTurn();
    bat->EndTurn();
    ASSERT_EQ(bat->pos, Pos(3, 0));
    // A statue is shoved into the landing cell while the hopper is in the air.
    auto* statue = Entity<Monster>("SkeletonPush", Pos(2, 0));
    ASSERT_NE(statue, nullptr);
    ++gc->actionCount;
    bat->BeginTurn();
    bat->EndTurn();
    EXPECT_FALSE(bat->active);
    EXPECT_TRUE(statue->active);
    EXPECT_EQ(map().GetEntity(Pos(2, 0)), statue);
    EXPECT_EQ(DebrisOf("batDebris"), 8);
    EXPECT_TRUE(Asked("kill_spider"));
}

}  // namespace
}  // namespace tc
