#pragma once
// SDL's event stream turned into the engine's Input and AppEvents. The state is built from the
// events alone, never from SDL's keyboard or mouse state queries: pushed events (tests) and real
// ones then behave alike.
#include <SDL.h>

#include <cstdint>
#include <map>

#include "platform/input.h"

namespace platform::sdl {

// The engine key for an SDL key, by physical position first (WASD stays WASD on any layout),
// then by key code; Key::Unknown for keys the game does not read.
Key KeyFromSdl(const SDL_Keysym& keysym);
// The physical key KeyFromSdl reads as k; SDL_SCANCODE_UNKNOWN for Key::Unknown.
SDL_Scancode ScancodeFromKey(Key k);

// The engine's pad button number for an SDL game controller button, or -1. The d-pad reads as
// buttons 4 to 7 (up, right, down, left: the order the game reads them in) as well as through
// the movement axes.
int PadButtonFromSdl(SDL_GameControllerButton button);

class EventTranslator {
public:
    EventTranslator() = default;
    ~EventTranslator();
    EventTranslator(const EventTranslator&) = delete;
    EventTranslator& operator=(const EventTranslator&) = delete;

    // Opens the first game controller already plugged in (SDL also reports those as added
    // devices, but only once the event queue is pumped).
    void OpenFirstController();
    // Closes the controller (before SDL's controller subsystem goes).
    void Shutdown();

    // Window coordinates (mouse) and the window's size (touches are reported 0..1 of it) to
    // output pixels.
    void SetWindowGeometry(int windowWidth, int windowHeight, int pixelWidth, int pixelHeight);

    void Handle(const SDL_Event& e, Input& input, AppEvents& app);

    // Set by F11 and Alt+Enter; cleared when read.
    bool TakeFullscreenToggle();
    // Set when the window's size changed; cleared when read.
    bool TakeResized();
    bool minimised() const { return minimised_; }
    bool hasController() const { return pad_ != nullptr; }
    SDL_JoystickID controllerId() const { return padId_; }

private:
    void HandleKey(const SDL_KeyboardEvent& k, Input& input);
    void HandleWindow(const SDL_WindowEvent& w, Input& input, AppEvents& app);
    void OpenController(int deviceIndex);
    void CloseController(Input& input);
    void ReleasePad(Input& input);
    Vec2 ToPixels(float windowX, float windowY) const;
    int TouchId(SDL_FingerID finger, bool allocate);

    SDL_GameController* pad_ = nullptr;
    SDL_JoystickID padId_ = -1;
    bool hatUp_ = false, hatDown_ = false, hatLeft_ = false, hatRight_ = false;

    float scaleX_ = 1, scaleY_ = 1;
    int pixelWidth_ = 0, pixelHeight_ = 0;
    std::map<SDL_FingerID, int> fingers_;

    bool leftAlt_ = false, rightAlt_ = false;
    bool returnSwallowed_ = false;  // the Enter of an Alt+Enter is the window's, not the game's
    bool fullscreenToggle_ = false;
    bool resized_ = false;
    bool minimised_ = false;
};

}  // namespace platform::sdl
