/*
 * Turns the press, move and release reports of a back end into per-frame state that the game can
 * poll. The setters compare a report with the held state to find the moment of change; the getters
 * read the result. BeginFrame has to run before a frame's reports are fed in, since it wipes the
 * edges and typed text of the frame before, while held keys, buttons, stick and d-pad carry over.
 * Key names and their lookup share one table indexed by the enum value.
 */
#include "platform/input.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <iterator>

namespace platform {

namespace {

// Indexed by the value of Key, so the order must follow the enum. The assert below checks the
// count and would not notice two swapped names.
constexpr std::string_view kKeyNames[] = {
    "Unknown", "Up", "Down", "Left", "Right", "W", "A", "S", "D", "R", "P",
    "Escape", "Return", "Space", "Backspace", "Tab", "F11", "LeftAlt", "RightAlt", "Shift",
};
static_assert(std::size(kKeyNames) == static_cast<size_t>(Key::Count), "every key has a name");

bool SameName(std::string_view a, std::string_view b) {
    // The sizes are compared first because this form of std::equal reads as many characters of b
    // as a has.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

// -1, 0 or 1 from two opposing digital inputs; the stick wins when it is further from the centre.
float Combine(bool positive, bool negative, float stick) {
    const float digital = float(positive) - float(negative);
    if (std::fabs(stick) < Input::kStickDeadZone) stick = 0;
    // On a tie the digital side wins. With right held and the stick at -0.6 the result is 1; with
    // both directions held digital is 0, so a stick at 0.3 gives 0.3.
    return std::fabs(stick) > std::fabs(digital) ? stick : digital;
}

}  // namespace

std::string_view KeyName(Key k) {
    const auto i = static_cast<size_t>(k);
    return i < std::size(kKeyNames) ? kKeyNames[i] : kKeyNames[0];
}

Key KeyFromName(std::string_view name) {
    // Starts past slot 0, so the word "Unknown" matches nothing and ends in the same answer as a
    // wrong name.
    for (size_t i = 1; i < std::size(kKeyNames); ++i) {
        if (SameName(name, kKeyNames[i])) return static_cast<Key>(i);
    }
    return Key::Unknown;
}

float Input::GetAxisRaw(std::string_view axis) const {
    if (axis == "Horizontal") {
        return Combine(GetKey(Key::Right) || GetKey(Key::D) || hatRight_, GetKey(Key::Left) || GetKey(Key::A) || hatLeft_,
                       axes_[static_cast<size_t>(PadAxis::LeftX)]);
    }
    if (axis == "Vertical") {
        // The pad reports y growing downward; the axis grows upward.
        return Combine(GetKey(Key::Up) || GetKey(Key::W) || hatUp_, GetKey(Key::Down) || GetKey(Key::S) || hatDown_,
                       -axes_[static_cast<size_t>(PadAxis::LeftY)]);
    }
    return 0;
}

void Input::BeginFrame() {
    down_.fill(false);
    up_.fill(false);
    padDown_.fill(false);
    mouseDown_.fill(false);
    mouseUp_.fill(false);
    text_.clear();
    // Ended touches must go before the phases are reset, or they would turn Stationary and stay in
    // the list.
    std::erase_if(touches_, [](const Touch& t) { return t.phase == Touch::Phase::Ended; });
    for (Touch& t : touches_) t.phase = Touch::Phase::Stationary;
}

void Input::SetKey(Key k, bool pressed) {
    const size_t i = Index(k);
    if (i == 0) return;
    // Both edges are judged against the old held state, which is why held_ is written last.
    if (pressed && !held_[i]) down_[i] = true;
    if (!pressed && held_[i]) up_[i] = true;
    held_[i] = pressed;
}

void Input::SetPadButton(int n, bool pressed) {
    if (n < 0 || n >= kButtons) return;
    if (pressed && !padHeld_[n]) padDown_[n] = true;
    padHeld_[n] = pressed;
}

void Input::SetPadAxis(PadAxis a, float value) {
    const auto i = static_cast<size_t>(a);
    if (i >= axes_.size()) return;
    // std::clamp would let a NaN through, so any non-finite value becomes 0 first; infinity
    // therefore reads as centred, not as 1.
    axes_[i] = std::clamp(std::isfinite(value) ? value : 0.f, -1.f, 1.f);
}

void Input::SetPadHat(bool up, bool down, bool left, bool right) {
    hatUp_ = up;
    hatDown_ = down;
    hatLeft_ = left;
    hatRight_ = right;
}

void Input::SetMouseButton(int b, bool pressed) {
    if (b < 0 || b >= 3) return;
    if (pressed && !mouseHeld_[b]) mouseDown_[b] = true;
    if (!pressed && mouseHeld_[b]) mouseUp_[b] = true;
    mouseHeld_[b] = pressed;
}

void Input::TouchDown(int id, Vec2 p) {
    for (Touch& t : touches_) {
        if (t.id == id) {
            // Lifted and put down again within one frame: a new touch of the same finger.
            t.position = p;
            t.phase = Touch::Phase::Began;
            return;
        }
    }
    touches_.push_back({id, p, Touch::Phase::Began});
}

void Input::TouchMove(int id, Vec2 p) {
    for (Touch& t : touches_) {
        if (t.id != id || t.phase == Touch::Phase::Ended) continue;
        t.position = p;
        if (t.phase != Touch::Phase::Began) t.phase = Touch::Phase::Moved;
        return;
    }
}

void Input::TouchUp(int id, Vec2 p) {
    for (Touch& t : touches_) {
        if (t.id != id || t.phase == Touch::Phase::Ended) continue;
        t.position = p;
        t.phase = Touch::Phase::Ended;
        return;
    }
}

void Input::ReleaseAll() {
    // Goes through the setters, so keys that were held get their release edge and the others get
    // none.
    for (size_t i = 1; i < kKeys; ++i) SetKey(static_cast<Key>(i), false);
    for (int b = 0; b < kButtons; ++b) SetPadButton(b, false);
    axes_.fill(0);
    SetPadHat(false, false, false, false);
    for (int b = 0; b < 3; ++b) SetMouseButton(b, false);
    // The touches stay listed as Ended until the next BeginFrame removes them, so the game can
    // still see them lift.
    for (Touch& t : touches_) t.phase = Touch::Phase::Ended;
}

}  // namespace platform
