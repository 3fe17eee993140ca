/*
 * Turns SDL's events into calls on Input and flags in AppEvents. Handle sorts the events: keys go
 * to HandleKey, window changes to HandleWindow, and mouse, touch and pad events are translated on
 * the spot. Fullscreen and resize requests wait as flags until a Take call reads and clears them.
 * SetWindowGeometry has to run before pointer events and again after a resize, because positions
 * are converted with the sizes it stored. One controller is open at a time, and input from other
 * pads is dropped.
 */
#include "platform/sdl/sdl_input.h"

#include <algorithm>
#include <cmath>

namespace platform::sdl {

// The scancode, which names a position on the keyboard, decides first, so W, A, S and D keep their
// places on other layouts. The key code is a fallback for events without a scancode.
Key KeyFromSdl(const SDL_Keysym& keysym) {
    switch (keysym.scancode) {
        case SDL_SCANCODE_UP: return Key::Up;
        case SDL_SCANCODE_DOWN: return Key::Down;
        case SDL_SCANCODE_LEFT: return Key::Left;
        case SDL_SCANCODE_RIGHT: return Key::Right;
        case SDL_SCANCODE_W: return Key::W;
        case SDL_SCANCODE_A: return Key::A;
        case SDL_SCANCODE_S: return Key::S;
        case SDL_SCANCODE_D: return Key::D;
        case SDL_SCANCODE_R: return Key::R;
        case SDL_SCANCODE_P: return Key::P;
        case SDL_SCANCODE_ESCAPE:
        case SDL_SCANCODE_AC_BACK:  // a phone's back key
            return Key::Escape;
        case SDL_SCANCODE_RETURN:
        case SDL_SCANCODE_KP_ENTER: return Key::Return;
        case SDL_SCANCODE_SPACE: return Key::Space;
        case SDL_SCANCODE_BACKSPACE: return Key::Backspace;
        case SDL_SCANCODE_TAB: return Key::Tab;
        case SDL_SCANCODE_F11: return Key::F11;
        case SDL_SCANCODE_LALT: return Key::LeftAlt;
        case SDL_SCANCODE_RALT: return Key::RightAlt;
        case SDL_SCANCODE_LSHIFT:
        case SDL_SCANCODE_RSHIFT: return Key::Shift;
        default: break;
    }
    // A known position outside the table ends here. On an AZERTY keyboard the key that types w
    // sits at SDL_SCANCODE_Z; going on to the key code would make it a second Key::W.
    if (keysym.scancode != SDL_SCANCODE_UNKNOWN) return Key::Unknown;
    // Some keyboards (and hand-made events) carry only a key code.
    switch (keysym.sym) {
        case SDLK_UP: return Key::Up;
        case SDLK_DOWN: return Key::Down;
        case SDLK_LEFT: return Key::Left;
        case SDLK_RIGHT: return Key::Right;
        case SDLK_w: return Key::W;
        case SDLK_a: return Key::A;
        case SDLK_s: return Key::S;
        case SDLK_d: return Key::D;
        case SDLK_r: return Key::R;
        case SDLK_p: return Key::P;
        case SDLK_ESCAPE:
        case SDLK_AC_BACK: return Key::Escape;
        case SDLK_RETURN:
        case SDLK_KP_ENTER: return Key::Return;
        case SDLK_SPACE: return Key::Space;
        case SDLK_BACKSPACE: return Key::Backspace;
        case SDLK_TAB: return Key::Tab;
        case SDLK_F11: return Key::F11;
        case SDLK_LALT: return Key::LeftAlt;
        case SDLK_RALT: return Key::RightAlt;
        case SDLK_LSHIFT:
        case SDLK_RSHIFT: return Key::Shift;
        default: return Key::Unknown;
    }
}

// The reverse of KeyFromSdl, with one scancode for each key: Shift gives the left one and Return
// the main one. Feeding the result back through KeyFromSdl yields the same key.
SDL_Scancode ScancodeFromKey(Key k) {
    switch (k) {
        case Key::Up: return SDL_SCANCODE_UP;
        case Key::Down: return SDL_SCANCODE_DOWN;
        case Key::Left: return SDL_SCANCODE_LEFT;
        case Key::Right: return SDL_SCANCODE_RIGHT;
        case Key::W: return SDL_SCANCODE_W;
        case Key::A: return SDL_SCANCODE_A;
        case Key::S: return SDL_SCANCODE_S;
        case Key::D: return SDL_SCANCODE_D;
        case Key::R: return SDL_SCANCODE_R;
        case Key::P: return SDL_SCANCODE_P;
        case Key::Escape: return SDL_SCANCODE_ESCAPE;
        case Key::Return: return SDL_SCANCODE_RETURN;
        case Key::Space: return SDL_SCANCODE_SPACE;
        case Key::Backspace: return SDL_SCANCODE_BACKSPACE;
        case Key::Tab: return SDL_SCANCODE_TAB;
        case Key::F11: return SDL_SCANCODE_F11;
        case Key::LeftAlt: return SDL_SCANCODE_LALT;
        case Key::RightAlt: return SDL_SCANCODE_RALT;
        case Key::Shift: return SDL_SCANCODE_LSHIFT;
        case Key::Unknown:
        case Key::Count: break;
    }
    return SDL_SCANCODE_UNKNOWN;
}

// The d-pad runs clockwise from up, 4 to 7. Buttons without a number give -1, which callers must
// test before using it as an index.
int PadButtonFromSdl(SDL_GameControllerButton button) {
    switch (button) {
        case SDL_CONTROLLER_BUTTON_A: return 0;
        case SDL_CONTROLLER_BUTTON_B: return 1;
        case SDL_CONTROLLER_BUTTON_X: return 2;
        case SDL_CONTROLLER_BUTTON_Y: return 3;
        case SDL_CONTROLLER_BUTTON_DPAD_UP: return 4;
        case SDL_CONTROLLER_BUTTON_DPAD_RIGHT: return 5;
        case SDL_CONTROLLER_BUTTON_DPAD_DOWN: return 6;
        case SDL_CONTROLLER_BUTTON_DPAD_LEFT: return 7;
        case SDL_CONTROLLER_BUTTON_BACK: return 8;
        case SDL_CONTROLLER_BUTTON_START: return 9;
        case SDL_CONTROLLER_BUTTON_GUIDE: return 10;
        case SDL_CONTROLLER_BUTTON_LEFTSTICK: return 11;
        case SDL_CONTROLLER_BUTTON_RIGHTSTICK: return 12;
        case SDL_CONTROLLER_BUTTON_LEFTSHOULDER: return 13;
        case SDL_CONTROLLER_BUTTON_RIGHTSHOULDER: return 14;
        case SDL_CONTROLLER_BUTTON_MISC1: return 15;
        default: return -1;
    }
}

namespace {

// The dead zone is Input's: the stick goes in as read.
float StickValue(Sint16 raw) { return std::clamp(raw / 32767.f, -1.f, 1.f); }

}  // namespace

EventTranslator::~EventTranslator() { Shutdown(); }

// Harmless to call twice, since pad_ is null after the first call. It has no Input to work on, so
// held pad buttons are not released as they are in CloseController.
void EventTranslator::Shutdown() {
    if (pad_) SDL_GameControllerClose(pad_);
    pad_ = nullptr;
    padId_ = -1;
}

void EventTranslator::OpenFirstController() {
    if (pad_) return;
    for (int i = 0; i < SDL_NumJoysticks(); ++i) {
        if (SDL_IsGameController(i)) {
            OpenController(i);
            // A controller that fails to open leaves pad_ null, and the search goes on to the next
            // one.
            if (pad_) return;
        }
    }
}

// Call it with pad_ null, or the handle already open is lost. The device index shifts as pads come
// and go, while later events carry the instance id, so that id is what is kept.
void EventTranslator::OpenController(int deviceIndex) {
    pad_ = SDL_GameControllerOpen(deviceIndex);
    if (!pad_) return;
    padId_ = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(pad_));
}

// A pad that is gone sends no more releases, so its held buttons, stick and d-pad are let go here;
// otherwise the game would keep moving.
void EventTranslator::ReleasePad(Input& input) {
    for (int b = 0; b < Input::kButtons; ++b) {
        if (input.GetButton(b)) input.SetPadButton(b, false);
    }
    input.SetPadAxis(PadAxis::LeftX, 0);
    input.SetPadAxis(PadAxis::LeftY, 0);
    hatUp_ = hatDown_ = hatLeft_ = hatRight_ = false;
    input.SetPadHat(false, false, false, false);
}

void EventTranslator::CloseController(Input& input) {
    if (!pad_) return;
    // Kept before padId_ is reset, so the search below can skip this pad if SDL still lists it.
    SDL_JoystickID gone = padId_;
    SDL_GameControllerClose(pad_);
    pad_ = nullptr;
    padId_ = -1;
    ReleasePad(input);
    // The next pad plugged in takes over.
    for (int i = 0; i < SDL_NumJoysticks() && !pad_; ++i) {
        if (SDL_IsGameController(i) && SDL_JoystickGetDeviceInstanceID(i) != gone) OpenController(i);
    }
}

// SDL gives mouse positions in window units, which differ from pixels on high-density screens: a
// 480 wide window with 960 pixels has scaleX_ 2, so x 100 becomes 200. A zero window size falls
// back to a scale of 1 instead of dividing by zero.
void EventTranslator::SetWindowGeometry(int windowWidth, int windowHeight, int pixelWidth, int pixelHeight) {
    scaleX_ = windowWidth > 0 ? float(pixelWidth) / float(windowWidth) : 1.f;
    scaleY_ = windowHeight > 0 ? float(pixelHeight) / float(windowHeight) : 1.f;
    pixelWidth_ = pixelWidth;
    pixelHeight_ = pixelHeight;
}

Vec2 EventTranslator::ToPixels(float windowX, float windowY) const {
    return {windowX * scaleX_, windowY * scaleY_};
}

// With allocate false an unknown finger gives -1, so a move or lift without a matching press can
// be ignored.
int EventTranslator::TouchId(SDL_FingerID finger, bool allocate) {
    auto it = fingers_.find(finger);
    if (it != fingers_.end()) return it->second;
    if (!allocate) return -1;
    // Touch ids are small numbers, reused once a finger lifts, as a phone hands them out.
    int id = 0;
    // Finds the lowest free id. The map is not ordered by id, so the scan restarts after each
    // clash: with 1 and 0 in use, id goes from 0 to 1, then to 2, and the third pass finds no
    // clash. If 0 has lifted and 1 is still down, the new finger gets 0.
    for (bool taken = true; taken; ) {
        taken = false;
        for (const auto& [f, used] : fingers_) {
            if (used == id) {
                taken = true;
                ++id;
                break;
            }
        }
    }
    fingers_[finger] = id;
    return id;
}

// Reading clears the flag, so a request is acted on once; two presses between reads count as one.
bool EventTranslator::TakeFullscreenToggle() {
    bool t = fullscreenToggle_;
    fullscreenToggle_ = false;
    return t;
}

bool EventTranslator::TakeResized() {
    bool r = resized_;
    resized_ = false;
    return r;
}

void EventTranslator::HandleKey(const SDL_KeyboardEvent& k, Input& input) {
    bool down = k.type == SDL_KEYDOWN;
    Key key = KeyFromSdl(k.keysym);
    // Alt is tracked ahead of the early returns below, and its own press and release still reach
    // Input.
    if (key == Key::LeftAlt) leftAlt_ = down;
    if (key == Key::RightAlt) rightAlt_ = down;
    // This also keeps a held Alt+Return from toggling fullscreen over and over.
    if (down && k.repeat) return;  // already held
    if (key == Key::Return) {
        // The modifier state covers an Alt whose press was not seen here, for instance one held
        // since before the window had focus.
        bool alt = leftAlt_ || rightAlt_ || (k.keysym.mod & KMOD_ALT);
        if (down && alt) {
            fullscreenToggle_ = true;
            returnSwallowed_ = true;
            return;
        }
        // Input never saw this press, so its release is dropped too, even when Alt was lifted
        // first.
        if (!down && returnSwallowed_) {
            returnSwallowed_ = false;
            return;
        }
    }
    // Unlike Alt+Return, F11 goes on to Input as well.
    if (key == Key::F11 && down) fullscreenToggle_ = true;
    if (key != Key::Unknown) input.SetKey(key, down);
}

void EventTranslator::HandleWindow(const SDL_WindowEvent& w, Input& input, AppEvents& app) {
    switch (w.event) {
        case SDL_WINDOWEVENT_FOCUS_GAINED: app.focusGained = true; break;
        case SDL_WINDOWEVENT_FOCUS_LOST:
            app.focusLost = true;
            // Key releases made elsewhere never reach us: let go of everything now.
            input.ReleaseAll();
            // The translator's copies must be cleared along with Input, or the next pad button
            // event would send the old d-pad directions again through SetPadHat.
            hatUp_ = hatDown_ = hatLeft_ = hatRight_ = false;
            // A returnSwallowed_ left set would eat the release of a later plain Return and leave
            // that key held.
            leftAlt_ = rightAlt_ = returnSwallowed_ = false;
            // Fingers still on the glass are ignored from here until they press again.
            fingers_.clear();
            break;
        case SDL_WINDOWEVENT_MINIMIZED:
            // minimised_ is shared with the app background events in Handle, so a platform that
            // sends both reports one pause and one resume.
            if (!minimised_) app.paused = true;
            minimised_ = true;
            break;
        case SDL_WINDOWEVENT_RESTORED:
        case SDL_WINDOWEVENT_MAXIMIZED:
        case SDL_WINDOWEVENT_SHOWN:
            // SDL also sends SHOWN for a window that was never minimised; that must not count as a
            // resume.
            if (minimised_) app.resumed = true;
            minimised_ = false;
            break;
        case SDL_WINDOWEVENT_SIZE_CHANGED:
        case SDL_WINDOWEVENT_RESIZED: resized_ = true; break;
        default: break;
    }
}

void EventTranslator::Handle(const SDL_Event& e, Input& input, AppEvents& app) {
    switch (e.type) {
        case SDL_QUIT:
        case SDL_APP_TERMINATING: app.quit = true; break;
        case SDL_APP_WILLENTERBACKGROUND:
            if (!minimised_) app.paused = true;
            minimised_ = true;
            break;
        case SDL_APP_DIDENTERFOREGROUND:
            if (minimised_) app.resumed = true;
            minimised_ = false;
            break;
        case SDL_WINDOWEVENT: HandleWindow(e.window, input, app); break;
        case SDL_KEYDOWN:
        case SDL_KEYUP: HandleKey(e.key, input); break;
        case SDL_TEXTINPUT: input.AddText(e.text.text); break;
        // SDL also reports each touch as a mouse: the touch itself is the pointer, so the copy
        // is dropped (else one tap would press a button twice).
        case SDL_MOUSEMOTION:
            if (e.motion.which == SDL_TOUCH_MOUSEID) break;
            input.SetMousePosition(ToPixels(float(e.motion.x), float(e.motion.y)));
            break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            if (e.button.which == SDL_TOUCH_MOUSEID) break;
            // The position goes in before the button, so a click lands where it happened even if
            // no motion event came first.
            input.SetMousePosition(ToPixels(float(e.button.x), float(e.button.y)));
            // The game numbers mouse buttons 0 left, 1 right, 2 middle.
            int b = e.button.button == SDL_BUTTON_LEFT    ? 0
                    : e.button.button == SDL_BUTTON_RIGHT ? 1
                    : e.button.button == SDL_BUTTON_MIDDLE ? 2
                                                           : -1;
            // Extra side buttons map to -1: they move the pointer but press nothing.
            if (b >= 0) input.SetMouseButton(b, e.type == SDL_MOUSEBUTTONDOWN);
            break;
        }
        case SDL_FINGERDOWN: {
            // Touch positions are fractions of the window, so they are multiplied by the pixel
            // size rather than passed to ToPixels: (0.5, 0.25) in 480 by 852 pixels is (240, 213).
            Vec2 p{e.tfinger.x * float(pixelWidth_), e.tfinger.y * float(pixelHeight_)};
            input.TouchDown(TouchId(e.tfinger.fingerId, true), p);
            break;
        }
        case SDL_FINGERMOTION: {
            int id = TouchId(e.tfinger.fingerId, false);
            if (id >= 0) input.TouchMove(id, {e.tfinger.x * float(pixelWidth_), e.tfinger.y * float(pixelHeight_)});
            break;
        }
        case SDL_FINGERUP: {
            int id = TouchId(e.tfinger.fingerId, false);
            if (id >= 0) {
                input.TouchUp(id, {e.tfinger.x * float(pixelWidth_), e.tfinger.y * float(pixelHeight_)});
                // Erased after TouchUp has used the id; this frees the number for the next finger.
                fingers_.erase(e.tfinger.fingerId);
            }
            break;
        }
        case SDL_CONTROLLERDEVICEADDED:
            // Here which is a device index, as OpenController expects; in the removed event below
            // it is an instance id and is compared with padId_.
            if (!pad_) OpenController(e.cdevice.which);
            break;
        case SDL_CONTROLLERDEVICEREMOVED:
            if (pad_ && e.cdevice.which == padId_) CloseController(input);
            break;
        case SDL_CONTROLLERAXISMOTION:
            if (!pad_ || e.caxis.which != padId_) break;
            // SDL's range is lopsided: -32768 / 32767 falls just below -1, and StickValue clamps
            // it to -1.
            if (e.caxis.axis == SDL_CONTROLLER_AXIS_LEFTX) input.SetPadAxis(PadAxis::LeftX, StickValue(e.caxis.value));
            if (e.caxis.axis == SDL_CONTROLLER_AXIS_LEFTY) input.SetPadAxis(PadAxis::LeftY, StickValue(e.caxis.value));
            break;
        case SDL_CONTROLLERBUTTONDOWN:
        case SDL_CONTROLLERBUTTONUP: {
            if (!pad_ || e.cbutton.which != padId_) break;
            bool down = e.type == SDL_CONTROLLERBUTTONDOWN;
            auto button = static_cast<SDL_GameControllerButton>(e.cbutton.button);
            switch (button) {
                case SDL_CONTROLLER_BUTTON_DPAD_UP: hatUp_ = down; break;
                case SDL_CONTROLLER_BUTTON_DPAD_DOWN: hatDown_ = down; break;
                case SDL_CONTROLLER_BUTTON_DPAD_LEFT: hatLeft_ = down; break;
                case SDL_CONTROLLER_BUTTON_DPAD_RIGHT: hatRight_ = down; break;
                default: break;
            }
            // A d-pad press reaches Input twice, as a hat direction and as button 4 to 7. The hat
            // is sent whole from the four stored flags, so two directions can be held together.
            input.SetPadHat(hatUp_, hatDown_, hatLeft_, hatRight_);
            int n = PadButtonFromSdl(button);
            if (n >= 0) input.SetPadButton(n, down);
            break;
        }
        default: break;
    }
}

}  // namespace platform::sdl
