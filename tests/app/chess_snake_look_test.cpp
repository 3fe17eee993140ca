// Bishops, kings and a snake in the real window under a virtual X display: wherever one of
// their sprites has no art the game shows the magenta test sprite, so the screenshots of a room
// holding all of them, at rest and in the middle of turns (pieces blinking, the snake cut by the
// player and a new head turning), must have no magenta pixel.
#include <gtest/gtest.h>
#include <sys/wait.h>

#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#include <stb/stb_image.h>

#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>

#include "../support/scenario.h"
#include "../support/temp_dir.h"
#include "../support/virtual_display.h"

namespace tc {
namespace {

struct Shot {
    int status = -1;
    std::string output;
    int w = 0, h = 0;
    size_t magenta = 0;  // pixels of the test sprite's magenta
    std::string firstMagenta;
    size_t colours = 0;  // distinct colours: many when the board is drawn
};

Shot TakeShot(const testsupport::VirtualDisplay& display, const testsupport::TempDir& dir,
              const std::string& moves, long long frames) {
    Shot s;
    const std::string png = dir / ("shot-" + std::to_string(frames) + ".png");
    const char* asan = std::getenv("ASAN_OPTIONS");
    // The X client libraries SDL loads leave a few allocations at exit under AddressSanitizer;
    // the leak check of our own code is the in-process tests'.
    const std::string cmd = std::string("env -u SDL_VIDEODRIVER SDL_AUDIODRIVER=dummy ASAN_OPTIONS='") +
                            (asan ? std::string(asan) + ":" : "") + "detect_leaks=0' " + display.Env() +
                            " '" TILECRYPT_EXE "' --data '" + dir.path() + "' --seed 7 --level '" +
                            testsupport::FixtureLevel("chess_snake_shot") + "' --moves " + moves + " --frames " +
                            std::to_string(frames) + " --screenshot '" + png + "' 2>&1";
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) return s;
    char buf[512];
    while (size_t n = fread(buf, 1, sizeof buf, p)) s.output.append(buf, n);
    const int status = pclose(p);
    s.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;

    int channels = 0;
    unsigned char* px = stbi_load(png.c_str(), &s.w, &s.h, &channels, 3);
    if (!px) return s;
    std::set<unsigned> seen;
    for (int y = 0; y < s.h; ++y) {
        for (int x = 0; x < s.w; ++x) {
            const unsigned char* c = px + (size_t(y) * size_t(s.w) + size_t(x)) * 3;
            seen.insert(unsigned(c[0]) << 16 | unsigned(c[1]) << 8 | c[2]);
            if (c[0] >= 0xf0 && c[1] <= 0x10 && c[2] >= 0xf0 && s.magenta++ == 0)
                s.firstMagenta = "(" + std::to_string(x) + ", " + std::to_string(y) + ")";
        }
    }
    stbi_image_free(px);
    s.colours = seen.size();
    return s;
}

TEST(ChessSnakeLook, NoTestSpriteShowsAtRestOrMidTurn) {
    if (!testsupport::VirtualDisplay::Available())
        GTEST_SKIP() << "Xvfb is not installed (scripts/install-deps installs it)";
    testsupport::VirtualDisplay display;
    ASSERT_TRUE(display.ok()) << display.error();
    testsupport::TempDir dir("tilecrypt-chess-snake-look");
    // Up cuts the snake below which the player stands; the turns after it bring the pieces
    // blinking in. Frame 2 is the room at rest, 4 and 6 the middle of the first turn, the rest
    // later turns and their ends (frames 13 to 29 are the checkpoint's white flash).
    for (long long frames : {2, 4, 6, 11, 30, 40}) {
        SCOPED_TRACE("after frame " + std::to_string(frames));
        const Shot s = TakeShot(display, dir, "UDDLR", frames);
        ASSERT_EQ(s.status, 0) << s.output;
        ASSERT_EQ(s.w, 480) << s.output;
        ASSERT_EQ(s.h, 852);
        EXPECT_GT(s.colours, 20u) << "the board is not drawn";
        EXPECT_EQ(s.magenta, 0u) << "the test sprite shows, first at " << s.firstMagenta;
    }
}

}  // namespace
}  // namespace tc
