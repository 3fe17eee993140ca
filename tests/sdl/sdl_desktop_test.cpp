// The window back end's desktop: the clipboard through SDL's video subsystem, and links handed to
// the system's opener. The opener here is a stand-in xdg-open put first on PATH, which writes down
// the arguments it was given.
#include "platform/sdl/sdl_desktop.h"

#include <SDL.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "../support/temp_dir.h"
#include "sdl_test_support.h"

namespace platform::sdl {
namespace {

namespace fs = std::filesystem;

TEST(SdlDesktopTest, TheClipboardTakesTextOnceVideoIsUp) {
    SdlDesktop desktop;
    if (SDL_WasInit(SDL_INIT_VIDEO) == 0) {
        EXPECT_FALSE(desktop.SetClipboardText("no video yet"));
        EXPECT_FALSE(desktop.LastError().empty());
    }
    sdltest::UseDrivers();
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
    const std::string message = "I reached room 12 \xe2\x9c\x93\nhttps://tilecrypt.example/";
    EXPECT_TRUE(desktop.SetClipboardText(message)) << desktop.LastError();
    char* text = SDL_GetClipboardText();
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(std::string(text), message);
    SDL_free(text);

    // A text SDL would cut at its NUL is refused whole; the clipboard keeps what it had.
    EXPECT_FALSE(desktop.SetClipboardText(std::string("cut\0here", 8)));
    text = SDL_GetClipboardText();
    EXPECT_EQ(std::string(text ? text : ""), message);
    SDL_free(text);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

std::string ReadBytes(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The finished records of the stand-in opener, each "<argument count>\n<argument>\n...".
std::vector<std::string> OpenerCalls(const fs::path& dir) {
    std::vector<std::string> calls;
    for (const auto& e : fs::directory_iterator(dir)) {
        if (e.path().filename().string().rfind("call-", 0) == 0 && e.path().extension() != ".part")
            calls.push_back(ReadBytes(e.path()));
    }
    return calls;
}

TEST(SdlDesktopTest, OnlyHttpLinksReachTheOpenerAsOneArgument) {
    testsupport::TempDir dir("tilecrypt-opener");
    ASSERT_FALSE(dir.path().empty());
    const fs::path records = dir / "records";
    fs::create_directories(records);
    const std::string opener = dir / "xdg-open";
    {
        std::ofstream script(opener);
        script << "#!/bin/sh\n"
               << "out='" << records.string() << "/call-'$$\n"
               << "printf '%s\\n' \"$#\" \"$@\" > \"$out.part\" && mv \"$out.part\" \"$out\"\n";
    }
    ASSERT_EQ(chmod(opener.c_str(), 0755), 0);
    const char* oldPath = getenv("PATH");
    const std::string savedPath = oldPath ? oldPath : "";
    ASSERT_EQ(setenv("PATH", (dir.path() + ":" + savedPath).c_str(), 1), 0);

    SdlDesktop desktop;
    const char* refused[] = {
        "file:///etc/passwd",       "javascript:alert(1)",           "relative/page.html", "",
        "https://host.example/a b", "https://host.example/\n--help",
    };
    for (const char* url : refused) {
        SCOPED_TRACE(url);
        EXPECT_FALSE(desktop.OpenUrl(url));
        EXPECT_FALSE(desktop.LastError().empty());
    }

    // Shell syntax in a link stays text: no shell ever sees it.
    const std::string url = "https://tilecrypt.example/more?a=1&b=$(id);c='d'`id`#top";
    EXPECT_TRUE(desktop.OpenUrl(url)) << desktop.LastError();
    std::vector<std::string> calls;
    for (int i = 0; i < 500 && calls.empty(); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        calls = OpenerCalls(records);
    }
    // A little longer, for any opener started by a refused link to show up.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    calls = OpenerCalls(records);
    setenv("PATH", savedPath.c_str(), 1);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0], "1\n" + url + "\n");
}

}  // namespace
}  // namespace platform::sdl
