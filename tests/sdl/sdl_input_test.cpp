// The window back end's input, driven with pushed SDL events and SDL's virtual game controller
// through the real engine loop; each step records the Input it saw.
#include <gtest/gtest.h>

#include <initializer_list>
#include <vector>

#include "platform/engine.h"
#include "platform/headless/headless_backend.h"
#include "platform/input_script.h"
#include "platform/sdl/sdl_backend.h"
#include "sdl_test_support.h"

namespace platform::sdl {
namespace {

// What one engine step saw, copied out while the step ran. Both members are held by value, so a
// test can look back at earlier frames after the engine has moved on and changed its own input and
// events.
struct Seen {
    Input input;
    AppEvents events;
};

// Runs a real engine over a hidden SDL window. Tests push SDL events, call Frame() to let the
// engine take them in, and check the copy that onStep recorded. GoogleTest builds a new fixture
// for each test, so seen_ starts empty and no key stays held from one test to the next.
class SdlInput : public ::testing::Test {
protected:
    // The drivers are chosen before the back end is created, since SDL reads that choice when its
    // subsystems start. A skip here leaves engine_ null and the test body unrun; TearDown still
    // runs and has to cope with that.
    void SetUp() override {
        sdltest::UseDrivers();
        SdlOptions o;
        o.hidden = true;
        o.fixedStep = true;
        std::string error;
        auto b = CreateSdlBackend(o, atlas_, &error);
        if (!b) GTEST_SKIP() << "SDL cannot open a window on its dummy video driver: " << error;
        // The plain pointer is taken before the move, because the engine owns the back end from
        // the next line on. It is valid only while engine_ lives.
        backend_ = b.get();
        engine_ = std::make_unique<Engine>(std::move(b));
        // Adds one entry to seen_ for each step, which is how Frame() gets its result.
        engine_->onStep = [this](Engine& e) { seen_.push_back({e.input, e.events}); };
        windowId_ = SDL_GetWindowID(backend_->window());
    }
    // A test that detached its controller itself has set virtualIndex_ back to -1. The detach here
    // is for one that ended early, for instance on a failed ASSERT, and would otherwise leave the
    // device attached for the next test.
    void TearDown() override {
        engine_.reset();
        if (virtualIndex_ >= 0) SDL_JoystickDetachVirtual(virtualIndex_);
    }

    // Pushes the events, runs one engine frame, and returns what its step saw (null: no step ran).
    const Seen* Frame(std::initializer_list<SDL_Event> events = {}) {
        // Each event is copied because SDL_PushEvent takes a non-const pointer and an initializer
        // list's elements are const. It returns 1 when the event was queued, 0 when a filter
        // dropped it and a negative number on error.
        for (SDL_Event e : events) EXPECT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
        const long long before = engine_->stepCount();
        engine_->Frame();
        // The step count tells a frame without a step, as when minimised, from one that recorded
        // something. Without this check the caller would get an older frame's entry.
        if (engine_->stepCount() == before) return nullptr;
        // Points into seen_, so the next Frame() that records a step may reallocate the vector and
        // leave this pointer dangling. Callers take a new pointer from each call or finish with
        // the old one first.
        return &seen_.back();
    }

    // With sym left at SDLK_UNKNOWN the key can be recognised by its scancode alone; passing
    // SDL_SCANCODE_UNKNOWN with a sym tests the opposite route.
    SDL_Event KeyEvent(bool down, SDL_Scancode sc, SDL_Keycode sym = SDLK_UNKNOWN, bool repeat = false,
                       Uint16 mod = 0) {
        SDL_Event e{};
        e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
        e.key.windowID = windowId_;
        e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
        e.key.repeat = repeat ? 1 : 0;
        e.key.keysym.scancode = sc;
        e.key.keysym.sym = sym;
        e.key.keysym.mod = mod;
        return e;
    }
    SDL_Event WindowEvent(SDL_WindowEventID id) {
        SDL_Event e{};
        e.type = SDL_WINDOWEVENT;
        e.window.windowID = windowId_;
        e.window.event = static_cast<Uint8>(id);
        return e;
    }
    // x and y are fractions of the window from 0 to 1, as SDL reports touches. The touch device is
    // the same for all fingers, so the finger id alone tells them apart.
    SDL_Event Finger(Uint32 type, SDL_FingerID id, float x, float y) {
        SDL_Event e{};
        e.type = type;
        e.tfinger.touchId = 1;
        e.tfinger.fingerId = id;
        e.tfinger.x = x;
        e.tfinger.y = y;
        e.tfinger.windowID = windowId_;
        return e;
    }

    // Handed to the back end when it is created. Declared before engine_, it is also destroyed
    // after it.
    Atlas atlas_;
    SdlBackend* backend_ = nullptr;
    std::unique_ptr<Engine> engine_;
    // One entry per step. While every frame runs exactly one step, the index is also the frame
    // number, which the script test relies on.
    std::vector<Seen> seen_;
    Uint32 windowId_ = 0;
    int virtualIndex_ = -1;
};

// The rows share one engine, so each key is released and its axis seen back at 0 before the next
// row; a key still held could change the following axis value. Rows with value 0 check that the
// key leaves that axis alone. Two scancodes may share one engine key, as both shifts do.
TEST_F(SdlInput, KeysArePressedThenHeldThenReleasedFrameByFrame) {
    struct Case {
        SDL_Scancode sc;
        Key key;
        const char* axis;
        float value;
    };
    const Case cases[] = {
        {SDL_SCANCODE_RIGHT, Key::Right, "Horizontal", 1},
        {SDL_SCANCODE_LEFT, Key::Left, "Horizontal", -1},
        {SDL_SCANCODE_UP, Key::Up, "Vertical", 1},
        {SDL_SCANCODE_DOWN, Key::Down, "Vertical", -1},
        {SDL_SCANCODE_W, Key::W, "Vertical", 1},
        {SDL_SCANCODE_A, Key::A, "Horizontal", -1},
        {SDL_SCANCODE_S, Key::S, "Vertical", -1},
        {SDL_SCANCODE_D, Key::D, "Horizontal", 1},
        {SDL_SCANCODE_ESCAPE, Key::Escape, "Horizontal", 0},
        {SDL_SCANCODE_AC_BACK, Key::Escape, "Vertical", 0},
        {SDL_SCANCODE_LSHIFT, Key::Shift, "Horizontal", 0},
        {SDL_SCANCODE_RSHIFT, Key::Shift, "Vertical", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(KeyName(c.key)) + " " + SDL_GetScancodeName(c.sc));
        const Seen* s = Frame({KeyEvent(true, c.sc)});
        ASSERT_TRUE(s);
        EXPECT_TRUE(s->input.GetKeyDown(c.key));
        EXPECT_TRUE(s->input.GetKey(c.key));
        EXPECT_EQ(s->input.GetAxisRaw(c.axis), c.value);

        s = Frame({KeyEvent(true, c.sc, SDLK_UNKNOWN, true)});  // the key repeating
        EXPECT_FALSE(s->input.GetKeyDown(c.key));
        EXPECT_TRUE(s->input.GetKey(c.key));
        s = Frame();
        EXPECT_TRUE(s->input.GetKey(c.key));
        EXPECT_EQ(s->input.GetAxisRaw(c.axis), c.value);

        s = Frame({KeyEvent(false, c.sc)});
        EXPECT_TRUE(s->input.GetKeyUp(c.key));
        EXPECT_FALSE(s->input.GetKey(c.key));
        EXPECT_EQ(s->input.GetAxisRaw(c.axis), 0);
    }
    // A key known only by its key code still counts.
    const Seen* s = Frame({KeyEvent(true, SDL_SCANCODE_UNKNOWN, SDLK_r)});
    EXPECT_TRUE(s->input.GetKeyDown(Key::R));
    // Pushed events never reach SDL's own keyboard state; ours comes from the events alone.
    EXPECT_EQ(SDL_GetKeyboardState(nullptr)[SDL_SCANCODE_RIGHT], 0);
}

// What the scripted window play types: every engine key pushed by the back end comes back through
// the event stream as that key, pressed on one frame and released on the next.
TEST_F(SdlInput, EveryPushedKeyIsReadBackAsThatKey) {
    // Walks the enum itself, so a key added before Key::Count is tested without a change here.
    // Each key is let go before the next is pushed; otherwise a held LeftAlt could turn a later
    // Return into the fullscreen toggle, which is kept from the game.
    for (int i = int(Key::Unknown) + 1; i < int(Key::Count); ++i) {
        const Key k = Key(i);
        SCOPED_TRACE(std::string(KeyName(k)));
        ASSERT_TRUE(backend_->PushKey(k, true)) << SDL_GetError();
        const Seen* s = Frame();
        ASSERT_TRUE(s);
        EXPECT_TRUE(s->input.GetKeyDown(k));
        ASSERT_TRUE(backend_->PushKey(k, false)) << SDL_GetError();
        s = Frame();
        EXPECT_TRUE(s->input.GetKeyUp(k));
        EXPECT_FALSE(s->input.GetKey(k));
    }
    EXPECT_FALSE(backend_->PushKey(Key::Unknown, true));
}

// An --input script in the window: the events pushed on their frames reach each step exactly as
// the headless back end feeds the same script, key, mouse, text and focus alike.
TEST_F(SdlInput, AScriptPushedIntoTheWindowIsSeenAsTheHeadlessBackEndFeedsIt) {
    InputScript script;
    std::string error;
    // The text is longer than one SDL text event holds, with a two-byte character on the split.
    const std::string text = std::string(30, 'x') + "\xc3\xa9" + "and more";
    // The text is 40 bytes: 30 x's, two for the accented letter and eight for the rest. An SDL 2
    // text event holds 31 bytes and a NUL, so a cut at that limit falls between the letter's two
    // bytes. Right and Shift are pressed and never released by the script, which leaves them held
    // when focus is lost on frame 7.
    ASSERT_TRUE(
        ParseInputScript("0 press Right\n"
                         "1 tap Space\n"
                         "1 press Shift\n"
                         "2 click 10 20\n"
                         "4 mouse down 30 40\n"
                         "5 mouse move 35 41\n"
                         "6 mouse up 50 42\n"
                         "6 text " +
                             text +
                             "\n"
                             "7 focus lost\n"
                             "8 focus gained\n"
                             "8 press Up\n",
                         "t", script, error))
        << error;
    // The last script entry is on frame 8, so frame 9 runs with nothing pushed and shows that
    // one-frame states such as key down have ended in both back ends.
    const long long frames = 10;

    std::vector<Seen> headless;
    {
        auto b = std::make_unique<HeadlessBackend>();
        b->script = script;
        Engine engine(std::move(b));
        engine.onStep = [&headless](Engine& e) { headless.push_back({e.input, e.events}); };
        engine.Run(frames);
    }
    for (long long f = 0; f < frames; ++f) {
        // Pushes just the entries of frame f, right before the frame that is to see them, so that
        // seen_[f] lines up with the headless run's step f.
        ASSERT_TRUE(backend_->PushScripted(script, f)) << SDL_GetError();
        ASSERT_TRUE(Frame()) << "frame " << f;
    }
    // The loop below indexes both vectors by the same frame number, so a difference in length has
    // to end the test here.
    ASSERT_EQ(seen_.size(), headless.size());
    for (size_t f = 0; f < seen_.size(); ++f) {
        SCOPED_TRACE("frame " + std::to_string(f));
        const Input& w = seen_[f].input;
        const Input& h = headless[f].input;
        for (Key k : {Key::Right, Key::Space, Key::Shift, Key::Up}) {
            EXPECT_EQ(w.GetKeyDown(k), h.GetKeyDown(k)) << KeyName(k);
            EXPECT_EQ(w.GetKey(k), h.GetKey(k)) << KeyName(k);
            EXPECT_EQ(w.GetKeyUp(k), h.GetKeyUp(k)) << KeyName(k);
        }
        EXPECT_EQ(w.GetMouseButtonDown(0), h.GetMouseButtonDown(0));
        EXPECT_EQ(w.GetMouseButton(0), h.GetMouseButton(0));
        EXPECT_EQ(w.GetMouseButtonUp(0), h.GetMouseButtonUp(0));
        EXPECT_EQ(w.mousePosition(), h.mousePosition());
        EXPECT_EQ(w.inputString(), h.inputString());
        EXPECT_EQ(seen_[f].events.focusLost, headless[f].events.focusLost);
        EXPECT_EQ(seen_[f].events.focusGained, headless[f].events.focusGained);
    }
    // And the script did happen: the drag ended where it said, the text came whole, focus went.
    EXPECT_EQ(seen_[6].input.mousePosition(), Vec2(50, 42));
    EXPECT_EQ(seen_[6].input.inputString(), text);
    EXPECT_TRUE(seen_[6].input.GetKey(Key::Shift));
    EXPECT_TRUE(seen_[7].events.focusLost);
    // The script has no release for Right, pressed on frame 0; losing focus is what let it go.
    EXPECT_FALSE(seen_[7].input.GetKey(Key::Right));
    EXPECT_TRUE(seen_[8].input.GetKeyDown(Key::Up));
}

TEST_F(SdlInput, AltEnterAndF11ToggleFullscreenAndTheEnterIsNotTheGames) {
    ASSERT_FALSE(backend_->fullscreen());
    // Alt comes first in the queue, so it already counts as held when Return arrives in the same
    // frame.
    const Seen* s = Frame({KeyEvent(true, SDL_SCANCODE_LALT), KeyEvent(true, SDL_SCANCODE_RETURN)});
    EXPECT_TRUE(backend_->fullscreen());
    EXPECT_TRUE(s->input.GetKey(Key::LeftAlt));
    EXPECT_FALSE(s->input.GetKeyDown(Key::Return));
    s = Frame({KeyEvent(false, SDL_SCANCODE_RETURN), KeyEvent(false, SDL_SCANCODE_LALT)});
    // The release is withheld along with the press; the game would otherwise see a key come up
    // that it never saw go down.
    EXPECT_FALSE(s->input.GetKeyUp(Key::Return));

    s = Frame({KeyEvent(true, SDL_SCANCODE_F11)});
    // Alt+Enter had turned fullscreen on, so F11 turns it off. Unlike that Enter, F11 still
    // reaches the game as a key.
    EXPECT_FALSE(backend_->fullscreen());
    EXPECT_TRUE(s->input.GetKeyDown(Key::F11));
    Frame({KeyEvent(false, SDL_SCANCODE_F11)});

    // The modifier alone marks Alt too (the Alt press happened before the window had focus).
    Frame({KeyEvent(true, SDL_SCANCODE_RETURN, SDLK_RETURN, false, KMOD_RALT)});
    EXPECT_TRUE(backend_->fullscreen());
    Frame({KeyEvent(false, SDL_SCANCODE_RETURN)});

    // A plain Enter is the game's.
    s = Frame({KeyEvent(true, SDL_SCANCODE_RETURN)});
    EXPECT_TRUE(s->input.GetKeyDown(Key::Return));
    // Still on from the Enter with the Alt modifier; a plain Enter that toggled would have turned
    // it off.
    EXPECT_TRUE(backend_->fullscreen());
}

TEST_F(SdlInput, MouseTouchesAndText) {
    SDL_Event move{};
    move.type = SDL_MOUSEMOTION;
    move.motion.windowID = windowId_;
    move.motion.x = 100;
    move.motion.y = 200;
    // The press carries a position other than the last motion's, so the pointer has to follow
    // button events too. SDL's right button is the engine's button 1. The state field stays zero
    // for press and release alike, leaving the event type to tell them apart.
    SDL_Event press{};
    press.type = SDL_MOUSEBUTTONDOWN;
    press.button.windowID = windowId_;
    press.button.button = SDL_BUTTON_RIGHT;
    press.button.x = 110;
    press.button.y = 210;
    const Seen* s = Frame({move});
    EXPECT_EQ(s->input.mousePosition(), Vec2(100, 200));
    s = Frame({press});
    EXPECT_TRUE(s->input.GetMouseButtonDown(1));
    EXPECT_EQ(s->input.mousePosition(), Vec2(110, 210));
    press.type = SDL_MOUSEBUTTONUP;
    s = Frame({press});
    EXPECT_TRUE(s->input.GetMouseButtonUp(1));
    EXPECT_FALSE(s->input.GetMouseButton(1));

    // Touches are reported in window fractions; the game gets pixels and small reusable ids.
    s = Frame({Finger(SDL_FINGERDOWN, 77, 0.5f, 0.25f), Finger(SDL_FINGERDOWN, 78, 0.25f, 0.5f)});
    ASSERT_EQ(s->input.touches().size(), 2u);
    EXPECT_EQ(s->input.touches()[0].id, 0);
    // The default window is 480 x 852, so (0.5, 0.25) becomes (240, 213).
    EXPECT_EQ(s->input.touches()[0].position, Vec2(240, 213));
    EXPECT_EQ(s->input.touches()[0].phase, Touch::Phase::Began);
    EXPECT_EQ(s->input.touches()[1].id, 1);
    s = Frame({Finger(SDL_FINGERMOTION, 77, 0.5f, 0.5f)});
    EXPECT_EQ(s->input.touches()[0].phase, Touch::Phase::Moved);
    EXPECT_EQ(s->input.touches()[0].position, Vec2(240, 426));
    EXPECT_EQ(s->input.touches()[1].phase, Touch::Phase::Stationary);
    s = Frame({Finger(SDL_FINGERUP, 77, 0.5f, 0.5f)});
    EXPECT_EQ(s->input.touches()[0].phase, Touch::Phase::Ended);
    s = Frame({Finger(SDL_FINGERDOWN, 79, 0.1f, 0.1f)});
    // The lifted finger was listed once more as Ended and is gone now. Finger 78 has moved up to
    // index 0 and keeps id 1, while the new finger follows it with id 0: a touch's index is not
    // its id.
    ASSERT_EQ(s->input.touches().size(), 2u);
    EXPECT_EQ(s->input.touches()[1].id, 0);  // the lifted finger's id is free again
    EXPECT_EQ(s->input.touches()[0].id, 1);

    SDL_Event text{};
    text.type = SDL_TEXTINPUT;
    text.text.windowID = windowId_;
    SDL_strlcpy(text.text.text, "h\xc3\xa9", sizeof text.text.text);
    s = Frame({text});
    EXPECT_EQ(s->input.inputString(), "h\xc3\xa9");
    EXPECT_EQ(Frame()->input.inputString(), "");
}

TEST_F(SdlInput, FocusAndMinimiseDriveTheLifecycleAndTheClock) {
    // Right is held so that losing focus has something to release.
    Frame({KeyEvent(true, SDL_SCANCODE_RIGHT)});
    // Focus lost: the step sees it at once (the game pauses itself) and everything held is let go.
    const Seen* s = Frame({WindowEvent(SDL_WINDOWEVENT_FOCUS_LOST)});
    ASSERT_TRUE(s);
    EXPECT_TRUE(s->events.focusLost);
    EXPECT_FALSE(s->input.GetKey(Key::Right));
    EXPECT_TRUE(s->input.GetKeyUp(Key::Right));
    s = Frame({WindowEvent(SDL_WINDOWEVENT_FOCUS_GAINED)});
    ASSERT_TRUE(s);
    EXPECT_FALSE(s->events.focusLost);
    EXPECT_TRUE(s->events.focusGained);

    // Minimised: no steps and no drawing until the window is restored.
    const long long drawn = backend_->framesPresented();
    EXPECT_EQ(Frame({WindowEvent(SDL_WINDOWEVENT_MINIMIZED)}), nullptr);
    // Read from the engine, not from seen_, because a minimised frame runs no step that could
    // record it.
    EXPECT_TRUE(engine_->events.paused);
    EXPECT_TRUE(backend_->translator().minimised());
    for (int i = 0; i < 3; ++i) EXPECT_EQ(Frame(), nullptr);
    EXPECT_EQ(backend_->framesPresented(), drawn);
    s = Frame({WindowEvent(SDL_WINDOWEVENT_RESTORED)});
    ASSERT_TRUE(s);
    // No step ran when the pause began, so the first one after the restore reports both the pause
    // and its end.
    EXPECT_TRUE(s->events.paused);
    EXPECT_TRUE(s->events.resumed);
    EXPECT_EQ(backend_->framesPresented(), drawn + 1);
    // A restore that follows no minimise (un-maximising) is no resume.
    s = Frame({WindowEvent(SDL_WINDOWEVENT_RESTORED)});
    EXPECT_FALSE(s->events.resumed);

    SDL_Event quit{};
    quit.type = SDL_QUIT;
    Frame({quit});
    EXPECT_TRUE(engine_->quitRequested());
}

TEST_F(SdlInput, VirtualControllerStickDpadAndButtons) {
    SDL_VirtualJoystickDesc desc;
    SDL_zero(desc);
    desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
    desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
    // One raw axis and one raw button for each SDL controller value, so the enum constants can
    // serve as raw indices in the calls below.
    desc.naxes = SDL_CONTROLLER_AXIS_MAX;
    desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
    desc.name = "test pad";
    virtualIndex_ = SDL_JoystickAttachVirtualEx(&desc);
    ASSERT_GE(virtualIndex_, 0) << SDL_GetError();
    ASSERT_TRUE(SDL_IsGameController(virtualIndex_)) << "SDL has no mapping for its own virtual controller";
    // The back end learns of the new pad from SDL's events during this frame and opens it.
    // SDL_JoystickFromInstanceID finds only opened joysticks, so the lookup below has to come
    // after.
    Frame();
    ASSERT_TRUE(backend_->translator().hasController());
    SDL_Joystick* pad = SDL_JoystickFromInstanceID(backend_->translator().controllerId());
    ASSERT_TRUE(pad);
    // A virtual trigger at raw 0 reads half pressed; released is the bottom of its range.
    SDL_JoystickSetVirtualAxis(pad, SDL_CONTROLLER_AXIS_TRIGGERLEFT, -32768);
    SDL_JoystickSetVirtualAxis(pad, SDL_CONTROLLER_AXIS_TRIGGERRIGHT, -32768);
    Frame();

    // The drift row is 3000 / 32767, about 0.09, and must read as 0. The row at -16384 expects
    // about -0.5, the plain fraction, so values beyond the dead zone are not stretched.
    struct Stick {
        SDL_GameControllerAxis axis;
        Sint16 raw;
        const char* name;
        float value;
    };
    const Stick sticks[] = {
        {SDL_CONTROLLER_AXIS_LEFTX, 32767, "Horizontal", 1},
        {SDL_CONTROLLER_AXIS_LEFTX, 3000, "Horizontal", 0},  // resting drift
        {SDL_CONTROLLER_AXIS_LEFTX, -16384, "Horizontal", -16384 / 32767.f},
        {SDL_CONTROLLER_AXIS_LEFTY, -32768, "Vertical", 1},  // the pad's y grows downward
        {SDL_CONTROLLER_AXIS_LEFTY, 32767, "Vertical", -1},
    };
    for (const Stick& st : sticks) {
        SCOPED_TRACE(st.raw);
        SDL_JoystickSetVirtualAxis(pad, st.axis, st.raw);
        const Seen* s = Frame();
        EXPECT_NEAR(s->input.GetAxisRaw(st.name), st.value, 1e-3);
        SDL_JoystickSetVirtualAxis(pad, st.axis, 0);
        EXPECT_EQ(Frame()->input.GetAxisRaw(st.name), 0);
    }

    // number is the engine's button number, not SDL's: the D-pad runs clockwise from up as 4 to 7.
    // The D-pad also drives the axes; the A row checks that an ordinary button does not.
    struct Button {
        SDL_GameControllerButton button;
        int number;
        const char* axis;
        float value;
    };
    const Button buttons[] = {
        {SDL_CONTROLLER_BUTTON_DPAD_UP, 4, "Vertical", 1},       {SDL_CONTROLLER_BUTTON_DPAD_RIGHT, 5, "Horizontal", 1},
        {SDL_CONTROLLER_BUTTON_DPAD_DOWN, 6, "Vertical", -1},    {SDL_CONTROLLER_BUTTON_DPAD_LEFT, 7, "Horizontal", -1},
        {SDL_CONTROLLER_BUTTON_A, 0, "Horizontal", 0},
    };
    for (const Button& b : buttons) {
        SCOPED_TRACE(b.number);
        SDL_JoystickSetVirtualButton(pad, b.button, SDL_PRESSED);
        const Seen* s = Frame();
        EXPECT_TRUE(s->input.GetButtonDown(b.number));
        EXPECT_EQ(s->input.GetAxisRaw(b.axis), b.value);
        s = Frame();
        EXPECT_FALSE(s->input.GetButtonDown(b.number));
        EXPECT_TRUE(s->input.GetButton(b.number));
        SDL_JoystickSetVirtualButton(pad, b.button, SDL_RELEASED);
        s = Frame();
        EXPECT_FALSE(s->input.GetButton(b.number));
        EXPECT_EQ(s->input.GetAxisRaw(b.axis), 0);
    }

    // Unplugged while held: the pad's state goes with it.
    SDL_JoystickSetVirtualButton(pad, SDL_CONTROLLER_BUTTON_DPAD_LEFT, SDL_PRESSED);
    // With D-pad left held and the stick pulled down, both axes are away from 0, which gives the
    // zero checks after the unplugging their meaning.
    SDL_JoystickSetVirtualAxis(pad, SDL_CONTROLLER_AXIS_LEFTY, 32767);
    ASSERT_TRUE(Frame()->input.GetButton(7));
    SDL_JoystickDetachVirtual(virtualIndex_);
    // Tells TearDown that there is nothing left to detach.
    virtualIndex_ = -1;
    const Seen* s = Frame();
    EXPECT_FALSE(backend_->translator().hasController());
    EXPECT_FALSE(s->input.GetButton(7));
    EXPECT_EQ(s->input.GetAxisRaw("Horizontal"), 0);
    EXPECT_EQ(s->input.GetAxisRaw("Vertical"), 0);
}

}  // namespace
}  // namespace platform::sdl
