// The game in the real window under a virtual X display, steered with arrow keys: the
// executable's --moves puts each move into its own SDL event queue as key presses and releases,
// which the window back end reads like typed keys. The player's cell and sprite come back in
// the dump.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <regex>
#include <sstream>
#include <string>

#include "../support/scenario.h"
#include "../support/temp_dir.h"
#include "../support/virtual_display.h"

namespace tc {
namespace {

struct Walked {
    int status = -1;
    std::string output;
    std::string dump;
};

// Plays walk20 in the window with the given options and reads the dump; headless, with no window.
Walked PlayWalk20(const std::string& args, bool window = true) {
    Walked w;
    std::unique_ptr<testsupport::VirtualDisplay> display;
    if (window) {
        display = std::make_unique<testsupport::VirtualDisplay>();
        if (!display->ok()) {
            w.output = display->error();
            return w;
        }
    }
    testsupport::TempDir dir("tilecrypt-window-walk");
    const std::string dump = dir / "dump.json";
    const char* asan = std::getenv("ASAN_OPTIONS");
    // The X client libraries SDL loads leave a few allocations at exit under AddressSanitizer;
    // the leak check of our own code is the in-process tests'.
    const std::string cmd =
        (window ? std::string("env -u SDL_VIDEODRIVER SDL_AUDIODRIVER=dummy ASAN_OPTIONS='") +
                      (asan ? std::string(asan) + ":" : "") + "detect_leaks=0' " + display->Env() + " '"
                : std::string("'")) +
        TILECRYPT_EXE "' --data '" + dir.path() + "' --level '" + testsupport::FixtureLevel("walk20") + "' " +
        args + (window ? "" : " --headless") + " --dump '" + dump + "' 2>&1";
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) return w;
    char buf[512];
    while (size_t n = fread(buf, 1, sizeof buf, p)) w.output.append(buf, n);
    const int status = pclose(p);
    w.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    std::ifstream in(dump, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    w.dump = ss.str();
    return w;
}

// Plays moves in the window (stopping after frames steps when frames > 0) and reads the dump.
Walked WalkInWindow(const std::string& moves, long long frames = 0) {
    return PlayWalk20("--moves " + moves + (frames > 0 ? " --frames " + std::to_string(frames) : ""));
}

// A number field of the dump's player line.
double PlayerField(const std::string& dump, const std::string& key) {
    std::smatch m;
    const std::regex re("\"player\": \\{.*\"" + key + "\":(-?[0-9.e+-]+)");
    if (!std::regex_search(dump, m, re)) return -1e9;
    return std::stod(m[1]);
}

long long Frame(const std::string& dump) {
    std::smatch m;
    if (!std::regex_search(dump, m, std::regex("\"frame\": ([0-9]+)"))) return -1;
    return std::stoll(m[1]);
}

TEST(WindowWalk, ArrowKeysWalkThePlayerAcrossTheRoom) {
    if (!testsupport::VirtualDisplay::Available())
        GTEST_SKIP() << "Xvfb is not installed (scripts/install-deps installs it)";
    const Walked w = WalkInWindow(std::string(17, 'R') + std::string(17, 'D'));
    ASSERT_EQ(w.status, 0) << w.output;
    EXPECT_EQ(PlayerField(w.dump, "x"), 18) << w.dump.substr(0, 600);
    EXPECT_EQ(PlayerField(w.dump, "y"), 18);
    EXPECT_NE(w.dump.find("\"turnCount\": 34,"), std::string::npos);
    // Seven frames a turn, and between two moves one waiting frame to let go of the key.
    EXPECT_EQ(Frame(w.dump), 34 * 8 - 1);
}

TEST(WindowWalk, MoveIsAnimatedOverThreeFrames) {
    if (!testsupport::VirtualDisplay::Available())
        GTEST_SKIP() << "Xvfb is not installed (scripts/install-deps installs it)";
    // The sprite anchors of cells (1, 1) and (2, 1).
    const double from = 1.5 * 16 + 0.05, to = 2.5 * 16 + 0.05;
    double previous = from;
    for (long long frames = 1; frames <= 4; ++frames) {
        SCOPED_TRACE("after frame " + std::to_string(frames));
        const Walked w = WalkInWindow("R", frames);
        ASSERT_EQ(w.status, 0) << w.output;
        ASSERT_EQ(Frame(w.dump), frames);
        // The cell is claimed in the frame the key is read; the sprite glides after it.
        EXPECT_EQ(PlayerField(w.dump, "x"), 2);
        const double x = PlayerField(w.dump, "spriteX");
        if (frames == 1) {
            EXPECT_NEAR(x, from, 1e-3);
        } else if (frames < 4) {
            EXPECT_GT(x, previous);
            EXPECT_LT(x, to);
        } else {
            EXPECT_NEAR(x, to, 1e-3);
        }
        previous = x;
    }
}

// The dump's lines that say where the game is: the frame, the state, the turn, the player.
std::string WhereTheGameIs(const std::string& dump) {
    std::string out;
    for (const char* key : {"\"frame\"", "\"state\"", "\"turnCount\"", "\"player\""}) {
        const size_t at = dump.find(std::string("\n  ") + key + ": ");
        out += at == std::string::npos ? std::string("(no ") + key + ")\n"
                                       : dump.substr(at + 1, dump.find('\n', at + 1) - at);
    }
    return out;
}

// An --input script in the window: its events go into the window's own event queue on their
// frames, and the game plays exactly as the headless run of the same script does. Right is held
// (the quick phases of a held key), losing focus lets go of it and pauses the game, Escape
// resumes it, and a tap walks down.
TEST(WindowWalk, InputScriptPlaysAsItDoesHeadless) {
    if (!testsupport::VirtualDisplay::Available())
        GTEST_SKIP() << "Xvfb is not installed (scripts/install-deps installs it)";
    testsupport::TempDir dir("tilecrypt-window-input");
    const std::string script = dir / "walk.txt";
    {
        std::ofstream out(script);
        out << "0 press Right\n14 focus lost\n40 tap Escape\n50 tap Down\n";
    }
    for (long long frames : {12, 60}) {
        SCOPED_TRACE("--frames " + std::to_string(frames));
        const std::string args = "--input '" + script + "' --frames " + std::to_string(frames);
        const Walked window = PlayWalk20(args);
        const Walked headless = PlayWalk20(args, false);
        ASSERT_EQ(window.status, 0) << window.output;
        ASSERT_EQ(headless.status, 0) << headless.output;
        EXPECT_EQ(Frame(window.dump), frames);
        EXPECT_EQ(WhereTheGameIs(window.dump), WhereTheGameIs(headless.dump));
        if (frames == 60) {
            // Three turns right, then one down.
            EXPECT_EQ(PlayerField(window.dump, "x"), 4) << window.dump.substr(0, 600);
            EXPECT_EQ(PlayerField(window.dump, "y"), 2);
        }
    }
}

// A mouse drag in the window walks the player as it does headless: 19 pixels (6.33 UI units at 3
// pixels a unit) is a swipe, 18 (exactly 6 units) is none.
TEST(WindowWalk, AMouseDragOfMoreThanSixUnitsWalks) {
    if (!testsupport::VirtualDisplay::Available())
        GTEST_SKIP() << "Xvfb is not installed (scripts/install-deps installs it)";
    testsupport::TempDir dir("tilecrypt-window-drag");
    for (int dx : {18, 19}) {
        SCOPED_TRACE(dx);
        const std::string script = dir / ("drag" + std::to_string(dx) + ".txt");
        {
            std::ofstream out(script);
            out << "5 mouse down 240 400\n6 mouse move " << 240 + dx << " 400\n8 mouse up " << 240 + dx << " 400\n";
        }
        const std::string args = "--input '" + script + "' --frames 20";
        const Walked window = PlayWalk20(args);
        const Walked headless = PlayWalk20(args, false);
        ASSERT_EQ(window.status, 0) << window.output;
        EXPECT_EQ(WhereTheGameIs(window.dump), WhereTheGameIs(headless.dump));
        EXPECT_EQ(PlayerField(window.dump, "x"), dx == 19 ? 2 : 1);
    }
}

}  // namespace
}  // namespace tc
