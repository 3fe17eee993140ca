/*
 * Reads a text script of input events and plays it back frame by frame. The reader loads the file,
 * cuts it into lines and turns each line that is not blank or a comment into one or two events,
 * which join the script once the whole text has parsed. Playback looks up the events of the asked
 * frame and feeds them to the input state and the lifecycle flags. Events are stored in the order
 * they were added, not sorted by frame, so lookups scan the whole list.
 */
#include "platform/input_script.h"

#include <algorithm>
#include <charconv>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace platform {

// --- applying ---

void InputScript::Apply(long long frame, Input& input, AppEvents& app) const {
    // Events sharing a frame take effect in the order they were added, so a press and then a
    // release of an idle key on one frame leaves both edges set and the key up.
    for (const ScriptedEvent* e : At(frame)) {
        using Kind = ScriptedEvent::Kind;
        switch (e->kind) {
            case Kind::KeyDown: input.SetKey(e->key, true); break;
            case Kind::KeyUp: input.SetKey(e->key, false); break;
            case Kind::MouseDown:
                input.SetMousePosition(e->position);
                input.SetMouseButton(0, true);
                break;
            case Kind::MouseMove: input.SetMousePosition(e->position); break;
            case Kind::MouseUp:
                input.SetMousePosition(e->position);
                input.SetMouseButton(0, false);
                break;
            case Kind::Text: input.AddText(e->text); break;
            case Kind::FocusLost:
                app.focusLost = true;
                // As in the window: releases made elsewhere never arrive, so everything goes now.
                input.ReleaseAll();
                break;
            case Kind::FocusGained: app.focusGained = true; break;
        }
    }
}

// The pointers lead into events_, so adding to the script can invalidate them; use them before the
// next Add.
std::vector<const ScriptedEvent*> InputScript::At(long long frame) const {
    std::vector<const ScriptedEvent*> due;
    for (const ScriptedEvent& e : events_) {
        if (e.frame == frame) due.push_back(&e);
    }
    return due;
}

long long InputScript::lastFrame() const {
    // -1 lies below every frame the reader accepts, so it survives only when no event raises it.
    long long last = -1;
    for (const ScriptedEvent& e : events_) last = std::max(last, e.frame);
    return last;
}

// --- reading ---

namespace {

constexpr std::string_view kBlank = " \t";
// Pixel coordinates beyond this are surely a typing error.
constexpr long long kMaxPixel = 100000;

// Accepts text that is a number from end to end: "12px" stops before last and fails, "-3" parses
// but fails the range check, and a word missing from the line arrives empty and fails too.
bool WholeNumber(std::string_view text, long long max, long long& out) {
    const char* first = text.data();
    const char* last = first + text.size();
    auto [ptr, ec] = std::from_chars(first, last, out);
    return !text.empty() && ec == std::errc() && ptr == last && out >= 0 && out <= max;
}

// Splits off the next word of rest (words are separated by spaces and tabs).
std::string_view NextWord(std::string_view& rest) {
    const size_t start = rest.find_first_not_of(kBlank);
    if (start == std::string_view::npos) {
        rest = {};
        return {};
    }
    rest.remove_prefix(start);
    // With no blank after the word the search gives npos, the largest size_t, so min picks the end
    // of the line.
    const size_t end = std::min(rest.find_first_of(kBlank), rest.size());
    std::string_view word = rest.substr(0, end);
    // The separator stays at the front of rest; the text event depends on this to drop exactly one
    // character.
    rest.remove_prefix(end);
    return word;
}

// What is left of a line once its words are read: nothing, or a comment.
bool OnlyComment(std::string_view rest) {
    const size_t start = rest.find_first_not_of(kBlank);
    return start == std::string_view::npos || rest[start] == '#';
}

// One line's events (a tap or a click makes two); false with why set when the line is bad.
bool ParseLine(std::string_view line, std::vector<ScriptedEvent>& out, std::string& why) {
    using Kind = ScriptedEvent::Kind;
    std::string_view rest = line;
    const std::string_view frameWord = NextWord(rest);
    long long frame = 0;
    // The cap of 2 to the 40th keeps the frame + 1 of a tap or click far from overflow.
    if (!WholeNumber(frameWord, 1LL << 40, frame)) {
        why = "'" + std::string(frameWord) + "' is not a frame number (a whole number from 0)";
        return false;
    }
    const std::string command(NextWord(rest));
    // A '#' here begins a comment, so "12 # note" counts as a frame number without an event.
    if (command.empty() || command[0] == '#') {
        why = "a frame number and no event (press, release, tap, click, mouse, text or focus)";
        return false;
    }

    // These helpers share rest and take words off its front, so they must be called in the order
    // the words appear on the line. Each one sets why before it returns false.
    auto key = [&](Key& k) {
        const std::string_view name = NextWord(rest);
        if (name.empty() || name[0] == '#') {
            why = command + " needs a key name";
            return false;
        }
        k = KeyFromName(name);
        if (k == Key::Unknown) {
            why = "'" + std::string(name) + "' is not a key (Up, Right, Down, Left, W, A, S, D, P, Escape, R, "
                                             "Return, Space, F11, Shift, ...)";
            return false;
        }
        return true;
    };
    auto point = [&](Vec2& p) {
        const std::string_view xs = NextWord(rest);
        const std::string_view ys = NextWord(rest);
        long long x = 0, y = 0;
        if (!WholeNumber(xs, kMaxPixel, x) || !WholeNumber(ys, kMaxPixel, y)) {
            why = command + " needs X and Y, whole window pixels from 0 to " + std::to_string(kMaxPixel);
            return false;
        }
        // Whole numbers up to kMaxPixel fit a float exactly, so no pixel is rounded.
        p = Vec2(float(x), float(y));
        return true;
    };
    auto end = [&] {
        if (OnlyComment(rest)) return true;
        why = "unexpected '" + std::string(NextWord(rest)) + "' after the " + command + " event";
        return false;
    };

    ScriptedEvent e;
    e.frame = frame;
    if (command == "press" || command == "release" || command == "tap") {
        // The || runs key before end, so the trailing check sees what is left after the key name.
        // Nothing is pushed until both pass.
        if (!key(e.key) || !end()) return false;
        e.kind = command == "release" ? Kind::KeyUp : Kind::KeyDown;
        out.push_back(e);
        if (command == "tap") {
            // push_back stored a copy, so e can be reused for the release: "21 tap Right" gives
            // KeyDown on 21 and KeyUp on 22.
            e.kind = Kind::KeyUp;
            e.frame = frame + 1;
            out.push_back(e);
        }
        return true;
    }
    if (command == "click") {
        if (!point(e.position) || !end()) return false;
        e.kind = Kind::MouseDown;
        out.push_back(e);
        e.kind = Kind::MouseUp;
        e.frame = frame + 1;
        out.push_back(e);
        return true;
    }
    if (command == "mouse") {
        const std::string_view action = NextWord(rest);
        if (action == "down") {
            e.kind = Kind::MouseDown;
        } else if (action == "move") {
            e.kind = Kind::MouseMove;
        } else if (action == "up") {
            e.kind = Kind::MouseUp;
        } else {
            why = "mouse needs down, move or up, not '" + std::string(action) + "'";
            return false;
        }
        if (!point(e.position) || !end()) return false;
        out.push_back(e);
        return true;
    }
    if (command == "text") {
        // The rest of the line after the one separator, as typed (spaces and '#' included).
        if (!rest.empty()) rest.remove_prefix(1);
        if (rest.empty()) {
            why = "text needs the text to type";
            return false;
        }
        e.kind = Kind::Text;
        e.text = std::string(rest);
        out.push_back(e);
        return true;
    }
    if (command == "focus") {
        const std::string_view state = NextWord(rest);
        if (state == "lost") {
            e.kind = Kind::FocusLost;
        } else if (state == "gained") {
            e.kind = Kind::FocusGained;
        } else {
            why = "focus needs lost or gained, not '" + std::string(state) + "'";
            return false;
        }
        if (!end()) return false;
        out.push_back(e);
        return true;
    }
    why = "'" + command + "' is not an event (press, release, tap, click, mouse, text or focus)";
    return false;
}

}  // namespace

bool ParseInputScript(std::string_view text, std::string_view name, InputScript& out, std::string& error) {
    // Events gather here first, so a bad line late in the text leaves out untouched, even though
    // the lines before it were good.
    std::vector<ScriptedEvent> events;
    size_t number = 0;
    while (!text.empty()) {
        // Blank and comment lines are counted as well, so the number in an error matches the one
        // an editor shows.
        ++number;
        const size_t nl = std::min(text.find('\n'), text.size());
        std::string_view line = text.substr(0, nl);
        // The last line may lack a newline; nl is then the full size, and the min stops
        // remove_prefix from going past the end.
        text.remove_prefix(std::min(nl + 1, text.size()));
        // Drops the carriage return of Windows line endings, which would otherwise stick to the
        // last word and make "Right" an unknown key.
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (OnlyComment(line)) continue;
        std::string why;
        if (!ParseLine(line, events, why)) {
            error = std::string(name) + ":" + std::to_string(number) + ": " + why;
            return false;
        }
    }
    for (ScriptedEvent& e : events) out.Add(std::move(e));
    return true;
}

bool ReadInputScript(const std::string& path, InputScript& out, std::string& error) {
    std::error_code ec;
    // Some systems open a folder as if it were a file, so it gets its own message before the open.
    // With ec given, a missing path does not throw here and falls through to the failed open
    // below.
    if (std::filesystem::is_directory(path, ec)) {
        error = "the input script " + path + " is a folder, not a file";
        return false;
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = "cannot read the input script " + path;
        return false;
    }
    std::ostringstream ss;
    ss << in.rdbuf();
    if (in.bad()) {
        error = "cannot read the input script " + path;
        return false;
    }
    // An empty file gives an empty string, which parses as a script without events and succeeds.
    // The temporary string outlives the call, and the events hold their own copies of any text.
    return ParseInputScript(ss.str(), path, out, error);
}

}  // namespace platform
