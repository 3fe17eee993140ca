// The input script: the text format of --input (every event kind, comments, and a clear error
// for every kind of bad line), and what a script does to Input and AppEvents frame by frame.
#include "platform/input_script.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../support/temp_dir.h"

namespace platform {
namespace {

using Kind = ScriptedEvent::Kind;

// One event as "FRAME kind detail" for comparing whole scripts at once.
std::string Describe(const ScriptedEvent& e) {
    std::string s = std::to_string(e.frame) + " ";
    // Key, text and focus events return from their case; the mouse kinds break out to share the
    // position added at the end.
    switch (e.kind) {
        case Kind::KeyDown:
            return s + "down " + std::string(KeyName(e.key));
        case Kind::KeyUp:
            return s + "up " + std::string(KeyName(e.key));
        case Kind::MouseDown:
            s += "mouse-down ";
            break;
        case Kind::MouseMove:
            s += "mouse-move ";
            break;
        case Kind::MouseUp:
            s += "mouse-up ";
            break;
        case Kind::Text:
            return s + "text [" + e.text + "]";
        case Kind::FocusLost:
            return s + "focus-lost";
        case Kind::FocusGained:
            return s + "focus-gained";
    }
    // The casts drop the fraction, so positions read as "240,400".
    return s + std::to_string(int(e.position.x)) + "," + std::to_string(int(e.position.y));
}

std::vector<std::string> Parsed(const std::string& text) {
    InputScript script;
    std::string error;
    // A failed parse is reported with its message but does not stop the caller, whose comparison
    // then fails as well.
    EXPECT_TRUE(ParseInputScript(text, "t.txt", script, error)) << error;
    std::vector<std::string> out;
    for (const ScriptedEvent& e : script.events()) out.push_back(Describe(e));
    return out;
}

TEST(InputScriptFormat, EveryEventKindCommentsAndBlankLines) {
    const std::string text =
        "# hold Right, then walk up with a tap\n"
        "\n"
        "0 press Right\n"
        "   19\trelease   right   # trailing comment\n"
        "21 tap W\r\n"
        "22 press shift\n"
        "23 tap f11\n"
        "30 click 240 400\n"
        "40 mouse down 100 200\n"
        "41 mouse move 120 200\n"
        "42 mouse up 140 200\n"
        "50 text hello # not a comment\n"
        "51 text \xc3\xa9t\xc3\xa9\n"
        "60 focus lost\n"
        "61 focus gained\n"
        "5 press Escape\n";  // frames need not be in order
    // Events keep the order of the text, so frame 5 stays last. A tap or click becomes two events,
    // down on its frame and up on the next: "21 tap W" gives 21 down and 22 up. Key names match in
    // any case, and tabs and a carriage return count as blanks. In a text event '#' is part of the
    // text, and UTF-8 bytes pass through unchanged.
    EXPECT_EQ(Parsed(text),
              (std::vector<std::string>{
                  "0 down Right", "19 up Right", "21 down W", "22 up W", "22 down Shift", "23 down F11",
                  "24 up F11", "30 mouse-down 240,400", "31 mouse-up 240,400", "40 mouse-down 100,200",
                  "41 mouse-move 120,200", "42 mouse-up 140,200", "50 text [hello # not a comment]",
                  "51 text [\xc3\xa9t\xc3\xa9]", "60 focus-lost", "61 focus-gained", "5 down Escape"}));
    InputScript script;
    std::string error;
    ASSERT_TRUE(ParseInputScript(text, "t.txt", script, error));
    // This is the highest frame, not that of the last line, which is 5. An empty script gives -1,
    // below any valid frame.
    EXPECT_EQ(script.lastFrame(), 61);
    EXPECT_EQ(InputScript().lastFrame(), -1);
    // Every key the README names reads as itself.
    for (const char* k : {"Up", "Right", "Down", "Left", "W", "A", "S", "D", "P", "Escape", "R", "Return",
                          "Space", "F11", "Shift"}) {
        EXPECT_EQ(Parsed(std::string("0 press ") + k), std::vector<std::string>{std::string("0 down ") + k});
    }
}

TEST(InputScriptFormat, ABadLineIsNamedByFileAndLineAndAddsNothing) {
    struct Case {
        std::string line;
        std::string why;  // a piece of the message after "t.txt:3: "
    };
    // The twenty-digit number does not fit in 64 bits and must be rejected rather than wrapped. "7
    // # only a comment" fails like a bare "7", because the comment is removed before the event is
    // looked for. A negative coordinate gets the same message as a missing one.
    const std::vector<Case> cases{
        {"x press Right", "'x' is not a frame number"},
        {"-1 press Right", "'-1' is not a frame number"},
        {"1.5 press Right", "not a frame number"},
        {"99999999999999999999 press Right", "not a frame number"},
        {"7", "a frame number and no event"},
        {"7 # only a comment", "a frame number and no event"},
        {"7 jump", "'jump' is not an event"},
        {"7 press", "press needs a key name"},
        {"7 release", "release needs a key name"},
        {"7 tap Jump", "'Jump' is not a key"},
        {"7 press Right Left", "unexpected 'Left' after the press event"},
        {"7 click 10", "click needs X and Y"},
        {"7 click 10 -4", "click needs X and Y"},
        {"7 click 10 20 30", "unexpected '30'"},
        {"7 mouse drag 1 2", "mouse needs down, move or up, not 'drag'"},
        {"7 mouse", "mouse needs down, move or up"},
        {"7 mouse down x 2", "mouse needs X and Y"},
        {"7 text", "text needs the text to type"},
        {"7 focus", "focus needs lost or gained"},
        {"7 focus away", "focus needs lost or gained, not 'away'"},
        {"7 focus lost now", "unexpected 'now' after the focus event"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        InputScript script;
        script.Press(0, Key::Up);  // already there: kept, nothing of the bad text is added
        std::string error;
        // The bad line stands third, after a good line and a comment, which shows that comment
        // lines are counted. Good lines on both sides of it must not reach the script either.
        EXPECT_FALSE(ParseInputScript("0 press Right\n# fine so far\n" + c.line + "\n9 press Left\n", "t.txt",
                                      script, error));
        EXPECT_EQ(error.rfind("t.txt:3: ", 0), 0u) << error;
        EXPECT_NE(error.find(c.why), std::string::npos) << error;
        // The one event is the earlier press of Up: a parse adds all of its events or none.
        EXPECT_EQ(script.events().size(), 1u);
    }
}

TEST(InputScriptFormat, ReadsAFileAndSaysWhenItCannot) {
    testsupport::TempDir dir("tilecrypt-input-script");
    InputScript script;
    std::string error;
    EXPECT_FALSE(ReadInputScript(dir / "missing.txt", script, error));
    // '/' binds tighter than '+', so the path is joined first and then appended to the message.
    EXPECT_EQ(error, "cannot read the input script " + dir / "missing.txt");
    // A folder exists but cannot be read as text, so the message has to say what is wrong with the
    // path.
    EXPECT_FALSE(ReadInputScript(dir.path(), script, error));
    EXPECT_NE(error.find("is a folder"), std::string::npos) << error;

    {
        std::FILE* f = std::fopen((dir / "s.txt").c_str(), "w");
        ASSERT_TRUE(f);
        std::fputs("0 tap Space\n1 frobnicate\n", f);
        // Closing the file writes out the buffered text before the script is read.
        std::fclose(f);
    }
    EXPECT_FALSE(ReadInputScript(dir / "s.txt", script, error));
    // Joining the folder with "s.txt:2: " builds the path and the line number in one go: errors
    // from a file carry its full path, not just its name.
    EXPECT_EQ(error.rfind(dir / "s.txt:2: ", 0), 0u) << error;
}

// Frame by frame: a tap is one frame down, a click one frame of the button, a drag moves the
// pointer with the button held, text arrives on its frame, and losing focus lets go of a held key.
TEST(InputScriptApply, EachFrameSeesItsEventsAsTheWindowWould) {
    InputScript script;
    std::string error;
    ASSERT_TRUE(
        ParseInputScript("0 press Right\n"
                         "1 tap Space\n"
                         "2 click 10 20\n"
                         "4 mouse down 30 40\n"
                         "5 mouse move 35 40\n"
                         "6 mouse up 50 40\n"
                         "6 text ab\n"
                         "7 focus lost\n"
                         "8 focus gained\n",
                         "t", script, error))
        << error;
    struct Row {
        bool right, spaceDown, spaceUp, button, buttonDown, buttonUp;
        Vec2 mouse;
        std::string text;
        bool lost, gained;
        bool operator==(const Row&) const = default;
    };
    // Row n is frame n. Space goes down in frame 1 and up in frame 2, where the click begins; the
    // button's release falls in frame 3, which no line of the script mentions. In frame 6 the
    // release also moves the pointer, to 50. Losing focus in frame 7 lets go of Right, held since
    // frame 0, while the pointer stays; regaining it does not press the key again.
    const std::vector<Row> want{
        {true, false, false, false, false, false, {0, 0}, "", false, false},
        {true, true, false, false, false, false, {0, 0}, "", false, false},
        {true, false, true, true, true, false, {10, 20}, "", false, false},
        {true, false, false, false, false, true, {10, 20}, "", false, false},
        {true, false, false, true, true, false, {30, 40}, "", false, false},
        {true, false, false, true, false, false, {35, 40}, "", false, false},
        {true, false, false, false, false, true, {50, 40}, "ab", false, false},
        {false, false, false, false, false, false, {50, 40}, "", true, false},
        {false, false, false, false, false, false, {50, 40}, "", false, true},
    };
    // One Input serves all frames, because held keys and the pointer carry over from one to the
    // next.
    Input input;
    for (long long f = 0; f < static_cast<long long>(want.size()); ++f) {
        SCOPED_TRACE("frame " + std::to_string(f));
        // Made anew per frame, so a focus flag can come only from the events of this frame.
        AppEvents app;
        // Has to come before Apply: it ends the previous frame's edges and typed text, and run
        // afterwards it would wipe out what the script has just set.
        input.BeginFrame();
        script.Apply(f, input, app);
        const Row got{input.GetKey(Key::Right), input.GetKeyDown(Key::Space), input.GetKeyUp(Key::Space),
                      input.GetMouseButton(0),  input.GetMouseButtonDown(0),  input.GetMouseButtonUp(0),
                      input.mousePosition(),    input.inputString(),          app.focusLost,
                      app.focusGained};
        EXPECT_TRUE(got == want[size_t(f)]);
    }
}

}  // namespace
}  // namespace platform
