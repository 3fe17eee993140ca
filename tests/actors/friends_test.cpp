// Friends, push statues, crabs and crates played through the headless harness on small fixture
// levels: rescues and deaths, fighters repeating the player's step, statues shoving and
// crushing, crabs pacing their patrol, crates pushed one at a time over a soft switch.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "../support/scenario.h"
#include "../support/turn_snapshot.h"
#include "actors/crate.h"
#include "board/catalogue.h"
#include "board/map.h"
#include "engine/game_controller.h"
#include "furniture/door.h"

namespace tc {
namespace {

using Prop = Tile::Prop;
using testsupport::Cells;
using testsupport::Has;

// The board after each turn that reached the enemies.
struct Turn : testsupport::TurnBase {
    // Live actors of both sides as "id@(x,y)", and with their scene for the enemies.
    std::vector<std::string> actors;
    std::vector<std::string> enemies;
    // Every live tile that is no actor, as "id@(x,y)" (keys, coins and the rest the board holds).
    std::vector<std::string> items;
    bool doorOpen = false;
};

Turn Snapshot(const GameController& gc) {
    Turn t;
    testsupport::TakeTurnBase(gc, t);
    const Map& m = *gc.map;
    t.actors = testsupport::LiveActors(m);
    t.enemies = testsupport::LiveEnemies(m, true);
    for (const Tile* tile : m.allTiles) {
        if (!tile->active || tile->layerKey != "entity") continue;
        if (tile->id == "KeyItem" || tile->id == "Coin") t.items.push_back(testsupport::Label(*tile));
        if (const auto* d = dynamic_cast<const Door*>(tile)) t.doorOpen = !d->raised;
    }
    return t;
}

struct Played {
    testsupport::Scenario scenario;
    std::vector<Turn> turns;  // one per turn whose enemy half ended
};

Played Play(const std::string& level, const std::string& moves) {
    Played run;
    run.scenario = testsupport::PlayTurns(level, moves, testsupport::TurnEnd::kEnemyHalf,
                                          [&](const GameController& gc) { run.turns.push_back(Snapshot(gc)); });
    return run;
}

TEST(FriendScenario, ARescueLeavesItsKeyOrACoinAndAnEnemysKillLeavesNothing) {
    // Right rescues the villager with a key, left the one without; meanwhile the skull walks up
    // to the walled-in villager and kills it.
    const Played r = Play("friend_rescue", "RL");
    ASSERT_EQ(r.scenario.result.status, 0) << r.scenario.result.error;
    ASSERT_EQ(r.turns.size(), 2u);
    EXPECT_EQ(r.turns[0].player, Pos(2, 1)) << "a rescue is a bump";
    EXPECT_FALSE(Has(r.turns[0].actors, "VillagerKey@(3,1)"));
    EXPECT_EQ(r.turns[0].items, (std::vector<std::string>{"KeyItem@(3,1)"}));
    EXPECT_TRUE(Has(r.turns[0].actors, "Villager@(1,3)"));
    EXPECT_TRUE(Has(r.turns[0].actors, "Skeleton@(2,3)"));

    EXPECT_FALSE(Has(r.turns[1].actors, "Villager@(1,1)"));
    EXPECT_FALSE(Has(r.turns[1].actors, "Villager@(1,3)"));
    std::vector<std::string> items = r.turns[1].items;
    std::sort(items.begin(), items.end());
    EXPECT_EQ(items, (std::vector<std::string>{"Coin@(1,1)", "KeyItem@(3,1)"}));
}

TEST(FriendScenario, AFighterRepeatsThePlayersStepAndHitsTheSlimeBeforeItActs) {
    const Played r = Play("friend_fighter", "RR");
    ASSERT_EQ(r.scenario.result.status, 0) << r.scenario.result.error;
    ASSERT_EQ(r.turns.size(), 2u);
    EXPECT_TRUE(Has(r.turns[0].actors, "Fighter@(2,2)"));
    EXPECT_TRUE(Has(r.turns[0].actors, "Slime@(3,2)"));
    // The slime would act this turn; the fighter, in the player's half, kills it first.
    EXPECT_TRUE(Has(r.turns[1].actors, "Fighter@(2,2)"));
    EXPECT_FALSE(Has(r.turns[1].actors, "Slime@(3,2)"));
    EXPECT_TRUE(r.turns[1].playerActive);
    EXPECT_EQ(r.turns[1].player, Pos(3, 1));
}

TEST(FriendScenario, TwoFightersInARowBumpAndNeverSwap) {
    const Played r = Play("friend_fighters", "R");
    ASSERT_EQ(r.scenario.result.status, 0) << r.scenario.result.error;
    ASSERT_EQ(r.turns.size(), 1u);
    EXPECT_EQ(r.turns[0].player, Pos(2, 1));
    EXPECT_EQ(r.turns[0].actors, (std::vector<std::string>{"Fighter@(1,2)", "Fighter@(2,2)"}));
}

TEST(StatueScenario, TheStatueShovesThePlayerItStepsBesideAndThreatensOnlyTheSharedCells) {
    // Left, beside the statue: it steps right against the player's facing and shoves it back.
    const Played r = Play("statue_push", "LD");
    ASSERT_EQ(r.scenario.result.status, 0) << r.scenario.result.error;
    ASSERT_EQ(r.turns.size(), 2u);
    EXPECT_TRUE(r.turns[0].playerActive);
    EXPECT_EQ(r.turns[0].player, Pos(3, 1));
    EXPECT_EQ(r.turns[0].enemies, (std::vector<std::string>{"PlayerPush@(2,1):right"}));
    // Facing down, its way up is a wall: it stays, and threatens the two cells beside both.
    EXPECT_EQ(r.turns[1].player, Pos(3, 2));
    EXPECT_EQ(r.turns[1].enemies, (std::vector<std::string>{"PlayerPush@(2,1):up"}));
    EXPECT_EQ(r.turns[1].danger, (Cells{Pos(3, 1), Pos(2, 2)}));
}

TEST(StatueScenario, TheStatueCrushesThePlayerAgainstAWall) {
    // The pad drops the player, facing right, between a wall and the statue.
    const Played r = Play("statue_crush", "R");
    ASSERT_EQ(r.scenario.result.status, 0) << r.scenario.result.error;
    ASSERT_EQ(r.turns.size(), 1u);
    EXPECT_FALSE(r.turns[0].playerActive);
    EXPECT_EQ(r.turns[0].enemies, (std::vector<std::string>{"PlayerPush@(3,3):left"}));
}

TEST(WalkerScenario, ACrabTurnsOnTheEndsOfItsPatrolAndNeverStepsBeyond) {
    const Played r = Play("walker_patrol", "RLRLR");
    ASSERT_EQ(r.scenario.result.status, 0) << r.scenario.result.error;
    ASSERT_EQ(r.turns.size(), 5u);
    const std::vector<std::string> crab = {"Walker@(4,1):right", "Walker@(5,1):right", "Walker@(4,1):left",
                                           "Walker@(3,1):left", "Walker@(4,1):right"};
    for (size_t i = 0; i < crab.size(); ++i) EXPECT_EQ(r.turns[i].enemies, std::vector<std::string>{crab[i]}) << i;
    // On an end it threatens the cell it will turn back into, not the one beyond.
    EXPECT_EQ(r.turns[1].danger, (Cells{Pos(4, 1)}));
    EXPECT_EQ(r.turns[3].danger, (Cells{Pos(4, 1)}));
    EXPECT_EQ(r.turns[0].danger, (Cells{Pos(5, 1)}));
}

TEST(WalkerScenario, ACrabBoxedInBySkullsTurnsEveryTurnInPlace) {
    const Played r = Play("walker_boxed", "RLR");
    ASSERT_EQ(r.scenario.result.status, 0) << r.scenario.result.error;
    ASSERT_EQ(r.turns.size(), 3u);
    const char* scenes[] = {"left", "right", "left"};
    for (size_t i = 0; i < 3; ++i)
        EXPECT_TRUE(Has(r.turns[i].enemies, std::string("Walker@(3,3):") + scenes[i])) << i;
}

TEST(CrateScenario, ACrateIsPushedAloneAndHoldsASoftSwitchDown) {
    const Played r = Play("crate_push", "RDRRLRRR");
    ASSERT_EQ(r.scenario.result.status, 0) << r.scenario.result.error;
    // The first press would push two crates: a bump, no enemy half, no turn.
    ASSERT_EQ(r.turns.size(), 7u);
    EXPECT_EQ(r.turns[0].player, Pos(1, 2));
    EXPECT_TRUE(Has(r.turns[0].actors, "Crate@(2,1)"));
    EXPECT_TRUE(Has(r.turns[0].actors, "Crate@(3,1)"));
    EXPECT_TRUE(Has(r.turns[1].actors, "Crate@(3,2)"));
    EXPECT_FALSE(r.turns[1].doorOpen);
    EXPECT_TRUE(Has(r.turns[2].actors, "Crate@(4,2)"));
    EXPECT_TRUE(r.turns[2].doorOpen) << "the crate on the switch";
    EXPECT_TRUE(r.turns[3].doorOpen) << "still held a turn later";
    EXPECT_TRUE(r.turns[4].doorOpen);
    // Pushed off, the player steps on the switch behind it; once both are off, it is up.
    EXPECT_TRUE(Has(r.turns[5].actors, "Crate@(5,2)"));
    EXPECT_TRUE(Has(r.turns[6].actors, "Crate@(6,2)"));
    EXPECT_FALSE(r.turns[6].doorOpen);
}

}  // namespace
}  // namespace tc
