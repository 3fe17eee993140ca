// The headless harness as the executable offers it: the moves player, the command line and its
// exit statuses, the dump's layout, and the same run giving the same bytes twice.
#include "app/harness.h"

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "../support/scenario.h"
#include "../support/temp_dir.h"

namespace tc {
namespace {

using State = GameController::State;
using platform::Key;

TEST(MovesPlayer, PressesOnIdleHoldsWhileBusyReleasesOnIdleAgain) {
    MovesPlayer moves("R.L");
    struct Expect {
        State state;
        Key key;  // Unknown: no change
        bool pressed;
        bool done;
    };
    const std::vector<Expect> steps{
        {State::IDLE, Key::Right, true, false},          // R pressed
        {State::PLAYER_TURN, Key::Unknown, false, false},  // held through the turn
        {State::ENEMY_TURN, Key::Unknown, false, false},
        {State::IDLE, Key::Right, false, false},         // waiting again: let go
        {State::IDLE, Key::Unknown, false, false},       // "." lets this waiting frame pass
        {State::DEATH_PAUSE, Key::Unknown, false, false},  // nothing is pressed while busy
        {State::IDLE, Key::Left, true, true},
    };
    for (size_t i = 0; i < steps.size(); ++i) {
        SCOPED_TRACE("step " + std::to_string(i));
        const std::optional<MovesPlayer::Change> c = moves.Next(steps[i].state);
        if (steps[i].key == Key::Unknown) {
            EXPECT_FALSE(c.has_value());
        } else {
            ASSERT_TRUE(c.has_value());
            EXPECT_EQ(c->key, steps[i].key);
            EXPECT_EQ(c->pressed, steps[i].pressed);
        }
        EXPECT_EQ(moves.Done(State::IDLE), steps[i].done);
    }
    EXPECT_FALSE(moves.Done(State::PLAYER_TURN));
}

// --- the executable ---

struct Ran {
    int status = -1;
    std::string out;
    std::string err;
};

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

Ran RunExe(const std::string& args) {
    testsupport::TempDir dir("tilecrypt-harness");
    const std::string err = dir / "stderr";
    Ran r;
    FILE* p = popen(("'" TILECRYPT_EXE "' --data '" + dir.path() + "' " + args + " 2>'" + err + "'").c_str(), "r");
    if (!p) return r;
    char buf[4096];
    while (size_t n = fread(buf, 1, sizeof buf, p)) r.out.append(buf, n);
    const int status = pclose(p);
    r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    r.err = ReadFile(err);
    return r;
}

std::string Level(const std::string& name) {
    return "'" + testsupport::FixtureLevel(name) + "'";
}

TEST(HarnessCommandLine, ExitStatusesAndOneLineReasons) {
    struct Case {
        std::string args;
        int status;
        std::string reason;  // a piece of the one line on stderr ("" when none is written)
    };
    const std::vector<Case> cases{
        {"--headless --level " + Level("corridor") + " --moves RR", 0, ""},
        {"--headless --level test --moves R", 0, ""},
        {"--headless --level " + Level("corridor") + " --moves RX", 2, "--moves takes only"},
        {"--headless --level " + Level("corridor") + " --frames 0", 2, "--frames"},
        {"--headless --level", 2, "needs a value"},
        {"--headless --scene testboard --moves R", 2, "cannot be used with --scene"},
        {"--headless --level no-such-level", 3, "no level file or level asset named 'no-such-level'"},
        {"--headless --level '" TILECRYPT_FIXTURES "/levels/not_xml.xml'", 3, "not a level file"},
        {"--headless --level '" TILECRYPT_FIXTURES "/assets/Levels/pack1/extra'", 3, "no level file"},
        {"--level no-such-level", 3, "no level file or level asset"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args);
        const Ran r = RunExe(c.args);
        EXPECT_EQ(r.status, c.status) << r.err;
        if (c.reason.empty()) {
            EXPECT_EQ(r.err, "");
        } else {
            EXPECT_NE(r.err.find(c.reason), std::string::npos) << r.err;
            EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
        }
    }
}

TEST(HarnessCommandLine, DumpNamesTheBoardAsTheRulesDo) {
    const Ran r = RunExe("--headless --level " + Level("corridor") + " --seed 3 --moves R --dump -");
    ASSERT_EQ(r.status, 0) << r.err;
    const std::string& d = r.out;
    const std::vector<std::string> lines{
        "  \"frame\": 7,\n",
        "  \"state\": \"IDLE\",\n",
        "  \"turnCount\": 1,\n",
        "  \"actionCount\": 3,\n",
        "  \"mode\": \"TUTORIAL\",\n",
        "  \"level\": \"corridor\",\n",
        "  \"width\": 10,\n",
        "  \"height\": 3,\n",
        "    {\"id\":\"Skeleton\",\"name\":\"Skeleton\",\"x\":6,\"y\":1,\"team\":\"ENEMY\",\"state\":\"IDLE\","
        "\"dir\":\"LEFT\",\"active\":true,\"itemNum\":",
        "    {\"id\":\"Floor\",\"name\":\"Floor\",\"x\":1,\"y\":1,\"layer\":\"tile\",\"prop\":2},\n",
        "    [2,1,\"Player\"],\n    [6,1,\"Skeleton\"]\n",
        "    [5,1],\n",
        "    \"loaded game level: corridor\"\n",
    };
    for (const std::string& l : lines) EXPECT_NE(d.find(l), std::string::npos) << l << "\nin\n" << d;
    // The player's state after a walk is the player's own business; its place in the line is not.
    EXPECT_TRUE(std::regex_search(
        d, std::regex("\n  \"player\": \\{\"x\":2,\"y\":1,\"active\":true,\"dir\":\"RIGHT\",\"state\":\"[A-Z_]+\","
                      "\"weapon\":\"NONE\",\"charges\":0,\"stealthed\":0,\"spriteX\":40\\.05,\"spriteY\":16\\.05\\},\n")))
        << d.substr(0, 600);
    EXPECT_NE(d.find("  \"rng\": "), std::string::npos);
    EXPECT_TRUE(d.ends_with("\n  ]\n}\n"));
}

TEST(HarnessCommandLine, SameLevelSeedAndMovesGiveTheSameBytes) {
    testsupport::TempDir dir("tilecrypt-dumps");
    auto run = [&](const std::string& seed, const std::string& file) {
        const Ran r = RunExe("--headless --level test --seed " + seed +
                             " --moves RRDDLRUURRDDRRRDD.LLUR --dump '" + dir / file + "'");
        EXPECT_EQ(r.status, 0) << r.err;
        return ReadFile(dir / file);
    };
    const std::string a = run("11", "a.json");
    const std::string b = run("11", "b.json");
    const std::string c = run("12", "c.json");
    ASSERT_FALSE(a.empty());
    EXPECT_EQ(a, b);
    // The seed is the generator's: another one gives another game.
    EXPECT_NE(a, c);
}

}  // namespace
}  // namespace tc
