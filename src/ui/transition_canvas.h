#pragma once
// The overlay that covers every change of screen. A SLIDE panel slides in from the right over 15
// frames (fast at first), the change-over runs on the frame after, and it slides on out to the
// left over 15 more (slow at first); a FLASH fades to white over 8 frames and back over 8. The
// change-over loads a scene (the overlay stays until the new scene is up), or calls a function
// and uncovers, or calls a function and stays until something closes it. The preference store
// is flushed at every covered moment.
//
// One overlay runs at a time (current); at most one waits behind it (next), and a third request
// replaces the waiting one. Overlays live under the stage's persistent root, so they outlive the
// scene they were started in.
#include <array>
#include <functional>
#include <memory>
#include <string>

#include "engine/game_controller.h"
#include "platform/math.h"

namespace platform {
class Node;
}

namespace tc {

class TransitionCanvas;

// What an overlay shows: made under the overlay's node from the overlay template, told of the
// overlay's state after every change (offset, alpha, what is shown).
class TransitionView {
  public:
    virtual ~TransitionView() = default;
    virtual void Show(const TransitionCanvas& canvas) = 0;
};

class TransitionCanvas {
  public:
    enum class State { WAITING = 0, OPENING = 1, OPEN = 2, CLOSING = 3 };
    enum class ChangeOver { SCENE = 0, METHOD = 1, METHOD_DELAYED = 2 };
    using Mode = Transition;

    // Frames of the covering and uncovering, by mode (SLIDE, FLASH).
    static constexpr std::array<int, 2> IN_DELAY{15, 8};
    static constexpr std::array<int, 2> OUT_DELAY{15, 8};
    // Frames a scene load may take before the loading indicator shows.
    static constexpr int SHOW_LOAD_DELAY = 20;
    // The sliding panel in UI units; its x is the slide distance. A view bigger than this gets a
    // panel as big as the view, so nothing shows past its edges.
    static constexpr platform::Vec2 BACK_SIZE{372, 360};

    // The overlay template: builds an overlay's look under its node. Remembered by the start-up;
    // with none the overlays run their timing with nothing to show.
    using Template = std::function<std::unique_ptr<TransitionView>(platform::Node& overlay)>;
    static inline Template overlayTemplate;
    // Clears the highlighted look of every loaded button, once a new scene is up.
    static inline std::function<void()> clearButtonHighlights;

    static inline std::unique_ptr<TransitionCanvas> current;
    static inline std::unique_ptr<TransitionCanvas> next;

    // Starts (or queues) a transition that loads scene once the screen is covered; fallback runs
    // instead when no scene has that name.
    static TransitionCanvas* ToScene(const std::string& scene, std::function<void()> fallback,
                                     Mode mode = Mode::SLIDE);
    // Starts (or queues) a transition that calls call while the screen is covered, then uncovers.
    static TransitionCanvas* ToMethod(std::function<void()> call, Mode mode = Mode::SLIDE);
    // As ToMethod, but the screen stays covered until something calls Close.
    static TransitionCanvas* ToMethodDelayed(std::function<void()> call, Mode mode = Mode::SLIDE);
    static bool Running() { return current != nullptr; }
    // Once per frame: every overlay follows the camera, the current one goes on.
    static void UpdateAll();
    // No overlay and no template (a fresh process).
    static void ResetClassState();

    explicit TransitionCanvas(Mode mode);
    ~TransitionCanvas();
    TransitionCanvas(const TransitionCanvas&) = delete;
    TransitionCanvas& operator=(const TransitionCanvas&) = delete;

    void InitPos();
    void Open();
    void Close();
    void TrackCamera();
    // One frame of this overlay (the current one).
    void Step();

    // The slide distance and the panel's size for the view it covers.
    float SlideDistance() const;
    platform::Vec2 PanelSize() const;

    State state = State::WAITING;
    ChangeOver changeOver = ChangeOver::SCENE;
    Mode mode = Mode::SLIDE;
    // Horizontal offset from the camera in UI units, and the background's opacity (FLASH).
    float offset = 0;
    float alpha = 1;
    int count = 0;
    float alphaStep = 0;
    int showLoadCount = SHOW_LOAD_DELAY;
    bool backgroundShown = true;
    bool loadingShown = false;
    std::string scene;
    std::function<void()> call;
    // Where the overlay is, in the camera's coordinates (x + offset, y, -9.5).
    platform::Vec3 position;
    // The view's size in UI units when the overlay was placed.
    platform::Vec2 viewSize{160, 284};

    platform::Node* node = nullptr;

  private:
    static TransitionCanvas* Start(Mode mode, ChangeOver changeOver);
    void RunChangeOver();
    void Finish();
    void Refresh();
    int Index() const { return mode == Mode::FLASH ? 1 : 0; }

    std::unique_ptr<TransitionView> view_;
};

std::string_view TransitionStateName(TransitionCanvas::State s);
std::string_view TransitionModeName(Transition m);

// A button's press: nothing while a transition runs, else the click sound (or, with click
// false, the back sound) and then the action. Every screen and pop-up wires its buttons with it.
std::function<void()> GuardedPress(std::function<void()> action, bool click);

}  // namespace tc
