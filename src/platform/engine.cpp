#include "platform/engine.h"

#include <stdexcept>

#include "platform/camera_fit.h"

namespace platform {

namespace {

void Merge(AppEvents& into, const AppEvents& e) {
    into.focusGained |= e.focusGained;
    into.focusLost |= e.focusLost;
    into.paused |= e.paused;
    into.resumed |= e.resumed;
    into.quit |= e.quit;
}

}  // namespace

Engine::Engine(std::unique_ptr<Backend> backend) : backend_(std::move(backend)) {
    if (!backend_) throw std::invalid_argument("Engine needs a back end");
    audio_ = std::make_unique<Audio>(backend_->CreateAudioDevice());
    FitScreen();
}

void Engine::FitScreen() {
    int w = 0, h = 0;
    if (!backend_->ScreenPixels(w, h) || w <= 0 || h <= 0) return;
    Camera& cam = stage.camera;
    if (cam.pixelWidth == w && cam.pixelHeight == h) return;
    cam.pixelWidth = w;
    cam.pixelHeight = h;
    cam.orthographicSize = FitOrthographicSize(w, h);
}

Engine::~Engine() = default;

long long Engine::Run(long long maxSteps) {
    const long long start = steps_;
    stepLimit_ = maxSteps > 0 ? start + maxSteps : 0;
    while (!quit_ && (stepLimit_ == 0 || steps_ < stepLimit_)) Frame();
    stepLimit_ = 0;
    return steps_ - start;
}

bool Engine::Frame() {
    if (quit_) return false;
    // A fresh record for the back end, so one that clears what it is given cannot lose events
    // still waiting for a step.
    AppEvents fresh;
    const double elapsed = backend_->Pump(input, fresh);
    Merge(events, fresh);
    FitScreen();
    if (onLifecycle && (fresh.focusLost || fresh.paused || fresh.resumed || fresh.quit)) onLifecycle(*this, fresh);
    if (fresh.quit) quit_ = true;
    // Minimised: the clock stops. Losing focus does not stop it: the game sees the event in its
    // next step and pauses itself (its pause pop-up), which it could not do with no step to run.
    if (fresh.paused) clock.SetPaused(true);
    // Back in the same pump: the app is shown again.
    if (fresh.resumed) clock.SetPaused(false);

    const int earned = quit_ ? 0 : clock.Advance(elapsed);
    for (int i = 0; i < earned && !quit_ && (stepLimit_ == 0 || steps_ < stepLimit_); ++i) Step();

    if (!quit_) backend_->Present(stage);
    return !quit_;
}

void Engine::Step() {
    scenes.Update(stage);
    if (onStep) onStep(*this);
    input.BeginFrame();
    events.Clear();
    stage.FlushDestroyed();
    ++steps_;
}

}  // namespace platform
