/*
 * Drives the overlay that hides a change of screen, as a small state machine stepped once per
 * frame. A request builds an overlay and either opens it or parks it behind the running one;
 * stepping covers the view, runs the change-over, waits if a scene is loading, uncovers, and then
 * hands over to the parked overlay. The static current and next pointers own the overlays, so a
 * pointer returned to a caller is good only until that overlay finishes or is replaced. Without a
 * screen host the timing still runs, with no node or view.
 */
#include "ui/transition_canvas.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "audio/sound_manager.h"
#include "core/stored_keys.h"
#include "gfx/camera_control.h"
#include "platform/log.h"
#include "platform/node.h"
#include "platform/scenes.h"
#include "services/saved_progress.h"
#include "ui/game_ui.h"
#include "ui/screen_host.h"

namespace tc {

namespace {

constexpr float kOverlayZ = -9.5f;

// Null while there is no screen host; callers must check.
platform::Stage* HostStage() {
    return ScreenHost::inst ? ScreenHost::inst->stage : nullptr;
}

platform::Scenes* HostScenes() {
    return ScreenHost::inst ? ScreenHost::inst->scenes : nullptr;
}

}  // namespace

std::string_view TransitionStateName(TransitionCanvas::State s) {
    switch (s) {
        case TransitionCanvas::State::WAITING: return "WAITING";
        case TransitionCanvas::State::OPENING: return "OPENING";
        case TransitionCanvas::State::OPEN: return "OPEN";
        case TransitionCanvas::State::CLOSING: return "CLOSING";
    }
    return "?";
}

std::string_view TransitionModeName(Transition m) {
    return m == Transition::FLASH ? "FLASH" : "SLIDE";
}

TransitionCanvas::TransitionCanvas(Mode m) : mode(m) {
    if (platform::Stage* stage = HostStage()) {
        node = platform::Node::Create("transitionCanvas", &stage->persistentRoot());
        if (overlayTemplate) view_ = overlayTemplate(*node);
    }
}

TransitionCanvas::~TransitionCanvas() {
    // The view was built under the node, so it goes before the node is destroyed.
    view_.reset();
    if (node) node->Destroy();
}

TransitionCanvas* TransitionCanvas::Start(Mode mode, ChangeOver changeOver) {
    auto made = std::make_unique<TransitionCanvas>(mode);
    TransitionCanvas* t = made.get();
    t->InitPos();
    t->state = State::WAITING;
    t->changeOver = changeOver;
    if (!current) {
        current = std::move(made);
        // Open only sets up the countdown. The change-over runs in a later Step, so the callers of
        // Start can still fill in scene and call after it returns.
        t->Open();
    } else {
        // At most one waits: a newer request replaces it.
        next = std::move(made);
    }
    return t;
}

TransitionCanvas* TransitionCanvas::ToScene(const std::string& scene, std::function<void()> fallback, Mode mode) {
    TransitionCanvas* t = Start(mode, ChangeOver::SCENE);
    t->scene = scene;
    t->call = std::move(fallback);
    return t;
}

TransitionCanvas* TransitionCanvas::ToMethod(std::function<void()> call, Mode mode) {
    TransitionCanvas* t = Start(mode, ChangeOver::METHOD);
    t->call = std::move(call);
    return t;
}

TransitionCanvas* TransitionCanvas::ToMethodDelayed(std::function<void()> call, Mode mode) {
    TransitionCanvas* t = Start(mode, ChangeOver::METHOD_DELAYED);
    t->call = std::move(call);
    return t;
}

void TransitionCanvas::ResetClassState() {
    // The stage may be gone already: its nodes are its own to free.
    for (std::unique_ptr<TransitionCanvas>* t : {&next, &current}) {
        // With node cleared, the destructor drops the view but does not call Destroy on a node
        // that may already be freed.
        if (*t) (*t)->node = nullptr;
        t->reset();
    }
    overlayTemplate = nullptr;
    clearButtonHighlights = nullptr;
}

float TransitionCanvas::SlideDistance() const {
    return std::max(BACK_SIZE.x, PanelSize().x);
}

platform::Vec2 TransitionCanvas::PanelSize() const {
    // The panel always reaches past every edge of the view, whatever the window's shape.
    return {std::max(BACK_SIZE.x, viewSize.x + 2), std::max(BACK_SIZE.y, viewSize.y + 2)};
}

void TransitionCanvas::InitPos() {
    // Without a usable camera size, viewSize keeps its default.
    if (CameraControl::WIDTH > 0 && CameraControl::HEIGHT > 0) viewSize = {CameraControl::WIDTH, CameraControl::HEIGHT};
    TrackCamera();
    if (mode == Mode::FLASH) {
        offset = 0;
        alpha = 0;
    } else {
        offset = SlideDistance();
        alpha = 1;
    }
    backgroundShown = true;
    showLoadCount = SHOW_LOAD_DELAY;
    loadingShown = false;
    Refresh();
}

void TransitionCanvas::TrackCamera() {
    platform::Vec3 cam;
    if (platform::Stage* stage = HostStage()) cam = stage->camera.position;
    // position includes the camera, while the node takes only the offset.
    position = {cam.x + offset, cam.y, kOverlayZ};
    if (node) node->localPosition = {offset, 0, kOverlayZ};
}

void TransitionCanvas::Open() {
    state = State::OPENING;
    TrackCamera();
    SoundManager::PlaySound("transition_in", 1);
    loadingShown = false;
    if (mode == Mode::FLASH) alphaStep = 1.f / float(IN_DELAY[size_t(Index())]);
    count = IN_DELAY[size_t(Index())];
    Refresh();
}

void TransitionCanvas::Close() {
    // Uncovering starts from the fully covered pose, whatever the offset was when Close was
    // called.
    offset = 0;
    state = State::CLOSING;
    TrackCamera();
    count = OUT_DELAY[size_t(Index())];
    if (mode == Mode::FLASH) {
        alphaStep = 1.f / float(OUT_DELAY[size_t(Index())]);
        alpha = 1;
    }
    SoundManager::PlaySound("transition_out", 1);
    Refresh();
}

void TransitionCanvas::Step() {
    switch (state) {
        case State::WAITING: break;
        case State::OPENING:
            // Counting down before use makes the last covering frame land exactly on n = 0. A
            // SLIDE of distance 372 goes to about 302 on its first step (n = 14) and to 0 on its
            // 15th; a FLASH goes from alpha 0.125 to 1 in 8 steps. The step after that runs the
            // change-over.
            if (count - 1 >= 0) {
                --count;
                const float n = float(count);
                if (mode == Mode::SLIDE) {
                    offset = SlideDistance() * std::pow(n / float(IN_DELAY[0]), 3.f);
                } else {
                    alpha = 1 - alphaStep * n;
                }
            } else {
                // Set before the change-over, because RunChangeOver may call Close, and its
                // CLOSING must not be overwritten.
                state = State::OPEN;
                RunChangeOver();
                // Flushed after the change-over, so that progress changed by the call is written
                // too.
                SavedProgress::Flush();
            }
            break;
        case State::OPEN: {
            // A delayed method waits here until Close is called from elsewhere.
            if (changeOver != ChangeOver::SCENE) break;
            platform::Scenes* scenes = HostScenes();
            // Up once the load asked for has finished: a load of the scene already active (the
            // next level) must not uncover a board still being built.
            const bool up = !scenes || (scenes->ActiveName() == scene && !scenes->loading());
            if (!up) {
                if (mode == Mode::SLIDE) {
                    if (showLoadCount > 0) --showLoadCount;
                    // The indicator comes up on the 20th waiting step, and only for a SLIDE.
                    if (showLoadCount <= 0) loadingShown = true;
                }
                break;
            }
            if (clearButtonHighlights) clearButtonHighlights();
            Close();
            break;
        }
        case State::CLOSING:
            if (count - 1 >= 0) {
                --count;
                const float n = float(count);
                if (mode == Mode::SLIDE) {
                    const float d = SlideDistance();
                    // This comes to d * (n / 15 - 1)^3: with d = 372, about -0.1 at n = 14 and
                    // -372 at n = 0, so the panel leaves on the left, slowly at first.
                    offset = d * (std::pow(n / float(OUT_DELAY[0]) - 1, 3.f) + 1) - d;
                } else {
                    alpha = alphaStep * n;
                }
            } else {
                Finish();
                // Finish has destroyed this object, so nothing below may touch its members.
                return;
            }
            break;
    }
    TrackCamera();
    Refresh();
}

void TransitionCanvas::RunChangeOver() {
    switch (changeOver) {
        case ChangeOver::METHOD:
            if (call) call();
            // Only starts the uncovering; the first frame of it comes with the next Step.
            Close();
            return;
        case ChangeOver::METHOD_DELAYED:
            if (call) call();
            return;
        case ChangeOver::SCENE: break;
    }
    platform::Scenes* scenes = HostScenes();
    // The active scene's name is compared before the load is requested. Going from Main to Main,
    // as for a next level, keeps the checkpoint.
    if (scenes && scenes->CanLoad(scene)) {
        // Leaving the game forgets the tutorial checkpoint.
        if (scenes->ActiveName() == "Main" && scene != "Main") GameUI::ClearCheckpoint();
        GameController::TrackGameEvents(scene);
        scenes->LoadAsync(scene);
        return;
    }
    platform::Log::Line("cannot load scene: " + scene + " - is it included in the build?");
    // Reached with no scene host as well as with an unknown scene. The fallback runs while the
    // screen is covered, and Close then keeps the overlay from waiting for a scene that will not
    // come.
    if (call) call();
    Close();
}

void TransitionCanvas::Finish() {
    backgroundShown = false;
    loadingShown = false;
    Refresh();
    // This overlay goes; the waiting one (if any) starts.
    std::unique_ptr<TransitionCanvas> self = std::move(current);
    current = std::move(next);
    if (current) current->Open();
    self.reset();
}

void TransitionCanvas::Refresh() {
    if (view_) view_->Show(*this);
}

void TransitionCanvas::UpdateAll() {
    // Done before the current overlay steps, because that step may finish it and move next into
    // its place. An overlay opened that way takes its first step on the following frame.
    if (next) next->TrackCamera();
    if (current) current->Step();
}

std::function<void()> GuardedPress(std::function<void()> action, bool click) {
    return [action = std::move(action), click] {
        // Checked at each press, not when the button is wired. The action is called without a
        // test, so it must not be empty.
        if (TransitionCanvas::Running()) return;
        if (click) {
            SoundManager::UIButtonSound();
        } else {
            SoundManager::UIBackButtonSound();
        }
        action();
    };
}

}  // namespace tc
