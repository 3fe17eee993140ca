#pragma once
// The basic UI components: Image (a sprite stretched over its element's rectangle), Button
// (normal, highlighted, pressed and disabled looks, press actions, a simulated click) and Animator
// (named states of sprite frames, switched by triggers).
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "platform/atlas.h"
#include "platform/ui/element.h"

namespace platform::ui {

// A sprite drawn over the element's whole rectangle (stretched to it; the node's scale is left
// alone, so children are not stretched), in the "ui" sorting layer, at its canvas's sorting order.
// The node's SpriteRenderer does the drawing: Image keeps it in step every UI step. With no sprite
// nothing is drawn, but the rectangle still takes pointer hits when raycastTarget is set (an
// invisible full-screen click-through, a tint with alpha 0). An image made by the layout reader
// or by Image's users sets raycastTarget on its element when it is added (see AddImage).
class Image : public Component {
  public:
    Image() = default;
    explicit Image(const Sprite* s) : sprite_(s) {}

    // The image's own sprite (a button's normal look).
    const Sprite* sprite() const { return sprite_; }
    void SetSprite(const Sprite* s);
    // What is drawn now: the override when there is one (a button's state look), else sprite().
    const Sprite* shown() const { return override_ ? override_ : sprite_; }
    void SetOverride(const Sprite* s);
    Color color() const { return color_; }
    void SetColor(Color c);
    void SetAlpha(float a);
    // Shown or hidden; a hidden image draws nothing (its element stays active, its children show).
    bool enabled() const { return enabled_; }
    void SetEnabled(bool e);
    // The element takes the sprite's size in texels (no sprite: unchanged).
    void SetNativeSize();
    // Whitens the picture toward a plain white silhouette (0 none, 1 all white).
    void SetFlash(float amount);
    float flash() const { return flash_; }

    void Start() override { Apply(); }
    void Update() override { Apply(); }
    void OnRectChanged() override { Apply(); }
    // Pushes sprite, colour, size and order into the node's renderer.
    void Apply();

  private:
    const Sprite* sprite_ = nullptr;
    const Sprite* override_ = nullptr;
    Color color_ = Color::White();
    bool enabled_ = true;
    float flash_ = 0;
};

// Adds an Image to an element and makes the element a raycast target.
Image& AddImage(Element& e, const Sprite* s = nullptr);

// A pressable control. Its look is shown on the Image of the same element: the image's own
// sprite is the normal look; highlighted shows while a pointer is over it or it has keyboard
// focus, pressed while a pointer holds it down over it (and for a few steps after a key press),
// disabled while it is not interactable. A state with no sprite of its own shows the normal one.
// A click is a pointer down and up on the button (a pointer that wanders off and comes back
// before it lifts still clicks), Return or pad A while it has focus, or Click(). Each click runs
// every press action in the order they were added; nothing runs while it is not interactable or
// not active in the hierarchy.
class Button : public Component {
  public:
    enum class Look { Normal, Highlighted, Pressed, Disabled };

    const Sprite* highlightedSprite = nullptr;
    const Sprite* pressedSprite = nullptr;
    const Sprite* disabledSprite = nullptr;
    // False: no press actions, the disabled look, never focused.
    bool interactable = true;

    void AddListener(std::function<void()> action) { onClick_.push_back(std::move(action)); }
    void RemoveAllListeners() { onClick_.clear(); }
    size_t listenerCount() const { return onClick_.size(); }
    // A simulated click: the press actions run now, as for a real one (and nothing when it is not
    // interactable or not active in the hierarchy). Returns whether they ran.
    bool Click();

    Look look() const;
    bool pointerOver() const { return over_ > 0; }
    bool pressed() const { return down_ > 0; }
    bool focused() const { return focused_; }
    Image* image() const { return element().Get<Image>(); }

    void Start() override { ApplyLook(); }
    void Update() override;
    bool WantsPointer() const override { return true; }
    void OnPointerEnter(const PointerEvent&) override;
    void OnPointerExit(const PointerEvent&) override;
    void OnPointerDown(const PointerEvent&) override;
    void OnPointerUp(const PointerEvent&) override;
    void OnPointerClick(const PointerEvent&) override;
    void OnFocus(bool f) override;
    // Shows the current look on the image (as an override of its sprite).
    void ApplyLook();
    // Shows the pressed look for kKeyPressSteps steps (a press by key or pad).
    void ShowKeyPress();
    static constexpr int kKeyPressSteps = 4;

  private:
    std::vector<std::function<void()>> onClick_;
    int over_ = 0;  // pointers over it
    int down_ = 0;  // pointers holding it
    int keyPress_ = 0;
    bool focused_ = false;
};

// Named states, each a run of sprite frames shown on the element's Image, with triggers that
// switch state. A state that does not loop holds its last frame, or goes on to `next` when it
// names one. Disabled, it stands still (the image keeps the sprite it shows).
class Animator : public Component {
  public:
    struct State {
        std::vector<const Sprite*> frames;
        int stepsPerFrame = 1;  // game steps each frame shows
        bool loop = true;
        std::string next;       // state after the last frame of a non-looping state
    };
    bool enabled = true;

    void AddState(const std::string& name, State s);
    // A trigger switches to the state `to` from any state, or only from `from` when it is given.
    void AddTrigger(const std::string& trigger, const std::string& to, const std::string& from = {});
    // Fires a trigger: the matching state starts at its first frame now. False when no
    // transition of that name leads anywhere from the current state.
    bool SetTrigger(std::string_view trigger);
    // Starts a state by name at its first frame; false when there is none.
    bool Play(std::string_view state);
    const std::string& state() const { return current_; }
    int frame() const { return frame_; }
    bool HasState(std::string_view s) const { return states_.count(std::string(s)) > 0; }
    // The state the animator starts in (the first added when empty).
    std::string initial;

    void Start() override;
    void Update() override;

  private:
    void Show();
    struct Trigger {
        std::string to, from;
    };
    std::map<std::string, State> states_;
    std::multimap<std::string, Trigger> triggers_;
    std::string first_;
    std::string current_;
    int frame_ = 0;
    int stepInFrame_ = 0;
};

}  // namespace platform::ui
