/*
 * Plays frame-by-frame sprite animations, slides between pages, and asks before quitting. The
 * movie and the pager advance by counting Update calls, so their delays are in steps, not seconds.
 * The movie builds a frame name from its counter and passes it to a resolver, which can split the
 * name again into an atlas sheet and frame number. The quit panel comes from the current layout
 * library, starts hidden, and saves progress before asking the host to quit.
 */
#include "ui/widgets.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "audio/sound_manager.h"
#include "core/game_name.h"
#include "gfx/camera_control.h"
#include "platform/log.h"
#include "platform/ui/layout.h"
#include "services/game_services.h"
#include "services/saved_progress.h"
#include "ui/image_text.h"
#include "ui/screen_host.h"

namespace tc {

// Null for an unknown sheet or a frame past its end, so callers must check.
const platform::Sprite* AtlasSprite(const platform::Atlas& atlas, std::string_view name, size_t frame) {
    const platform::SpriteSheet* sheet = atlas.Find(name);
    if (!sheet || frame >= sheet->frames.size()) return nullptr;
    return sheet->frames[frame];
}

// --- SpriteMovie ---

void SpriteMovie::Start() {
    soundEvents.clear();
    // The two lists are paired by index and extra entries in the longer one are ignored. If a
    // frame is listed twice, the later name wins.
    for (size_t i = 0; i < std::min(soundFrames.size(), soundNames.size()); ++i) soundEvents[soundFrames[i]] = soundNames[i];
    if (img) loadedFrame = img->sprite();
}

// The number is padded to at least leadingZeros + 1 digits: with leadingZeros 3, frame 7 gives
// "0007" and frame 12 gives "0012".
std::string SpriteMovie::FrameName(int frame) const {
    std::string digits = std::to_string(frame);
    while (int(digits.size()) < leadingZeros + 1) digits = "0" + digits;
    return framesFolder + digits;
}

void SpriteMovie::Update() {
    if (paused) return;
    if (startDelay > 0) {
        --startDelay;
        return;
    }
    if (count < lastFrame) {
        ++count;
        if (auto it = soundEvents.find(count); it != soundEvents.end()) SoundManager::PlaySound(it->second, 1);
        // A frame that cannot be resolved leaves the previous sprite up, but the count still
        // advances and its sound still plays.
        const platform::Sprite* s = resolve ? resolve(FrameName(count)) : nullptr;
        if (s) {
            loadedFrame = s;
            if (img) img->SetSprite(s);
        }
        // Refilled on every frame shown, so the hold after the last frame is full on each loop.
        endCount = endDelay;
        return;
    }
    if (endCount > 0) {
        --endCount;
    } else if (loopFrame >= 0) {
        // One before the loop frame, because the next Update increments first. With endDelay 2,
        // two steps hold the last frame, the third rewinds and the fourth shows loopFrame. A
        // negative loopFrame stays on the last frame.
        count = loopFrame - 1;
        hasLooped = true;
    }
}

SpriteMovie::Resolver SpriteMovie::AtlasFrames(const platform::Atlas& atlas) {
    // The atlas is captured by reference and must outlive the resolver.
    return [&atlas](const std::string& name) -> const platform::Sprite* {
        size_t digits = name.size();
        while (digits > 0 && std::isdigit(static_cast<unsigned char>(name[digits - 1]))) --digits;
        // The trailing digits are the frame: "walk0012" means sheet "walk", frame 12. A name
        // without trailing digits has no frame, and a sheet name must not itself end in a digit,
        // as that would join the number.
        if (digits == name.size()) return nullptr;
        return AtlasSprite(atlas, name.substr(0, digits), size_t(std::stoul(name.substr(digits))));
    };
}

// --- Carousel ---

void Carousel::Attach(platform::Node& holder) {
    holder_ = &holder;
    // The holder's place for page 0; page targets are measured from it.
    home_ = holder.localPosition;
    state = State::IDLE;
    ShowPages(false);
}

void Carousel::ShowPages(bool all) {
    if (!holder_) return;
    for (size_t i = 0; i < holder_->childCount(); ++i) holder_->child(i)->SetActive(all || int(i) == page);
}

void Carousel::GotoPage(int n, bool animate) {
    // A page out of range is ignored, which stops Next and Prev at the ends.
    if (n > maxPage || n < minPage) return;
    page = n;
    if (!holder_) return;
    // The holder moves left as pages go up: with home_.x 0 and pageWidth 160, page 2 puts it at
    // -320.
    const platform::Vec3 target{home_.x - pageWidth * float(page), home_.y, home_.z};
    if (!animate) {
        holder_->localPosition = target;
        state = State::IDLE;
        ShowPages(false);
        return;
    }
    from_ = holder_->localPosition;
    to_ = target;
    step_ = 0;
    state = State::TRAVELLING;
    // Every page is active during the trip so that those passing by are seen; Update hides the
    // others on the step after arrival.
    ShowPages(true);
}

void Carousel::Next() {
    if (state != State::TRAVELLING) GotoPage(page + 1, true);
}

void Carousel::Prev() {
    if (state != State::TRAVELLING) GotoPage(page - 1, true);
}

void Carousel::Update() {
    if (state != State::TRAVELLING || !holder_) return;
    if (step_ < delay) {
        ++step_;
        // Cubic ease-out.
        const float t = float(step_) / float(std::max(1, delay));
        // With delay 10, step 5 gives t = 0.5 and k = 0.875; step 10 gives k = 1, exactly the
        // target.
        const float k = 1 - std::pow(1 - t, 3.f);
        holder_->localPosition = {from_.x + (to_.x - from_.x) * k, from_.y + (to_.y - from_.y) * k, from_.z};
        return;
    }
    state = State::IDLE;
    ShowPages(false);
}

// --- AndroidQuit ---

void AndroidQuit::Build(platform::Node& parent, const platform::Atlas& atlas) {
    const platform::ui::LayoutLibrary* lib = platform::ui::LayoutLibrary::current;
    // Without a library or the layout, root stays null, and Show and Hide then do nothing.
    if (!lib) return;
    root = lib->Build("quitConfirm", parent, {&atlas, nullptr, nullptr});
    if (!root) return;
    if (auto* q = platform::ui::Element::Find(root->node(), "Panel/question")) {
        // The font has no question mark: the question is the words alone.
        if (auto* text = q->Get<ImageText>()) text->SetText(Question());
    }
    if (auto* yes = platform::ui::Element::Find(root->node(), "Panel/YesButton")) {
        if (auto* b = yes->Get<platform::ui::Button>()) {
            b->AddListener([] { SoundManager::UIButtonSound(); });
            b->AddListener([] { Quit(); });
        }
    }
    if (auto* no = platform::ui::Element::Find(root->node(), "Panel/NoButton")) {
        if (auto* b = no->Get<platform::ui::Button>()) {
            b->AddListener([] { SoundManager::UIBackButtonSound(); });
            // The listener holds this, so the object must outlive the button.
            b->AddListener([this] { Hide(); });
        }
    }
    Hide();
}

void AndroidQuit::Show() {
    if (!root) return;
    root->SetActive(true);
    // Focus starts on the choice that keeps the game running.
    if (auto* no = platform::ui::Element::Find(root->node(), "Panel/NoButton"))
        platform::ui::UiSystem::SetFocus(no->Get<platform::ui::Button>());
}

void AndroidQuit::Hide() {
    if (!root) return;
    root->SetActive(false);
}

std::string AndroidQuit::Question() { return "quit " + std::string(kGameName); }

bool AndroidQuit::shown() const {
    return root && root->node().activeSelf();
}

void AndroidQuit::Quit() {
    platform::Log::Line("quit");
    // Must come before the host's quit callback, which may end the program.
    SavedProgress::Flush();
    if (ScreenHost::inst && ScreenHost::inst->quit) ScreenHost::inst->quit();
}

}  // namespace tc
