/*
 * Runs the small components that layouts attach to their elements. Where nodes or widgets are
 * needed they are looked up once in Start, and later pointer events and steps work from the stored
 * pointers. The fader and the frame skipper are tied by one static flag: the skipper flips it as
 * it steps, and the fader lets a step pass while it is set.
 */
#include "ui/small_widgets.h"

#include "platform/ui/canvas.h"

namespace tc {

using platform::ui::Element;

// --- RollOverDip ---

void RollOverDip::Start() {
    target_ = targetPath.empty() ? &node() : node().Find(targetPath);
    // The resting place is read once, and both positions in Move derive from it, so repeated
    // presses cannot add up.
    if (target_) origin_ = target_->localPosition;
    button_ = element().Get<platform::ui::Button>();
}

void RollOverDip::Move() {
    if (!target_ || !button_ || !button_->interactable) return;
    target_->localPosition = over_ ? origin_ + offset : origin_;
}

void RollOverDip::OnPointerDown(const platform::ui::PointerEvent&) {
    over_ = true;
    Move();
}

void RollOverDip::OnPointerUp(const platform::ui::PointerEvent&) {
    over_ = false;
    Move();
}

// --- RollOverOut ---

void RollOverOut::OnPointerDown(const platform::ui::PointerEvent&) {
    over_ = true;
    if (change) change();
}

void RollOverOut::OnPointerUp(const platform::ui::PointerEvent&) {
    over_ = false;
    if (change) change();
}

// --- FadeImages ---

void FadeImages::Start() {
    for (const std::string& p : imagePaths) {
        if (Element* e = Element::Find(node(), p); e && e->Get<platform::ui::Image>())
            images.push_back(e->Get<platform::ui::Image>());
    }
    for (const std::string& p : animatorPaths) {
        if (Element* e = Element::Find(node(), p); e && e->Get<platform::ui::Animator>())
            animators.push_back(e->Get<platform::ui::Animator>());
    }
    // Emptied so that another Start would not add the same widgets again.
    imagePaths.clear();
    animatorPaths.clear();
}

void FadeImages::Fade() {
    for (platform::ui::Animator* a : animators) a->enabled = false;
    color_ = platform::Color::White();
    if (frames <= 0) {
        // No frames to fade over: gone at once.
        color_.a = 0;
        for (platform::ui::Image* img : images) img->SetColor(color_);
        fading_ = false;
        node().Destroy();
        return;
    }
    fading_ = true;
    // frames is itself the countdown, so the step is fixed from its starting value: with frames at
    // 4, step_ is 0.25 and Update sets alpha to 0.75, 0.5, 0.25 and 0.
    step_ = 1.f / float(frames);
}

void FadeImages::Update() {
    if (!fading_ || FrameSkip::Skipped() || frames <= 0) return;
    --frames;
    color_.a = step_ * float(frames);
    for (platform::ui::Image* img : images) img->SetColor(color_);
    if (frames == 0) {
        fading_ = false;
        node().Destroy();
    }
}

// --- FPS ---

void FPS::Start() {
    counter_ = 0;
    running = true;
    last_ = now();
}

void FPS::Update() {
    ++counter_;
    const double t = now();
    if (t - last_ >= 1.0) {
        value = counter_;
        counter_ = 0;
        // The next window starts at the measured time, not at last_ + 1, so a long step is not
        // followed by several short windows.
        last_ = t;
    }
}

FPS::~FPS() { running = false; }

// --- FrameSkip ---

FrameSkip::FrameSkip() { ++live_; }

FrameSkip::~FrameSkip() {
    // Only a living component flips the flag. Left true with none alive, it would hold a fade
    // still for good.
    if (--live_ == 0) yes = false;
}

FrameSkip& FrameSkip::Create(platform::Node& persistentRoot) {
    // A canvas of its own that draws nothing: the UI steps its component every step.
    platform::ui::Canvas& holder = platform::ui::Canvas::Create("FrameSkip", &persistentRoot);
    return holder.element().Add<FrameSkip>();
}

}  // namespace tc
