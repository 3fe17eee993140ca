// The turn engine played through the headless harness on small fixture levels: the frames a
// turn takes, the order actors act in, pushes and swaps, deaths and restarts, the held-key guard
// and the danger display, the frame entry's keys, look-at holds and the win countdown.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "../support/scenario.h"
#include "actors/actor.h"
#include "actors/player.h"
#include "board/catalogue.h"
#include "board/map.h"
#include "engine/game_controller.h"
#include "engine/wiring.h"
#include "gfx/camera_control.h"
#include "gfx/gfx.h"
#include "gfx/look_at.h"
#include "platform/log.h"

namespace tc {
namespace {

using testsupport::Options;
using testsupport::RunScenario;
using testsupport::Scenario;
using testsupport::ScenarioOptions;
using State = GameController::State;

// --- test kinds for classes the game does not build yet ---

// A checkpoint: the player stepping on it makes its cell the start and reloads the level.
class TestCheckpoint : public Tile {
  public:
    explicit TestCheckpoint(const KindRequest& r) : Tile(r.name, r.x, r.y, r.layerKey) {}
    void OnMade() override {
        if (map) map->AddStepTrigger(pos, Map::StepTrigger::Of<&TestCheckpoint::Step>(this));
    }
    void Step(Tile* t, bool entering) {
        if (!entering || !gc || t != gc->player) return;
        Map::playerStart = pos;
        Map::camStart = gc->stage.camera.position;
        Map::startDir = t->dir;
        gc->state = GameController::State::CHECKPOINT;
    }
};

// An enemy that stands still and writes every call of its turn to the log.
class Recorder : public Actor {
  public:
    explicit Recorder(const KindRequest& r) : Actor(r.name, r.x, r.y, true) { prop |= Prop::MONSTER; }
    void OnMade() override {
        if (map) map->enemyActors.push_back(this);
    }
    void BeginTurn() override {
        platform::Log::Line("begin " + pos.ToString());
        state = State::IDLE;
    }
    void Main() override { platform::Log::Line("main " + pos.ToString()); }
    void EndTurn() override {}
    void SetDanger() override {}
};

template <typename T>
Tile* Make(const KindRequest& r) {
    return Tile::map ? Tile::map->Make<T>(r) : nullptr;
}

// Stands in for a kind's class while the game has none; a built class is left as it is. The
// test's wiring guard takes the stand-in away again.
void StandIn(std::string_view className, std::string_view id, KindFactory factory) {
    if (!KindBuilt(id)) SetClassFactory(className, factory);
}

std::vector<State> States(const Scenario& s, long long from, long long to) {
    std::vector<State> out;
    for (long long n = from; n <= to; ++n) out.push_back(s.at(n).state);
    return out;
}

std::vector<std::string> LogLinesStartingWith(std::string_view prefix) {
    std::vector<std::string> out;
    for (const std::string& l : platform::Log::Lines())
        if (l.rfind(prefix, 0) == 0) out.push_back(l);
    return out;
}

constexpr Pos kCorridorStart{1, 1};

// --- the frames of a turn ---

TEST(TurnScenario, RefusedMoveReturnsToIdleAfterThreeFramesWithNoEnemyTurn) {
    // Up from the corridor is a wall.
    const Scenario s = RunScenario(Options("corridor", "U"));
    ASSERT_EQ(s.result.status, 0) << s.result.error;
    EXPECT_EQ(States(s, 1, 4), (std::vector<State>{State::PLAYER_TURN, State::PLAYER_TURN, State::PLAYER_TURN,
                                                   State::IDLE}));
    EXPECT_EQ(s.at(1).playerState, Actor::State::NOPE);
    for (const testsupport::Step& st : s.steps) {
        EXPECT_EQ(st.turnCount, 0);
        EXPECT_EQ(st.actionCount, 1);
        EXPECT_EQ(st.player, kCorridorStart);
        EXPECT_EQ(st.actors, (std::vector<std::string>{"Skeleton@(7,1)"})) << "step " << st.step;
    }
    // The frame that returns to idle shows nothing more and is not counted.
    EXPECT_EQ(s.at(4).frameCount, s.at(3).frameCount);
}

TEST(TurnScenario, TurnTakesSevenFramesFromInputToInput) {
    const Scenario s = RunScenario(Options("corridor", "RR"));
    ASSERT_EQ(s.result.status, 0) << s.result.error;
    // Input frame, 3 player frames (the last ends the turn and begins the enemies'), 3 enemy
    // frames (the last ends theirs).
    EXPECT_EQ(States(s, 1, 7), (std::vector<State>{State::PLAYER_TURN, State::PLAYER_TURN, State::PLAYER_TURN,
                                                   State::ENEMY_TURN, State::ENEMY_TURN, State::ENEMY_TURN,
                                                   State::IDLE}));
    // Every move claims its cell at once: the player in the input frame, the skull as its turn
    // begins.
    EXPECT_EQ(s.at(1).player, Pos(2, 1));
    EXPECT_EQ(s.at(3).actors, (std::vector<std::string>{"Skeleton@(7,1)"}));
    EXPECT_EQ(s.at(4).actors, (std::vector<std::string>{"Skeleton@(6,1)"}));
    EXPECT_EQ(s.at(4).turnCount, 1);
    EXPECT_EQ(s.at(3).actionCount, 1);
    EXPECT_EQ(s.at(4).actionCount, 2);
    EXPECT_EQ(s.at(7).actionCount, 3);
    // The moves player lets go on the next waiting frame and presses again on the one after.
    EXPECT_EQ(s.at(8).state, State::IDLE);
    EXPECT_EQ(s.at(9).state, State::PLAYER_TURN);
    EXPECT_EQ(s.last().turnCount, 2);
    EXPECT_EQ(s.last().player, Pos(3, 1));
    EXPECT_EQ(s.result.steps, 15);
}

// Right held from the first frame: the first turn takes 7 frames, the next, with the key held
// past 7 frames, 2-frame phases; then the guard refuses the held key into danger, and a fresh
// press walks the player into it, where the skull kills it.
TEST(TurnScenario, HeldKeyShortensPhasesAndGuardRefusesItIntoDanger) {
    ScenarioOptions o = Options("corridor", "", 40);
    o.script.Press(0, platform::Key::Right);
    o.script.Release(19, platform::Key::Right);
    o.script.Press(21, platform::Key::Right);
    const Scenario s = RunScenario(o);
    ASSERT_EQ(s.result.status, 0) << s.result.error;

    EXPECT_EQ(States(s, 1, 7), (std::vector<State>{State::PLAYER_TURN, State::PLAYER_TURN, State::PLAYER_TURN,
                                                   State::ENEMY_TURN, State::ENEMY_TURN, State::ENEMY_TURN,
                                                   State::IDLE}));
    EXPECT_EQ(States(s, 8, 12), (std::vector<State>{State::PLAYER_TURN, State::PLAYER_TURN, State::ENEMY_TURN,
                                                    State::ENEMY_TURN, State::IDLE}));
    EXPECT_EQ(s.at(12).player, Pos(3, 1));
    EXPECT_EQ(s.at(12).actors, (std::vector<std::string>{"Skeleton@(5,1)"}));

    // (4,1) is threatened: the held key is refused on every frame, and the crosses show at once.
    for (long long n = 13; n <= 21; ++n) {
        EXPECT_EQ(s.at(n).state, State::IDLE) << "step " << n;
        EXPECT_EQ(s.at(n).player, Pos(3, 1)) << "step " << n;
        EXPECT_EQ(s.at(n).turnCount, 2) << "step " << n;
    }
    EXPECT_GT(s.at(13).dangerRight, 0.f);

    // The fresh press is obeyed.
    EXPECT_EQ(s.at(22).state, State::PLAYER_TURN);
    EXPECT_EQ(s.at(22).player, Pos(4, 1));
    EXPECT_FALSE(s.at(25).playerActive);
    EXPECT_EQ(s.at(25).state, State::DEATH_PAUSE);
}

// The speed-up starts only once the key has been held more than 7 frames: a phase whose last
// frame comes with the key held exactly 7 frames still takes 3 frames, one frame later 2. A tap
// of Right starts the first turn; Right is pressed again during it and held, so the second turn
// starts with the key already held a few frames.
TEST(TurnScenario, HeldKeySpeedsUpOnlyAfterSevenFrames) {
    struct Case {
        const char* what;
        long long pressFrame;
        long long lastFrameStep;  // the step whose first loop leaves one frame in a phase
        int32_t heldThen;         // how long the key has been held in that step's first loop
        std::vector<State> states;  // steps 8 to 14: the second turn
    };
    const State P = State::PLAYER_TURN, E = State::ENEMY_TURN, I = State::IDLE;
    for (const Case& c : {
             Case{"player phase, held 7", 2, 10, 7, {P, P, P, E, E, I, I}},
             Case{"enemy phase, held 7", 5, 13, 7, {P, P, P, E, E, E, I}},
             Case{"enemy phase, held 8", 4, 13, 8, {P, P, P, E, E, I, I}},
         }) {
        SCOPED_TRACE(c.what);
        std::vector<int32_t> held;
        ScenarioOptions o = Options("corridor", "", 14);
        o.script.Press(0, platform::Key::Right);
        o.script.Release(1, platform::Key::Right);
        o.script.Press(c.pressFrame, platform::Key::Right);
        o.afterStep = [&](GameController& gc, long long) { held.push_back(gc.PlayerActor()->keyRepeat); };
        const Scenario s = RunScenario(o);
        ASSERT_EQ(s.result.status, 0) << s.result.error;
        ASSERT_EQ(s.at(7).state, State::IDLE);
        ASSERT_EQ(s.at(7).player, Pos(2, 1));
        // Every loop counts one more held frame.
        ASSERT_EQ(held.at(size_t(c.lastFrameStep - 2)), c.heldThen - 1);
        EXPECT_EQ(States(s, 8, 14), c.states);
        EXPECT_EQ(s.at(14).player, Pos(3, 1));
        EXPECT_EQ(s.at(14).actors, (std::vector<std::string>{"Skeleton@(5,1)"}));
    }
}

TEST(TurnScenario, DangerCrossesFadeInAfterFifteenIdleFrames) {
    // After two steps the skull at (5,1) threatens (4,1), the free cell right of the player.
    const Scenario s = RunScenario(Options("corridor", "RR" + std::string(30, '.')));
    ASSERT_EQ(s.result.status, 0) << s.result.error;
    const long long idle = 15;  // the frame the second turn ends
    ASSERT_EQ(s.at(idle).state, State::IDLE);
    ASSERT_EQ(s.at(idle - 1).state, State::ENEMY_TURN);
    ASSERT_EQ(s.at(idle).player, Pos(3, 1));
    for (long long n = idle; n < idle + 15; ++n) EXPECT_EQ(s.at(n).dangerRight, 0.f) << "step " << n;
    EXPECT_NEAR(s.at(idle + 15).dangerRight, 0.1f, 1e-6);
    EXPECT_NEAR(s.at(idle + 24).dangerRight, 1.f, 1e-5);
    EXPECT_NEAR(s.at(idle + 29).dangerRight, 1.f, 1e-5);
}

TEST(TurnScenario, HiddenPlayerLeavesEnemiesNoWayAndNoDanger) {
    std::vector<bool> dangerEmpty;
    std::vector<bool> fieldEmpty;
    ScenarioOptions o = Options("fog", "R");
    o.afterStep = [&](GameController& gc, long long) {
        dangerEmpty.push_back(gc.map->dangerMap.empty());
        fieldEmpty.push_back(gc.map->walkDist.empty());
    };
    const Scenario s = RunScenario(o);
    ASSERT_EQ(s.result.status, 0) << s.result.error;
    ASSERT_EQ(s.last().state, State::IDLE);
    EXPECT_EQ(s.last().player, Pos(2, 1));
    EXPECT_EQ(s.last().actors, (std::vector<std::string>{"Skeleton@(7,1)"}));
    EXPECT_TRUE(fieldEmpty.back());
    EXPECT_TRUE(dangerEmpty.back());
}

// --- the order of actors ---

TEST(TurnScenario, NearerEnemyActsFirstAndAtEqualDistanceTheOlder) {
    WiringGuard wiring;
    SetClassFactory("Monster", &Make<Recorder>);
    const Scenario s = RunScenario(Options("order", "R"));
    ASSERT_EQ(s.result.status, 0) << s.result.error;
    ASSERT_EQ(s.last().player, Pos(2, 2));

    // Made in reading order (4,1), (6,1), (4,2), (4,3); from (2,2) they stand 3, 5, 2 and 3 away.
    const std::vector<std::string> order{"(4,2)", "(4,1)", "(4,3)", "(6,1)"};
    std::vector<std::string> begins, mains;
    for (const std::string& l : LogLinesStartingWith("begin ")) begins.push_back(l.substr(6));
    for (const std::string& l : LogLinesStartingWith("main ")) mains.push_back(l.substr(5));
    EXPECT_EQ(begins, order);
    std::vector<std::string> threeTimes;
    for (int i = 0; i < 3; ++i) threeTimes.insert(threeTimes.end(), order.begin(), order.end());
    EXPECT_EQ(mains, threeTimes);
}

// --- pushes and swaps ---

TEST(TurnScenario, CratePushedAndFriendSwapped) {
    const Scenario s = RunScenario(Options("push_swap", "RDR"));
    ASSERT_EQ(s.result.status, 0) << s.result.error;

    // Right: the crate goes on to (3,1) and the player takes its cell; the fighter below
    // repeats the step.
    const testsupport::Step& pushed = s.at(7);
    EXPECT_EQ(pushed.player, Pos(2, 1));
    EXPECT_NE(std::find(pushed.actors.begin(), pushed.actors.end(), "Crate@(3,1)"), pushed.actors.end());
    EXPECT_NE(std::find(pushed.actors.begin(), pushed.actors.end(), "Fighter@(3,2)"), pushed.actors.end());
    // Down beside the fighter (which bumps the wall), then right: the two change places.
    EXPECT_EQ(s.last().player, Pos(3, 2));
    EXPECT_NE(std::find(s.last().actors.begin(), s.last().actors.end(), "Fighter@(2,2)"), s.last().actors.end());
    EXPECT_EQ(s.last().turnCount, 3);
}

// --- deaths and restarts ---

TEST(TurnScenario, TrappedPlayerDies) {
    const Scenario s = RunScenario(Options("trapped"));
    ASSERT_EQ(s.result.status, 0) << s.result.error;
    EXPECT_EQ(s.result.steps, 1);
    EXPECT_FALSE(s.last().playerActive);
    EXPECT_EQ(s.last().state, State::IDLE);
    EXPECT_NE(s.result.dump.find("\"DEATH\""), std::string::npos);
}

// The player reaches the checkpoint (the level reloads there), walks on into the skull's reach
// and is killed; after the death pause, the enemies' last frames and the death delay the level
// starts again at the checkpoint.
TEST(TurnScenario, KilledPlayerRestartsAtCheckpointAfterPauseAndDelay) {
    WiringGuard wiring;
    StandIn("Checkpoint", "Checkpoint", &Make<TestCheckpoint>);
    const Scenario s = RunScenario(Options("checkpoint", "RRRRRR" + std::string(80, '.')));
    ASSERT_EQ(s.result.status, 0) << s.result.error;

    // The second step ends on the checkpoint: a new game at once, the player on it, the skull
    // back where it started.
    EXPECT_EQ(s.at(11).newGames, 1u);
    EXPECT_EQ(s.at(11).actors, (std::vector<std::string>{"Skeleton@(10,1)"}));
    EXPECT_EQ(s.at(12).newGames, 2u);
    EXPECT_EQ(s.at(12).player, Pos(3, 1));
    EXPECT_EQ(s.at(12).state, State::IDLE);
    EXPECT_EQ(s.at(12).turnCount, 0);
    EXPECT_EQ(s.at(12).actors, (std::vector<std::string>{"Skeleton@(11,1)"}));

    long long death = 0;
    for (const testsupport::Step& st : s.steps) {
        if (!st.playerActive) {
            death = st.step;
            break;
        }
    }
    ASSERT_GT(death, 0);
    EXPECT_EQ(s.at(death).player, Pos(7, 1));
    EXPECT_EQ(s.at(death).state, State::DEATH_PAUSE);
    EXPECT_EQ(s.at(death + 25).state, State::ENEMY_TURN);
    EXPECT_EQ(s.at(death + 28).state, State::IDLE);
    EXPECT_EQ(s.at(death + 72).newGames, 2u);
    EXPECT_FALSE(s.at(death + 72).playerActive);

    const testsupport::Step& restarted = s.at(death + 73);
    EXPECT_EQ(restarted.newGames, 3u);
    EXPECT_TRUE(restarted.playerActive);
    EXPECT_EQ(restarted.player, Pos(3, 1));
    EXPECT_EQ(restarted.actors, (std::vector<std::string>{"Skeleton@(11,1)"}));
    EXPECT_EQ(restarted.state, State::IDLE);
}

// R restarts at the checkpoint reached; with shift held, from the level's own start.
TEST(TurnScenario, RestartWithShiftStartsFromTheLevelsOwnStart) {
    WiringGuard wiring;
    StandIn("Checkpoint", "Checkpoint", &Make<TestCheckpoint>);
    for (const bool shift : {false, true}) {
        SCOPED_TRACE(shift ? "shift held" : "no shift");
        GameController::seams.shiftHeld = [shift] { return shift; };
        ScenarioOptions o = Options("checkpoint", "", 20);
        o.script.Press(0, platform::Key::Right);
        o.script.Release(13, platform::Key::Right);
        o.script.Press(15, platform::Key::R);
        const Scenario s = RunScenario(o);
        ASSERT_EQ(s.result.status, 0) << s.result.error;
        ASSERT_EQ(s.at(15).newGames, 2u);  // the checkpoint was reached
        EXPECT_EQ(s.at(16).newGames, 3u);
        EXPECT_EQ(s.at(16).player, shift ? kCorridorStart : Pos(3, 1));
    }
}

// A retry is refused while a transition runs, and unless a pop-up is up exactly when the call
// comes from one.
TEST(TurnScenario, TryAgainOnlyWhenPopUpsAgree) {
    struct Case {
        bool popUpUp, fromPopUp, transitionRunning, retried;
    };
    WiringGuard wiring;
    for (const Case c : {Case{false, false, false, true}, Case{true, false, false, false},
                         Case{false, true, false, false}, Case{true, true, false, true},
                         Case{false, false, true, false}}) {
        SCOPED_TRACE(testing::Message() << "pop-up " << c.popUpUp << ", from pop-up " << c.fromPopUp
                                        << ", transition " << c.transitionRunning);
        GameController::seams.popUpUp = [c] { return c.popUpUp; };
        GameController::seams.transitionRunning = [c] { return c.transitionRunning; };
        bool paused = false;
        ScenarioOptions o = Options("corridor", "", 3);
        o.afterStep = [&](GameController& gc, long long n) {
            if (n == 1) gc.TryAgain(c.fromPopUp);
            if (n == 1) paused = gc.paused;
        };
        const Scenario s = RunScenario(o);
        EXPECT_EQ(s.at(2).newGames, c.retried ? 2u : 1u);
        // A refused retry leaves the game running.
        if (!c.retried) {
            EXPECT_FALSE(paused);
        }
    }
}

// Once the transition overlay exists the restart after a death goes behind it: the new game
// waits for the transition to run it.
TEST(TurnScenario, DeathRestartGoesThroughTheTransition) {
    WiringGuard wiring;
    std::vector<Transition> kinds;
    std::function<void()> pending;
    GameController::seams.transition = [&](Transition kind, std::function<void()> action) {
        kinds.push_back(kind);
        pending = std::move(action);
    };
    long long started = 0;
    ScenarioOptions o = Options("trapped", "", 52);
    o.afterStep = [&](GameController&, long long n) {
        if (pending && !started) started = n;
        if (n == 50 && pending) pending();
    };
    const Scenario s = RunScenario(o);
    ASSERT_EQ(s.result.status, 0) << s.result.error;
    // Dead on the first frame; 45 frames later the slide starts, and nothing else until it acts.
    EXPECT_EQ(started, 45);
    EXPECT_EQ(kinds, std::vector<Transition>{Transition::SLIDE});
    EXPECT_EQ(s.at(49).newGames, 1u);
    EXPECT_EQ(platform::Log::Count("new game"), 2u);
}

// --- the frame entry ---

TEST(TurnScenario, RestartKeyStartsTheLevelAgain) {
    ScenarioOptions o = Options("corridor", "", 12);
    o.script.Press(0, platform::Key::Right);
    o.script.Release(5, platform::Key::Right);
    o.script.Press(9, platform::Key::R);
    const Scenario s = RunScenario(o);
    ASSERT_EQ(s.result.status, 0) << s.result.error;
    EXPECT_EQ(s.at(9).player, Pos(2, 1));
    EXPECT_EQ(s.at(10).newGames, 2u);
    EXPECT_EQ(s.at(10).player, kCorridorStart);
    EXPECT_EQ(s.at(10).turnCount, 0);
    EXPECT_EQ(s.at(10).actors, (std::vector<std::string>{"Skeleton@(7,1)"}));
}

// --- seams: look-at holds and the win countdown ---

// A switch under the player's next cell: the player's end of turn, which points the camera at
// its new cell, also queues a look-at event on the board's camera, as a switch showing what it
// changes would. Puts the actors' camera wiring back when it goes.
struct LookingSwitch {
    static inline bool armed = false;
    static inline int actions = 0;
    WiringGuard wiring;
    LookingSwitch() {
        armed = false;
        actions = 0;
    }
    // Installed once the scenario runs, over the game's own camera hook.
    void Arm() {
        armed = true;
        Actor::seams.cameraTarget = &Target;
    }
    static void Target(platform::Vec3 v) {
        CameraControl* c = GameController::inst ? GameController::inst->camControl.get() : nullptr;
        if (!c) return;
        c->target = v;
        if (!armed) return;
        armed = false;
        c->LookAt({}, [] { ++actions; });
    }
};

// An effect that counts its frames.
class CountingGfx : public Gfx {
  public:
    CountingGfx() { active = true; }
    void Main() override { ++frames; }
    int frames = 0;
};

TEST(TurnScenario, LookAtHoldsChangeOverWhileEffectsPlay) {
    LookingSwitch lookingSwitch;
    std::shared_ptr<CountingGfx> effect;
    std::vector<int> effectFrames;
    std::vector<bool> looking;
    std::vector<int> actions;
    ScenarioOptions o = Options("corridor", "R");
    o.afterStep = [&](GameController& gc, long long n) {
        if (n == 2) {
            lookingSwitch.Arm();
            effect = std::make_shared<CountingGfx>();
            gc.gfxs.push_back(effect);
        }
        effectFrames.push_back(effect ? effect->frames : 0);
        looking.push_back(gc.camControl && gc.camControl->LookingAt());
        actions.push_back(LookingSwitch::actions);
    };
    const Scenario s = RunScenario(o);
    ASSERT_EQ(s.result.status, 0) << s.result.error;

    // The player's turn ends on frame 4 with the camera looking away; the look ends on frame
    // `end`, after the pan there and the pan back.
    EXPECT_EQ(s.at(3).state, State::PLAYER_TURN);
    EXPECT_EQ(s.at(4).turnCount, 1);
    ASSERT_TRUE(looking[3]);
    long long end = 4;
    while (end < static_cast<long long>(looking.size()) && looking[size_t(end - 1)]) ++end;
    ASSERT_LT(end, static_cast<long long>(s.steps.size()));
    EXPECT_GT(end - 4, LookAtEvent::GOTO_FRAMES + LookAtEvent::RETURN_FRAMES);
    // The enemies wait for the whole look, then play on the next frame.
    for (long long n = 4; n <= end; ++n) EXPECT_EQ(s.at(n).state, State::CHANGE_OVER) << "step " << n;
    EXPECT_EQ(s.at(end + 1).state, State::ENEMY_TURN);
    EXPECT_EQ(s.at(end).actors, (std::vector<std::string>{"Skeleton@(7,1)"}));
    EXPECT_EQ(s.at(end + 1).actors, (std::vector<std::string>{"Skeleton@(6,1)"}));
    // The switch acted once, while the camera was away.
    EXPECT_EQ(actions[size_t(end - 1)], 1);
    EXPECT_EQ(actions.back(), 1);
    EXPECT_EQ(s.last().state, State::IDLE);
    // The effect played on every frame, looking or not.
    for (long long n = 3; n <= end + 1; ++n) EXPECT_EQ(effectFrames[size_t(n - 1)], n - 2) << "step " << n;
}

TEST(TurnScenario, TheBoardCameraFollowsThePlayerAndTakesTheActorsShakes) {
    platform::Vec3 target{}, toCam{}, camAtTurnEnd{}, camLast{}, shake{};
    ScenarioOptions o = Options("corridor", "R");
    o.afterStep = [&](GameController& gc, long long n) {
        ASSERT_TRUE(gc.camControl);
        camLast = gc.stage.camera.position;
        if (n == 4) {
            target = gc.camControl->target;
            toCam = gc.PlayerActor()->ToCam();
            camAtTurnEnd = gc.stage.camera.position;
            ASSERT_TRUE(Actor::seams.shakeDir);
            Actor::seams.shakeDir(Tile::DOWN, 4);
            shake = gc.camControl->shakeOffset;
        }
    };
    const Scenario s = RunScenario(o);
    ASSERT_EQ(s.result.status, 0) << s.result.error;
    ASSERT_GT(s.steps.size(), 5u);
    // The player's end of turn points the camera at its new cell, and the camera glides there.
    EXPECT_EQ(target, toCam);
    EXPECT_LT(std::fabs(camLast.x - toCam.x), std::fabs(camAtTurnEnd.x - toCam.x));
    // An actor's shake reaches the board's camera.
    EXPECT_EQ(shake, platform::Vec3(0, 4, 0));
}

TEST(TurnScenario, WinCountsDownOnceThenStartsAgain) {
    ScenarioOptions o = Options("corridor", "", 70);
    o.afterStep = [](GameController& gc, long long n) {
        if (n == 3 || n == 13) gc.Win();  // the second call must not restart the countdown
    };
    const Scenario s = RunScenario(o);
    ASSERT_EQ(s.result.status, 0) << s.result.error;
    EXPECT_EQ(s.at(4).state, State::WIN);
    // 50 frames counted down, and one more that leaves.
    EXPECT_EQ(s.at(53).state, State::WIN);
    EXPECT_EQ(s.at(53).newGames, 1u);
    EXPECT_EQ(s.at(54).newGames, 2u);
    EXPECT_EQ(s.at(54).state, State::IDLE);
}

}  // namespace
}  // namespace tc
