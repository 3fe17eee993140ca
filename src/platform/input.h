#pragma once
// The input state of one frame: keys pressed this frame and held, the two movement axes, pad
// buttons 4 to 7, pointer and touches, typed text. A back end (SDL events, or a headless
// script) feeds it; the game only reads it.
#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "platform/math.h"

namespace platform {

enum class Key {
    Unknown = 0,
    Up, Down, Left, Right,
    W, A, S, D,
    R, P, Escape, Return, Space, Backspace, Tab,
    F11, LeftAlt, RightAlt,
    Shift,  // either shift key
    Count
};
std::string_view KeyName(Key k);
Key KeyFromName(std::string_view name);  // "Up", "W", "Escape", ...; Unknown when not a key

enum class PadAxis { LeftX, LeftY, Count };  // -1..1, y positive downward as the pad reports it

struct Touch {
    int id = 0;
    Vec2 position;  // screen pixels, origin top-left
    enum class Phase { Began, Moved, Stationary, Ended } phase = Phase::Began;
};

class Input {
public:
    // --- game side ---
    bool GetKeyDown(Key k) const { return down_[Index(k)]; }
    bool GetKey(Key k) const { return held_[Index(k)]; }
    bool GetKeyUp(Key k) const { return up_[Index(k)]; }
    // "Horizontal": right positive; "Vertical": up positive. Raw: -1, 0 or 1 from keys and the
    // d-pad, the stick's value when it is further from the centre. Unknown names read 0.
    // Keys: arrows and W/A/S/D. A stick inside kStickDeadZone reads 0, so a resting pad that
    // drifts a little does not walk the player.
    float GetAxisRaw(std::string_view axis) const;
    static constexpr float kStickDeadZone = 0.2f;
    // Pad buttons by number (the game uses 4 to 7); 0..15.
    bool GetButton(int n) const { return n >= 0 && n < kButtons && padHeld_[n]; }
    bool GetButtonDown(int n) const { return n >= 0 && n < kButtons && padDown_[n]; }

    Vec2 mousePosition() const { return mouse_; }  // screen pixels, origin top-left
    bool GetMouseButton(int b) const { return b >= 0 && b < 3 && mouseHeld_[b]; }
    bool GetMouseButtonDown(int b) const { return b >= 0 && b < 3 && mouseDown_[b]; }
    bool GetMouseButtonUp(int b) const { return b >= 0 && b < 3 && mouseUp_[b]; }
    const std::vector<Touch>& touches() const { return touches_; }
    const std::string& inputString() const { return text_; }  // typed this frame

    // --- back end side ---
    // Starts a new frame: clears the pressed/released edges and the typed text; ended touches go
    // and the others become Stationary.
    void BeginFrame();
    // Repeats of the same state make no new edge. A press and a release between two frames leave
    // GetKeyDown and GetKeyUp set for the next step and GetKey false. Unknown is ignored.
    void SetKey(Key k, bool pressed);
    void SetPadButton(int n, bool pressed);
    void SetPadAxis(PadAxis a, float value);
    // D-pad directions held (separate from the stick).
    void SetPadHat(bool up, bool down, bool left, bool right);
    void SetMousePosition(Vec2 p) { mouse_ = p; }
    void SetMouseButton(int b, bool pressed);
    // A touch is Began on the frame it goes down (a move in that frame keeps it Began), Moved
    // when it moved, Stationary otherwise, Ended on the frame it lifts. Moves and lifts of an
    // unknown id are ignored.
    void TouchDown(int id, Vec2 p);
    void TouchMove(int id, Vec2 p);
    void TouchUp(int id, Vec2 p);
    void AddText(std::string_view utf8) { text_ += utf8; }
    // Everything released (focus lost): held keys and buttons get their release edges, the stick
    // and d-pad centre, touches end.
    void ReleaseAll();

    static constexpr int kButtons = 16;

private:
    // Out-of-range values read slot 0 (Unknown), which is never set.
    static size_t Index(Key k) {
        const auto i = static_cast<size_t>(k);
        return i < kKeys ? i : 0;
    }
    static constexpr size_t kKeys = static_cast<size_t>(Key::Count);
    std::array<bool, kKeys> held_{}, down_{}, up_{};
    std::array<bool, kButtons> padHeld_{}, padDown_{};
    std::array<float, static_cast<size_t>(PadAxis::Count)> axes_{};
    bool hatUp_ = false, hatDown_ = false, hatLeft_ = false, hatRight_ = false;
    Vec2 mouse_;
    std::array<bool, 3> mouseHeld_{}, mouseDown_{}, mouseUp_{};
    std::vector<Touch> touches_;
    std::string text_;
};

// The app's lifecycle, as the back end reports it once per frame.
struct AppEvents {
    bool focusGained = false;
    bool focusLost = false;
    bool paused = false;   // minimised / sent to the background
    bool resumed = false;  // restored
    bool quit = false;     // window closed
    void Clear() { *this = AppEvents{}; }
};

}  // namespace platform
