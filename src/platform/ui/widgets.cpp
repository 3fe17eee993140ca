/*
 * Draws UI pictures and changes them in response to presses and time. Image's value setters store
 * a field and call Apply, which rewrites the node's renderer from the stored fields. Button
 * reduces pointer counts, focus and a key countdown to one look and puts its sprite in Image's
 * override, while Animator writes Image's own sprite. The two can therefore share an element: a
 * look with its own sprite covers the running animation, and the current frame shows again once
 * the override is cleared.
 */
#include "platform/ui/widgets.h"

#include <algorithm>

#include "platform/ui/canvas.h"

namespace platform::ui {

// --- Image ---

void Image::SetSprite(const Sprite* s) {
    sprite_ = s;
    Apply();
}

void Image::SetOverride(const Sprite* s) {
    override_ = s;
    Apply();
}

void Image::SetColor(Color c) {
    color_ = c;
    Apply();
}

void Image::SetAlpha(float a) {
    color_.a = a;
    Apply();
}

void Image::SetEnabled(bool e) {
    enabled_ = e;
    Apply();
}

void Image::SetFlash(float amount) {
    flash_ = amount;
    Apply();
}

void Image::SetNativeSize() {
    // Measures the image's own sprite, so a button look in the override does not change the size.
    if (!sprite_) return;
    element().SetSize({float(sprite_->w), float(sprite_->h)});
}

void Image::Apply() {
    SpriteRenderer& r = node().AddRenderer();
    const Sprite* s = shown();
    r.sprite = s;
    r.enabled = enabled_ && s != nullptr;
    r.color = color_;
    r.flashAmount = flash_;
    r.sortingLayer = "ui";
    const Canvas* c = element().canvas();
    r.sortingOrder = c ? c->sortingOrder : 0;
    r.centred = true;
    r.drawSize = element().Size();
}

Image& AddImage(Element& e, const Sprite* s) {
    e.raycastTarget = true;
    Image& img = e.Add<Image>(s);
    img.Apply();
    return img;
}

// --- Button ---

bool Button::Click() {
    if (!interactable || !element().ActiveInHierarchy()) return false;
    // A press action may add or remove actions; the ones there at the click run.
    const std::vector<std::function<void()>> actions = onClick_;
    for (const auto& a : actions) {
        if (a) a();
    }
    return true;
}

Button::Look Button::look() const {
    if (!interactable) return Look::Disabled;
    // Dragging off a held button leaves down_ at 1 but takes over_ to 0, so the pressed look goes,
    // and returns when the pointer comes back. A key press needs no pointer.
    if ((down_ > 0 && over_ > 0) || keyPress_ > 0) return Look::Pressed;
    if (over_ > 0 || focused_) return Look::Highlighted;
    return Look::Normal;
}

void Button::ApplyLook() {
    Image* img = image();
    if (!img) return;
    const Sprite* s = nullptr;
    switch (look()) {
        case Look::Normal: break;
        case Look::Highlighted: s = highlightedSprite; break;
        case Look::Pressed: s = pressedSprite; break;
        case Look::Disabled: s = disabledSprite; break;
    }
    img->SetOverride(s);
}

void Button::ShowKeyPress() {
    keyPress_ = kKeyPressSteps;
    ApplyLook();
}

void Button::Update() {
    // Counting from 4, three updates still show the pressed look and the fourth reaches 0 and
    // drops it.
    if (keyPress_ > 0) --keyPress_;
    ApplyLook();
}

void Button::OnPointerEnter(const PointerEvent&) {
    ++over_;
    ApplyLook();
}

void Button::OnPointerExit(const PointerEvent&) {
    over_ = std::max(0, over_ - 1);
    ApplyLook();
}

void Button::OnPointerDown(const PointerEvent&) {
    ++down_;
    ApplyLook();
}

void Button::OnPointerUp(const PointerEvent&) {
    down_ = std::max(0, down_ - 1);
    ApplyLook();
}

void Button::OnPointerClick(const PointerEvent&) { Click(); }

void Button::OnFocus(bool f) {
    focused_ = f;
    ApplyLook();
}

// --- Animator ---

void Animator::AddState(const std::string& name, State s) {
    if (first_.empty()) first_ = name;
    states_[name] = std::move(s);
}

void Animator::AddTrigger(const std::string& trigger, const std::string& to, const std::string& from) {
    triggers_.insert({trigger, {to, from}});
}

bool Animator::Play(std::string_view state) {
    auto it = states_.find(std::string(state));
    if (it == states_.end()) return false;
    current_ = it->first;
    frame_ = 0;
    stepInFrame_ = 0;
    Show();
    return true;
}

bool Animator::SetTrigger(std::string_view trigger) {
    auto [b, e] = triggers_.equal_range(std::string(trigger));
    // A transition from the current state wins over one from any state.
    const Trigger* any = nullptr;
    for (auto it = b; it != e; ++it) {
        // The first match ends the search even if its target state does not exist: Play then
        // returns false and an any-state transition is not tried.
        if (it->second.from == current_ && !current_.empty()) return Play(it->second.to);
        if (it->second.from.empty() && !any) any = &it->second;
    }
    return any ? Play(any->to) : false;
}

void Animator::Start() {
    if (!current_.empty()) return;
    // Start runs just before the first Update of the same step: that step is the first frame's.
    if (Play(initial.empty() ? first_ : initial)) stepInFrame_ = -1;
}

void Animator::Show() {
    auto it = states_.find(current_);
    if (it == states_.end() || it->second.frames.empty()) return;
    Image* img = element().Get<Image>();
    const auto& frames = it->second.frames;
    // Replacing the current state through AddState can leave frame_ past the end of a shorter
    // list, hence the clamp.
    if (img) img->SetSprite(frames[std::min<size_t>(size_t(frame_), frames.size() - 1)]);
}

void Animator::Update() {
    if (!enabled) return;
    auto it = states_.find(current_);
    if (it == states_.end()) return;
    const State& s = it->second;
    if (s.frames.empty()) return;
    // With stepsPerFrame 3, the updates after Play count 1, 2, 3 and the third moves on.
    if (++stepInFrame_ < std::max(1, s.stepsPerFrame)) return;
    stepInFrame_ = 0;
    if (frame_ + 1 < int(s.frames.size())) {
        ++frame_;
    } else if (s.loop) {
        frame_ = 0;
    } else if (!s.next.empty() && s.next != current_) {
        // An unknown next makes Play fail and change nothing, so the last frame holds and the
        // attempt repeats every stepsPerFrame steps.
        Play(s.next);
        return;
    } else {
        return;
    }
    Show();
}

}  // namespace platform::ui
