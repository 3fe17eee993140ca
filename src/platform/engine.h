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
    // The screen's size in pixels (the window's drawable size; a headless back end's chosen
    // size); false when the back end has none to tell.
    virtual bool ScreenPixels(int& width, int& height) const {
        (void)width;
        (void)height;
        return false;
    }
};

class Engine {
public:
    // The back end must not be null (std::invalid_argument). Its audio device is made here; a
    // back end with no device gives a silent one.
    explicit Engine(std::unique_ptr<Backend> backend);
    ~Engine();

    Backend& backend() { return *backend_; }
    Stage stage;
    Input input;
    // What the back end reported since the last step ran: lifecycle events add up over frames
    // that run no step (a paused clock), so the next step always sees them, and clear after it.
    AppEvents events;
    Scenes scenes;
    FixedClock clock;
    Audio& audio() { return *audio_; }

    // The game's step, run 30 times per second of game time.
    std::function<void(Engine&)> onStep;
    // Called at once, in the pump that reports it, when the app loses focus, is minimised or
    // restored, or is closing: no step may follow (a minimised app runs none, a quit ends the
    // steps), so what must be kept is kept here. The next step still sees the events.
    std::function<void(Engine&, const AppEvents&)> onLifecycle;

    // Takes the back end's screen size into stage.camera (pixel size, and the orthographic size
    // that fits it) when it differs from what the camera has. Done when the engine is made, so
    // the first scene is built for the real screen, and after every pump, so a resized window
    // reaches the camera and the UI's layout before the next step.
    void FitScreen();

    // Runs until a quit is asked for, or until maxSteps steps have run (0: no limit).
    // Returns the number of steps run by this call.
    long long Run(long long maxSteps = 0);
    // One pump, the steps it earns, and one present. False once a quit was asked for.
    // Each step: the pending scene load (Scenes::Update), onStep, then the input edges and the
    // events are cleared (so each edge is seen by exactly one step) and destroyed nodes freed.
    // Paused (minimised) stops the clock and resumed starts it again; focus loss does not stop
    // it, so the game sees the event in its next step. A quit, from the back end or from a step, ends the frame's steps.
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
    long long stepLimit_ = 0;  // absolute step count at which Run stops; 0 none
};

}  // namespace platform
