/*
 * Checks the engine's frame loop through back ends that need no window. In a frame the engine
 * pumps the back end for input, events and elapsed time, lets its clock turn the time into steps,
 * calls onStep for each step, then presents. HeadlessBackend follows a script by frame number,
 * while TimedBackend chooses the elapsed time, so that a frame can earn no step or several. A back
 * end is set up before it moves into the engine, or through a raw pointer kept for later.
 */
#include "platform/engine.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <stdexcept>
#include <vector>

#include "platform/headless/headless_backend.h"

namespace platform {
namespace {

// A back end whose pumps report chosen real times, so frames can earn no step or several.
class TimedBackend : public Backend {
public:
    std::vector<double> elapsed;  // per pump; one step once they run out
    // Runs before the elapsed time is chosen; the first pump has index 0.
    std::function<void(size_t pump, Input&, AppEvents&)> onPump;
    size_t pumps = 0;
    int presents = 0;

    double Pump(Input& in, AppEvents& ev) override {
        if (onPump) onPump(pumps, in, ev);
        const double e = pumps < elapsed.size() ? elapsed[pumps] : FixedClock::kStep;
        ++pumps;
        return e;
    }
    void Present(Stage&) override { ++presents; }
    std::unique_ptr<AudioDevice> CreateAudioDevice() override { return nullptr; }
    bool headless() const override { return true; }
};

TEST(Engine, ScriptedKeysReachEachStepOnce) {
    auto backend = std::make_unique<HeadlessBackend>();
    backend->script.Press(1, Key::Right);
    backend->script.Release(3, Key::Right);
    backend->script.Press(5, Key::Up);  // a tap between two frames
    backend->script.Release(5, Key::Up);
    // The feeder sets the key in all frames, mostly to the state it already has; repeating a state
    // must not produce an edge.
    backend->feeder = [](long long frame, Input& in) { in.SetKey(Key::A, frame == 6); };
    Engine engine(std::move(backend));

    struct Row {
        bool rightDown, right, rightUp;
        float horizontal;
        bool upDown, up, aDown;
        bool operator==(const Row&) const = default;
    };
    std::vector<Row> rows;
    engine.onStep = [&rows](Engine& e) {
        const Input& in = e.input;
        rows.push_back({in.GetKeyDown(Key::Right), in.GetKey(Key::Right), in.GetKeyUp(Key::Right),
                        in.GetAxisRaw("Horizontal"), in.GetKeyDown(Key::Up), in.GetKey(Key::Up), in.GetKeyDown(Key::A)});
    };
    EXPECT_EQ(engine.Run(8), 8);
    // Row n is step n, as a headless frame earns one step. In row 5 Up was pressed and released
    // within the frame, so its down edge shows although the key is not held. In row 6 A pulls the
    // axis to -1.
    const std::vector<Row> expected = {
        {false, false, false, 0, false, false, false},
        {true, true, false, 1, false, false, false},
        {false, true, false, 1, false, false, false},
        {false, false, true, 0, false, false, false},
        {false, false, false, 0, false, false, false},
        {false, false, false, 0, true, false, false},
        {false, false, false, -1, false, false, true},
        {false, false, false, 0, false, false, false},
    };
    ASSERT_EQ(rows.size(), expected.size());
    for (size_t i = 0; i < rows.size(); ++i) EXPECT_TRUE(rows[i] == expected[i]) << "step " << i;
}

TEST(Engine, EdgesWaitForAStepAndAreSeenByTheFirstOnly) {
    auto backend = std::make_unique<TimedBackend>();
    TimedBackend* timed = backend.get();
    constexpr double k = FixedClock::kStep;
    // Two halves make one step at the second pump, and the third pump earns three, so four steps
    // run in three frames.
    timed->elapsed = {0.5 * k, 0.5 * k, 3 * k};
    timed->onPump = [](size_t pump, Input& in, AppEvents&) {
        if (pump == 0) in.SetKey(Key::Right, true);  // this frame earns no step
        if (pump == 2) {
            in.SetKey(Key::Right, false);
            in.SetKey(Key::Up, true);
        }
    };
    Engine engine(std::move(backend));
    std::vector<std::vector<bool>> seen;
    engine.onStep = [&seen](Engine& e) {
        seen.push_back({e.input.GetKeyDown(Key::Right), e.input.GetKeyUp(Key::Right), e.input.GetKeyDown(Key::Up)});
    };
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(engine.Frame());
    // The press from the first pump waits for the step in the second frame. The changes made in
    // the third pump reach the first of its three steps and are gone for the other two.
    EXPECT_EQ(seen, (std::vector<std::vector<bool>>{
                        {true, false, false}, {false, true, true}, {false, false, false}, {false, false, false}}));
    // A frame is presented even when it earned no step.
    EXPECT_EQ(timed->presents, 3);
    EXPECT_FALSE(engine.audio().device().open());  // no device: silent, not an error
}

TEST(Engine, RunStopsAtTheStepLimitInsideAFrame) {
    auto backend = std::make_unique<TimedBackend>();
    backend->elapsed.assign(10, 3 * FixedClock::kStep);
    Engine engine(std::move(backend));
    // Frames earn three steps, so a limit of 4 falls inside the second frame. The limit counts
    // steps of this call, not the engine's total, which is why the next call still runs 2.
    EXPECT_EQ(engine.Run(4), 4);
    EXPECT_EQ(engine.Run(2), 2);
    EXPECT_EQ(engine.stepCount(), 6);
}

TEST(Engine, GoingToTheBackgroundPausesTheClockLosingFocusDoesNot) {
    struct Case {
        const char* name;
        // Pointers to members let one loop body raise and read a different pair of flags per case.
        bool AppEvents::*away;
        bool AppEvents::*back;
        std::vector<long long> pumps;
        std::vector<bool> sawAway, sawBack;
    };
    // The lists have one entry per step. In the focus case four steps end at pump 3, so
    // focusGained, due at pump 5, is never seen. In the background case pumps 2 to 4 run no step,
    // and the paused flag raised at pump 2 is kept until the step at pump 5.
    const Case cases[] = {
        // The game is told at once and keeps stepping; it pauses itself.
        {"focus", &AppEvents::focusLost, &AppEvents::focusGained, {0, 1, 2, 3},
         {false, false, true, false}, {false, false, false, false}},
        // No step while minimised; the first step back sees both events.
        {"background", &AppEvents::paused, &AppEvents::resumed, {0, 1, 5, 6},
         {false, false, true, false}, {false, false, true, false}},
    };
    for (const Case& c : cases) {
        auto backend = std::make_unique<HeadlessBackend>();
        HeadlessBackend* headless = backend.get();
        backend->appEvents = [&c](long long frame, AppEvents& ev) {
            if (frame == 2) ev.*c.away = true;
            if (frame == 5) ev.*c.back = true;
        };
        Engine engine(std::move(backend));
        std::vector<long long> pumps;
        std::vector<bool> sawAway, sawBack;
        engine.onStep = [&](Engine& e) {
            // The back end has already counted the current pump, so one is taken off to get its
            // number.
            pumps.push_back(headless->frame() - 1);
            sawAway.push_back(e.events.*c.away);
            sawBack.push_back(e.events.*c.back);
        };
        engine.Run(4);
        EXPECT_EQ(pumps, c.pumps) << c.name;
        EXPECT_EQ(sawAway, c.sawAway) << c.name;
        EXPECT_EQ(sawBack, c.sawBack) << c.name;
        EXPECT_FALSE(engine.clock.paused()) << c.name;
    }
}

TEST(Engine, QuitFromTheBackEndOrFromAStep) {
    {
        auto backend = std::make_unique<HeadlessBackend>();
        backend->appEvents = [](long long frame, AppEvents& ev) { ev.quit = frame == 3; };
        Engine engine(std::move(backend));
        // Frames 0, 1 and 2 run a step each; the frame that brings the quit runs none.
        EXPECT_EQ(engine.Run(), 3);
        EXPECT_TRUE(engine.quitRequested());
        EXPECT_FALSE(engine.Frame());
    }
    {
        // A frame that earns five steps stops right after the step that asks to quit.
        auto backend = std::make_unique<TimedBackend>();
        backend->elapsed.assign(3, 5 * FixedClock::kStep);
        Engine engine(std::move(backend));
        engine.onStep = [](Engine& e) {
            if (e.stepCount() == 1) e.RequestQuit();
        };
        // stepCount() is 1 during the second step, so two steps have run and the other three
        // earned by the frame are dropped.
        EXPECT_EQ(engine.Run(), 2);
    }
}

TEST(Engine, DestroyedNodesAreFreedAfterTheStep) {
    Engine engine(std::make_unique<HeadlessBackend>());
    std::vector<size_t> counts;
    engine.onStep = [&counts](Engine& e) {
        Node& root = e.stage.sceneRoot();
        // Destroy leaves the node attached until the step is over: the count is still 1 right
        // after it and 0 in the next step.
        if (e.stepCount() == 0) Node::Create("spark", &root)->Destroy();
        counts.push_back(root.childCount());
    };
    engine.Run(2);
    EXPECT_EQ(counts, (std::vector<size_t>{1, 0}));
}

TEST(Engine, NeedsABackEnd) { EXPECT_THROW(Engine(nullptr), std::invalid_argument); }

}  // namespace
}  // namespace platform
