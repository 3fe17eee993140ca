#pragma once
// Small components that layouts attach to their elements: press feedback for buttons
// (RollOverDip moves a target while the button is held, RollOverOut calls back on press and
// release), a fader that fades a group of images out and then removes its element (FadeImages),
// a frame-rate counter (FPS) and a frame skipper that lets faders and pop-ups run at half rate
// (FrameSkip).
#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "platform/math.h"
#include "platform/node.h"
#include "platform/ui/element.h"
#include "platform/ui/widgets.h"

namespace tc {

// While the button on the same element is held, its target (a child found by path, or the element
// itself) sits at its starting place plus offset; it goes back when the pointer lifts. A button
// that is not interactable leaves the target alone.
class RollOverDip : public platform::ui::Component {
  public:
    std::string targetPath;  // relative to this element; "" the element itself
    platform::Vec3 offset;

    bool over() const { return over_; }
    platform::Node* target() const { return target_; }

    void Start() override;
    bool WantsPointer() const override { return true; }
    void OnPointerDown(const platform::ui::PointerEvent&) override;
    void OnPointerUp(const platform::ui::PointerEvent&) override;

  private:
    void Move();
    platform::Node* target_ = nullptr;
    platform::Vec3 origin_;
    platform::ui::Button* button_ = nullptr;
    bool over_ = false;
};

// Calls change on pointer down (over set) and on pointer up (over cleared).
class RollOverOut : public platform::ui::Component {
  public:
    using Change = std::function<void()>;
    Change change;
    bool over() const { return over_; }
    bool WantsPointer() const override { return true; }
    void OnPointerDown(const platform::ui::PointerEvent&) override;
    void OnPointerUp(const platform::ui::PointerEvent&) override;

  private:
    bool over_ = false;
};

// Fade(): over `frames` steps the images go from opaque white to transparent (a fade over n steps
// shows the alphas (n - 1)/n, ..., 1/n, 0) with their animators stopped, and then the fader's
// element is destroyed (at once, transparent, when frames is 0 or less). Steps that FrameSkip
// marks skipped do not count.
class FadeImages : public platform::ui::Component {
  public:
    int frames = 30;
    std::vector<platform::ui::Image*> images;
    std::vector<platform::ui::Animator*> animators;
    // Paths (relative to this element) of images and animators to add when it starts; layouts
    // name them this way.
    std::vector<std::string> imagePaths, animatorPaths;

    void Fade();
    bool fading() const { return fading_; }
    platform::Color color() const { return color_; }

    void Start() override;
    void Update() override;

  private:
    bool fading_ = false;
    float step_ = 0;
    platform::Color color_ = platform::Color::White();
};

// Counts steps; every second of real time the count of the last second goes into value.
class FPS : public platform::ui::Component {
  public:
    static inline bool running = false;
    static inline int value = 0;
    // Seconds of real time (a test gives its own).
    std::function<double()> now = [] {
        return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
    };
    int counter() const { return counter_; }

    void Start() override;
    void Update() override;
    ~FPS() override;

  private:
    int counter_ = 0;
    double last_ = 0;
};

// While one exists, `yes` flips every step: faders and pop-ups skip the steps it is true.
class FrameSkip : public platform::ui::Component {
  public:
    static inline bool yes = false;
    // Makes an object "FrameSkip" with the component, under a root that survives scene changes.
    static FrameSkip& Create(platform::Node& persistentRoot);
    // The current step is one to skip.
    static bool Skipped() { return yes; }

    FrameSkip();
    ~FrameSkip() override;
    void Update() override { yes = !yes; }

  private:
    static inline int live_ = 0;
};

}  // namespace tc
