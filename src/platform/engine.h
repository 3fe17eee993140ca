#pragma once
// The frame loop: a back end pumps events and presents the stage; the engine runs the game's
// step at exactly 30 steps per second of real time (headless: as fast as it can, one step per pump).
#include <functional>
#include <memory>

#include "platform/audio.h"
#include "platform/clock.h"
#include "platform/input.h"
#include "platform/node.h"
#include "platform/scenes.h"

namespace platform {

class Backend {
public:
    virtual ~Backend() = default;
    // Feeds this frame's events into input and events; returns the real seconds elapsed since the
    // previous call (a headless back end returns exactly one step).
    virtual double Pump(Input& input, AppEvents& events) = 0;
    // Draws the stage (a headless back end draws nothing).
    virtual void Present(Stage& stage) = 0;
    virtual std::unique_ptr<AudioDevice> CreateAudioDevice() = 0;
    virtual bool headless() const = 0;
};

class Engine {
public:
    explicit Engine(std::unique_ptr<Backend> backend);
    ~Engine();

    Backend& backend() { return *backend_; }
    Stage stage;
    Input input;
    AppEvents events;  // what the back end reported for the current frame
    Scenes scenes;
    FixedClock clock;
    Audio& audio() { return *audio_; }

    // The game's step, run 30 times per second of game time.
    std::function<void(Engine&)> onStep;

    // Runs until a quit is asked for, or until maxSteps steps have run (0: no limit).
    // Returns the number of steps run.
    long long Run(long long maxSteps = 0);
    // One pump, the steps it earns, and one present. False once a quit was asked for.
    bool Frame();
    void RequestQuit() { quit_ = true; }
    bool quitRequested() const { return quit_; }
    long long stepCount() const { return steps_; }

private:
    void Step();
    std::unique_ptr<Backend> backend_;
    std::unique_ptr<Audio> audio_;
    bool quit_ = false;
    long long steps_ = 0;
};

}  // namespace platform
