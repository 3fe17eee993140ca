// The game in the real window under a virtual X display, steered with arrow keys: the
// executable's --moves puts each move into its own SDL event queue as key presses and releases,
// which the window back end reads like typed keys. The player's cell and sprite come back in
// the dump.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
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

// Plays moves in the window (stopping after frames steps when frames > 0) and reads the dump.
Walked WalkInWindow(const std::string& moves, long long frames = 0) {
    Walked w;
    testsupport::VirtualDisplay display;
    if (!display.ok()) {
        w.output = display.error();
        return w;
    }
    testsupport::TempDir dir("tilecrypt-window-walk");
    const std::string dump = dir / "dump.json";
    const char* asan = std::getenv("ASAN_OPTIONS");
    // The X client libraries SDL loads leave a few allocations at exit under AddressSanitizer;
    // the leak check of our own code is the in-process tests'.
    const std::string cmd = std::string("env -u SDL_VIDEODRIVER SDL_AUDIODRIVER=dummy ASAN_OPTIONS='") +
                            (asan ? std::string(asan) + ":" : "") +
                            "detect_leaks=0' " + display.Env() + " '" TILECRYPT_EXE "' --data '" +
                            dir.path() + "' --level '" + testsupport::FixtureLevel("walk20") + "' --moves " + moves +
                            (frames > 0 ? " --frames " + std::to_string(frames) : "") + " --dump '" + dump +
                            "' 2>&1";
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

}  // namespace
}  // namespace tc
