// Ghosts, turrets, fireballs and flames: their turns played through the headless harness on small
// fixture levels, and a few of their rules on boards built in code.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "../support/board_fixture.h"
#include "../support/scenario.h"
#include "../support/turn_snapshot.h"
#include "actors/crate.h"
#include "actors/fireball.h"
#include "actors/flame.h"
#include "actors/ghost.h"
#include "actors/turret.h"
#include "board/catalogue.h"
#include "board/map.h"
#include "engine/game_controller.h"
#include "engine/wiring.h"
#include "gfx/anim.h"

namespace tc {
namespace {

using testsupport::Cells;
using testsupport::Has;
using Strings = std::vector<std::string>;

// The board after each enemy half-turn.
struct Turn : testsupport::TurnBase {
    // Live actors of both sides as "id@(x,y)", and the enemies with their scene, sorted.
    Strings actors;
    Strings enemies;
    Cells reserved;
    // The ghost's body and peeking look, by their opacity; -1 without a ghost.
    float ghostBody = -1;
    float ghostHide = -1;
};

Turn Snapshot(const GameController& gc) {
    Turn t;
    testsupport::TakeTurnBase(gc, t);
    const Map& m = *gc.map;
    t.actors = testsupport::LiveActors(m);
    t.enemies = testsupport::LiveEnemies(m, true);
    for (const Actor* a : m.enemyActors) {
        const auto* g = dynamic_cast<const Ghost*>(a);
        if (!a->active || !g) continue;
        t.ghostBody = g->spriteRender ? g->spriteRender->color.a : -1;
        t.ghostHide = g->hideRender ? g->hideRender->color.a : -1;
    }
    t.reserved = testsupport::CellsOf(m.reserved);
    std::sort(t.actors.begin(), t.actors.end());
    std::sort(t.enemies.begin(), t.enemies.end());
    return t;
}

struct Played {
    testsupport::Scenario scenario;
    std::vector<Turn> turns;  // one per finished enemy half-turn
    bool playerAliveAtEnd = true;
};

Played Play(const std::string& level, const std::string& moves) {
    Played run;
    run.scenario = testsupport::PlayTurns(
        level, moves, testsupport::TurnEnd::kIdle, [&](const GameController& gc) { run.turns.push_back(Snapshot(gc)); },
        [&](GameController& gc, long long) {
            if (!gc.map) return;
            if (const Player* p = gc.PlayerActor()) run.playerAliveAtEnd = p->active;
        });
    return run;
}

size_t CountOf(const Strings& v, const std::string& prefix) {
    return size_t(std::count_if(v.begin(), v.end(), [&](const std::string& s) { return s.rfind(prefix, 0) == 0; }));
}

// --- scenario runs ---

TEST(GhostScenario, AGhostDriftsIntoAWallBesideThePlayerAndDiesToAnAttackOnItsReservation) {
    const Played r = Play("ghost_wall", "RR");
    ASSERT_EQ(r.scenario.result.status, 0) << r.scenario.result.error;
    ASSERT_EQ(r.turns.size(), 2u);
    // Through the wall's cell toward the player: the cell stays a wall, the ghost holds it in
    // `reserved` only, and it has faded into its peeking look.
    EXPECT_EQ(r.turns[0].player, Pos(2, 1));
    EXPECT_EQ(r.turns[0].enemies, (Strings{"Ghost@(3,1):idle"}));
    EXPECT_EQ(r.turns[0].reserved, (Cells{Pos(3, 1)}));
    EXPECT_FLOAT_EQ(r.turns[0].ghostBody, 0);
    EXPECT_FLOAT_EQ(r.turns[0].ghostHide, 1);
    EXPECT_TRUE(r.turns[0].playerActive);
    // The player's press into the wall is an attack on the ghost standing there.
    EXPECT_TRUE(r.turns[1].playerActive);
    EXPECT_EQ(r.turns[1].player, Pos(2, 1));
    EXPECT_TRUE(r.turns[1].enemies.empty());
    EXPECT_TRUE(r.turns[1].reserved.empty());
}

TEST(TurretScenario, ItFiresOnItsFirstTurnThenEveryDelayTurnsAndTheBallBurstsOnTheFarWall) {
    // The player paces the row below, out of the line of fire. The path gives a delay of 3.
    const Played r = Play("turret_line", "LRLRLR");
    ASSERT_EQ(r.scenario.result.status, 0) << r.scenario.result.error;
    ASSERT_EQ(r.turns.size(), 6u);
    const std::vector<Strings> balls = {
        {"FireBall@(2,1)"}, {"FireBall@(3,1)"}, {"FireBall@(4,1)"},
        {"FireBall@(5,1)", "FireBall@(2,1)"}, {"FireBall@(6,1)", "FireBall@(3,1)"},
        {"FireBall@(4,1)"},  // the first burst on the wall at (7,1)
    };
    for (size_t i = 0; i < balls.size(); ++i) {
        EXPECT_EQ(CountOf(r.turns[i].actors, "FireBall@"), balls[i].size()) << "turn " << i + 1;
        for (const std::string& b : balls[i]) EXPECT_TRUE(Has(r.turns[i].actors, b)) << "turn " << i + 1 << " " << b;
        EXPECT_TRUE(r.turns[i].playerActive);
    }
    // The ball marks the cell ahead of it; the turret the cell in front of it the turn before
    // it fires, when it shows its ready look.
    EXPECT_EQ(r.turns[0].danger, (Cells{Pos(3, 1)}));
    EXPECT_EQ(r.turns[2].danger, (Cells{Pos(2, 1), Pos(5, 1)}));
    EXPECT_TRUE(Has(r.turns[2].enemies, "Turret@(1,1):rightReady"));
    EXPECT_TRUE(Has(r.turns[3].enemies, "Turret@(1,1):right"));
}

TEST(TurretScenario, APlayerAheadOfTheBallIsInDangerOnBothCellsAndAHeadOnStepKills) {
    // Up into the line just ahead of where the ball arrives, then left into the ball.
    const Played r = Play("turret_line", "UL");
    ASSERT_EQ(r.scenario.result.status, 0) << r.scenario.result.error;
    ASSERT_GE(r.turns.size(), 1u);
    EXPECT_TRUE(r.turns[0].playerActive);
    EXPECT_EQ(r.turns[0].player, Pos(3, 1));
    EXPECT_TRUE(Has(r.turns[0].actors, "FireBall@(2,1)"));
    EXPECT_EQ(r.turns[0].danger, (Cells{Pos(2, 1), Pos(3, 1)}));
    EXPECT_FALSE(r.playerAliveAtEnd);
    EXPECT_EQ(r.scenario.last().player, Pos(2, 1)) << "the player stepped into the ball's cell";
    EXPECT_EQ(CountOf(r.scenario.last().actors, "FireBall@"), 0u) << "the ball burst with it";
}

TEST(FireBallScenario, AFireballBurnsAWoodenCrateItFliesIntoAndBurstsOnAStoneOne) {
    const Played r = Play("fireball_crates", "LL");
    ASSERT_EQ(r.scenario.result.status, 0) << r.scenario.result.error;
    ASSERT_EQ(r.turns.size(), 2u);
    EXPECT_EQ(r.turns[0].actors,
              (Strings{"Crate@(3,3)", "CrateWood@(3,1)", "FireBall@(2,1)", "FireBall@(2,3)"}));
    // The wooden crate is of the fireball's own side: the ball flies into its cell and both go
    // at the end of the turn. The stone crate stops the ball before it moves.
    EXPECT_EQ(r.turns[1].actors, (Strings{"Crate@(3,3)"}));
}

TEST(FlameScenario, AFlareBurnsThePlayerStandingInItButAFlameAlreadyFlaringIsSafe) {
    // The first flame starts flared, the second at 0; the player walks over both.
    const Played r = Play("flame_row", "RR");
    ASSERT_EQ(r.scenario.result.status, 0) << r.scenario.result.error;
    ASSERT_GE(r.turns.size(), 1u);
    EXPECT_TRUE(r.turns[0].playerActive);
    EXPECT_EQ(r.turns[0].player, Pos(2, 1));
    EXPECT_EQ(r.turns[0].enemies, (Strings{"Flame@(2,1):0", "Flame@(3,1):1"}));
    // The one about to flare marks its cell.
    EXPECT_EQ(r.turns[0].danger, (Cells{Pos(3, 1)}));
    EXPECT_FALSE(r.playerAliveAtEnd);
    EXPECT_EQ(r.scenario.last().player, Pos(3, 1));
}

// --- rules on boards built in code ---

class HazardTest : public testsupport::BoardFixture {};

TEST_F(HazardTest, ATurretFiresEveryTurnOnADelayBelowOneAndNotAtAllWithoutAFacing) {
    struct Case {
        const char* name;
        int32_t delay;
        size_t shotsIn3Turns;
    };
    for (const Case c : {Case{"Turret2", 0, 3}, Case{"Turret2", -2, 3}, Case{"Turret5", 1, 0}, Case{"Turret12", 1, 0}}) {
        Board({"#######", "#.....#", "#.....#", "#######"});
        MakePlayer(Pos(5, 2));
        auto* turret = Entity<Turret>(c.name, Pos(1, 1));
        ASSERT_NE(turret, nullptr) << c.name;
        turret->SetDelay(c.delay);
        EXPECT_GE(turret->delay, 1) << c.name;
        size_t shots = 0;
        for (int i = 0; i < 3; ++i) {
            const size_t before = map().enemyActors.size();
            turret->BeginTurn();
            shots += map().enemyActors.size() - before;
            map().dangerMap.clear();
            turret->SetDanger();
            if (turret->dir == Tile::NONE) {
                EXPECT_TRUE(map().dangerMap.empty()) << c.name;
            }
        }
        EXPECT_EQ(shots, c.shotsIn3Turns) << c.name << " delay " << c.delay;
    }
}

TEST_F(HazardTest, AGhostDriftsOverAPitButWaitsWhileThePlayerIsHidden) {
    struct Case {
        int32_t stealthed;
        Pos after;
    };
    for (const Case c : {Case{0, Pos(3, 1)}, Case{1, Pos(4, 1)}, Case{2, Pos(4, 1)}}) {
        // A pit at (3,1) between the ghost and the player.
        Board({"######", "#.. .#", "######"});
        Player* player = MakePlayer(Pos(1, 1));
        player->stealthed = c.stealthed;
        auto* ghost = Entity<Ghost>("Ghost", Pos(4, 1));
        ASSERT_NE(ghost, nullptr);
        ghost->BeginTurn();
        EXPECT_EQ(ghost->pos, c.after) << "stealthed " << c.stealthed;
        EXPECT_EQ(map().reserved.GetOr(c.after, nullptr), ghost);
        EXPECT_EQ(map().reserved.size(), 1u);
    }
}

TEST_F(HazardTest, AFlameBurnsItsOwnSideOnlyAtTheEndOfTheEnemiesHalfWhileItFlares) {
    Board({"#####", "#...#", "#####"});
    MakePlayer(Pos(3, 1));
    auto* flame = Entity<Flame>("Flame3", Pos(1, 1));
    ASSERT_NE(flame, nullptr);
    ASSERT_EQ(flame->phase, Flame::FLARE);
    Tile* skull = Entity("Skeleton", Pos(1, 1));
    ASSERT_NE(skull, nullptr);

    gc->state = Controller::State::PLAYER_TURN;
    flame->CheckCovered();
    EXPECT_TRUE(skull->active) << "the player's half burns no enemy";
    gc->state = Controller::State::ENEMY_TURN;
    flame->CheckCovered();
    EXPECT_FALSE(skull->active);
}

}  // namespace
}  // namespace tc
