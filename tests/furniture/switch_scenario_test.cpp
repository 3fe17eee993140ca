// Switches, doors and teleport pads played through the headless harness on small fixture levels:
// who presses what, groups, kill switches, pads that move only the player, and look-at holds.
#include <gtest/gtest.h>

#include <unordered_map>
#include <string>
#include <vector>

#include "../support/scenario.h"
#include "board/switch.h"
#include "engine/game_controller.h"
#include "engine/wiring.h"
#include "furniture/door.h"
#include "furniture/telepad.h"
#include "gfx/camera_control.h"

namespace tc {
namespace {

using testsupport::Options;
using testsupport::RunScenario;
using testsupport::Scenario;
using testsupport::ScenarioOptions;
using State = GameController::State;

// The player of these boards steps back over its start, which would restart the level at the
// start's checkpoint: the checkpoint is a plain tile here, the switches are what is watched.
struct PlainCheckpoints {
    WiringGuard wiring;
    PlainCheckpoints() { SetClassFactory("Checkpoint", nullptr); }
};

// Whether each door of the board stands open (lowered), by cell, at the end of every turn.
struct DoorLog {
    std::vector<std::unordered_map<Pos, bool>> turns;  // [0] after the new game, [n] after turn n
    std::vector<std::vector<std::string>> actors;

    void Attach(ScenarioOptions& o) {
        o.afterStep = [this](GameController& gc, long long) {
            if (!gc.map || gc.state != State::IDLE) return;
            // The last idle step of each turn counts; a turn that starts at once keeps the
            // entry of the turn before it.
            const size_t turn = size_t(gc.turnCount);
            if (turns.size() <= turn) {
                turns.resize(turn + 1, turns.empty() ? std::unordered_map<Pos, bool>{} : turns.back());
                actors.resize(turn + 1, actors.empty() ? std::vector<std::string>{} : actors.back());
            }
            std::unordered_map<Pos, bool> open;
            for (Tile* t : gc.map->allTiles) {
                if (auto* d = dynamic_cast<Door*>(t)) open[d->pos] = !d->raised;
            }
            turns[turn] = open;
            std::vector<std::string> a;
            for (const Actor* e : gc.map->enemyActors)
                if (e->active) a.push_back(e->id + "@" + e->pos.ToString());
            actors[turn] = a;
        };
    }
};

TEST(SwitchScenario, ASoftSwitchHeldByAMonsterOpensTheDoorUntilItLeaves) {
    PlainCheckpoints plain;
    DoorLog log;
    ScenarioOptions o = Options("switch_soft", "RLR");
    log.Attach(o);
    const Scenario s = RunScenario(o);
    ASSERT_EQ(s.result.status, 0) << s.result.error;
    ASSERT_EQ(log.turns.size(), 4u);
    const Pos door(3, 2);
    EXPECT_FALSE(log.turns[0][door]);
    EXPECT_FALSE(log.turns[1][door]);  // the skull at (5,1)
    EXPECT_EQ(log.actors[2], std::vector<std::string>{"Skeleton@(4,1)"});
    EXPECT_TRUE(log.turns[2][door]) << "the skull on the switch holds the door open";
    EXPECT_EQ(log.actors[3], std::vector<std::string>{"Skeleton@(3,1)"});
    EXPECT_FALSE(log.turns[3][door]) << "the skull left: the door rose again";
}

// A master and two slaves: nothing opens until the last of the three is pressed, whichever of
// them is pressed last.
TEST(SwitchScenario, AGroupPowersItsDoorOnlyWhenAllThreeArePressed) {
    for (const char* level : {"switch_group", "switch_group_last"}) {
        SCOPED_TRACE(level);
        DoorLog log;
        ScenarioOptions o = Options(level, "RRRRR");
        log.Attach(o);
        const Scenario s = RunScenario(o);
        ASSERT_EQ(s.result.status, 0) << s.result.error;
        ASSERT_EQ(log.turns.size(), 6u);
        const Pos door(8, 2);
        for (size_t turn = 0; turn < 5; ++turn) EXPECT_FALSE(log.turns[turn][door]) << "after turn " << turn;
        EXPECT_TRUE(log.turns[5][door]) << "the third switch completes the group";
    }
}

TEST(SwitchScenario, AKillSwitchOpensItsDoorWhenItsMonsterDies) {
    DoorLog log;
    ScenarioOptions o = Options("switch_kill", "RR");
    log.Attach(o);
    const Scenario s = RunScenario(o);
    ASSERT_EQ(s.result.status, 0) << s.result.error;
    ASSERT_EQ(log.turns.size(), 3u);
    const Pos door(5, 2);
    EXPECT_EQ(log.actors[1], std::vector<std::string>{"Skeleton@(3,1)"});
    EXPECT_FALSE(log.turns[1][door]);
    EXPECT_TRUE(log.actors[2].empty()) << "the player's second move hits the skull";
    EXPECT_TRUE(log.turns[2][door]);
}

// A skull walks over a secret, a hard and a soft switch: only the soft one is its to press.
// The player presses a secret switch, and without a sound.
TEST(SwitchScenario, ASecretSwitchIgnoresEverythingButThePlayer) {
    PlainCheckpoints plain;
    DoorLog log;
    ScenarioOptions o = Options("switch_secret", "DUDUDU");
    log.Attach(o);
    const Scenario s = RunScenario(o);
    ASSERT_EQ(s.result.status, 0) << s.result.error;
    const Pos secretDoor(4, 2), hardDoor(5, 2), softDoor(6, 2);
    bool overSoft = false, overHard = false, overSecret = false;
    for (size_t turn = 0; turn < log.turns.size(); ++turn) {
        SCOPED_TRACE(testing::Message() << "after turn " << turn);
        const std::string at = log.actors[turn].empty() ? "" : log.actors[turn][0];
        overSoft = overSoft || at == "Skeleton@(6,1)";
        overHard = overHard || at == "Skeleton@(5,1)";
        overSecret = overSecret || at == "Skeleton@(4,1)";
        EXPECT_EQ(log.turns[turn][softDoor], at == "Skeleton@(6,1)");
        EXPECT_FALSE(log.turns[turn][hardDoor]);
        EXPECT_FALSE(log.turns[turn][secretDoor]);
    }
    EXPECT_TRUE(overSoft && overHard && overSecret) << "the skull crossed all three";

    DoorLog player;
    ScenarioOptions p = Options("switch_secret_player", "R");
    player.Attach(p);
    const Scenario ps = RunScenario(p);
    ASSERT_EQ(ps.result.status, 0) << ps.result.error;
    ASSERT_EQ(player.turns.size(), 2u);
    EXPECT_TRUE(player.turns[1][Pos(2, 2)]);
    EXPECT_FALSE(platform::Log::Contains("switch_press"));
}

// The player is sent to the pad's target, which shows the marker; a skull crossing a pad is not.
TEST(SwitchScenario, ATeleportPadMovesThePlayerAndNotAMonster) {
    PlainCheckpoints plain;
    bool marker = false;
    ScenarioOptions o = Options("telepad", "R");
    o.afterStep = [&](GameController& gc, long long) {
        if (!gc.map) return;
        for (Tile* t : gc.map->allTiles)
            if (auto* pad = dynamic_cast<TelePad*>(t)) marker = marker || pad->targetRender != nullptr;
    };
    const Scenario s = RunScenario(o);
    ASSERT_EQ(s.result.status, 0) << s.result.error;
    EXPECT_EQ(s.last().player, Pos(5, 3));
    EXPECT_TRUE(marker);

    DoorLog log;
    ScenarioOptions k = Options("telepad_skull", "DUDU");
    log.Attach(k);
    const Scenario ks = RunScenario(k);
    ASSERT_EQ(ks.result.status, 0) << ks.result.error;
    bool onPad = false;
    for (const auto& a : log.actors) {
        if (a.empty()) continue;  // before the first turn ended
        onPad = onPad || a[0] == "Skeleton@(3,1)";
        EXPECT_NE(a[0], "Skeleton@(5,2)") << "a monster is never sent on";
    }
    EXPECT_TRUE(onPad);
}

// A look-at switch shows its door before it opens; a restart shows it again; once the door has
// been shown twice, the third press opens it at once.
TEST(SwitchScenario, ALookAtSwitchHoldsTheTurnUntilItsDoorWasShownTwice) {
    std::vector<int> lookFrames(1, 0);
    ScenarioOptions o = Options("switch_look", "RRR", 600);
    o.afterStep = [&](GameController& gc, long long) {
        if (gc.camControl && gc.camControl->LookingAt()) ++lookFrames.back();
        const Player* p = gc.PlayerActor();
        if (p && gc.state == State::IDLE && p->pos == Pos(2, 1) && lookFrames.size() < 3) {
            lookFrames.push_back(0);
            gc.Reset(false);
        }
    };
    const Scenario s = RunScenario(o);
    ASSERT_EQ(s.result.status, 0) << s.result.error;
    ASSERT_EQ(lookFrames.size(), 3u);
    EXPECT_GT(lookFrames[0], 30) << "the first press pans to the door and back";
    EXPECT_GT(lookFrames[1], 30) << "after a restart the door is shown a second time";
    EXPECT_EQ(lookFrames[2], 0) << "shown twice: the third press acts at once";
    EXPECT_EQ(s.last().player, Pos(2, 1));
}

}  // namespace
}  // namespace tc
