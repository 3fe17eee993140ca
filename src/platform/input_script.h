#pragma once
// Input on given frames: key presses and releases, the mouse, typed text and focus changes. The
// headless back end feeds a script straight into Input; the window pushes the same events into
// SDL's queue. Scripts are written by hand in tests or read from a text file (--input FILE):
//
//   # a comment; blank lines are allowed
//   0 press Right          FRAME press KEY
//   19 release Right       FRAME release KEY
//   21 tap Right           FRAME tap KEY: pressed on FRAME, released on FRAME + 1
//   30 click 240 400       FRAME click X Y: the left button down on FRAME and up on FRAME + 1
//   40 mouse down 100 200  FRAME mouse down|move|up X Y: a drag is down, moves, up
//   50 text hello there    FRAME text STRING: the rest of the line after one space, as typed
//   60 focus lost          FRAME focus lost|gained
//
// FRAME counts from 0: frame 0 is the first step of the run, frame N - 1 the last one that
// --frames N runs. X and Y are window pixels from the top-left corner. Keys are named as KeyName
// names them, in any case (Up, Right, Down, Left, W, A, S, D, P, Escape, R, Return, Space, F11,
// Shift, ...).
#include <string>
#include <string_view>
#include <vector>

#include "platform/input.h"
#include "platform/math.h"

namespace platform {

struct ScriptedEvent {
    enum class Kind { KeyDown, KeyUp, MouseDown, MouseMove, MouseUp, Text, FocusLost, FocusGained };
    long long frame = 0;  // the step (from 0) at whose start the event is seen
    Kind kind = Kind::KeyDown;
    Key key = Key::Unknown;  // KeyDown, KeyUp
    Vec2 position;           // the mouse kinds: window pixels, origin top-left
    std::string text;        // Text
};

class InputScript {
  public:
    void Press(long long frame, Key k) { Add({frame, ScriptedEvent::Kind::KeyDown, k, {}, {}}); }
    void Release(long long frame, Key k) { Add({frame, ScriptedEvent::Kind::KeyUp, k, {}, {}}); }
    void MouseDown(long long frame, Vec2 p) { Add({frame, ScriptedEvent::Kind::MouseDown, Key::Unknown, p, {}}); }
    void MouseMove(long long frame, Vec2 p) { Add({frame, ScriptedEvent::Kind::MouseMove, Key::Unknown, p, {}}); }
    void MouseUp(long long frame, Vec2 p) { Add({frame, ScriptedEvent::Kind::MouseUp, Key::Unknown, p, {}}); }
    void Text(long long frame, std::string utf8) {
        Add({frame, ScriptedEvent::Kind::Text, Key::Unknown, {}, std::move(utf8)});
    }
    void Focus(long long frame, bool gained) {
        Add({frame, gained ? ScriptedEvent::Kind::FocusGained : ScriptedEvent::Kind::FocusLost, Key::Unknown, {},
             {}});
    }
    void Add(ScriptedEvent e) { events_.push_back(std::move(e)); }

    // Applies the events due on this frame, in the order they were added, as the window's event
    // stream would: the mouse kinds set the pointer (and the left button), focus lost lets go of
    // everything held.
    void Apply(long long frame, Input& input, AppEvents& app) const;
    // The events due on this frame, in the order they were added.
    std::vector<const ScriptedEvent*> At(long long frame) const;
    const std::vector<ScriptedEvent>& events() const { return events_; }
    bool empty() const { return events_.empty(); }
    // The last frame any event is due on; -1 when there is none.
    long long lastFrame() const;

  private:
    std::vector<ScriptedEvent> events_;
};

// Reads a script in the format above into out (appending). On a bad line returns false with
// error "NAME:LINE: what is wrong"; nothing is added then.
bool ParseInputScript(std::string_view text, std::string_view name, InputScript& out, std::string& error);
// The same from a file; the file's path names it in errors.
bool ReadInputScript(const std::string& path, InputScript& out, std::string& error);

}  // namespace platform
