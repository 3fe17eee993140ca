// The headless harness as the executable offers it: the moves player, the command line and its
// exit statuses, the dump's layout, and the same run giving the same bytes twice.
#include "app/harness.h"

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "../support/scenario.h"
#include "../support/temp_dir.h"
#include "core/hide_int.h"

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

// Runs the executable with args (and env, an "env ..." prefix, when given).
Ran RunExe(const std::string& args, const std::string& env = "") {
    testsupport::TempDir dir("tilecrypt-harness");
    const std::string err = dir / "stderr";
    Ran r;
    FILE* p = popen(
        (env + " '" TILECRYPT_EXE "' --data '" + dir.path() + "' " + args + " 2>'" + err + "'").c_str(), "r");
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

void WriteFile(const std::string& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary);
    out << text;
}

// No display for the window: no X or Wayland display to find, and SDL left to choose its driver.
const std::string kNoDisplay = "env -u DISPLAY -u WAYLAND_DISPLAY -u XDG_RUNTIME_DIR -u SDL_VIDEODRIVER";

TEST(HarnessCommandLine, ExitStatusesAndOneLineReasons) {
    testsupport::TempDir dir("tilecrypt-cli");
    // A level with no tiles at all, one with a board but no player, and input scripts.
    WriteFile(dir / "empty.xml", "<level name=\"empty\" background=\"0\" w=\"3\" h=\"3\"></level>\n");
    WriteFile(dir / "noplayer.xml",
              "<level name=\"noplayer\" background=\"0\" w=\"3\" h=\"3\">\n"
              "  <tile>Wall:4,Floor:1,Wall:4</tile>\n  <entity>-:9</entity>\n</level>\n");
    WriteFile(dir / "good.txt", "0 tap Right\n");
    WriteFile(dir / "bad.txt", "# walk\n0 press Right\n4 hold Right\n");
    const std::string in = " --input '" + dir.path() + "/";
    struct Case {
        std::string args;
        int status;
        std::string reason;  // a piece of the one line on stderr ("" when none is written)
        std::string env = "";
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
        // A board that cannot be played ends a headless run before its first frame.
        {"--headless --level '" + dir / "empty.xml" + "' --frames 5", 3, "empty.xml has no tiles"},
        {"--headless --level '" + dir / "noplayer.xml" + "' --moves R", 3, "noplayer.xml has no player"},
        // What the command line names is checked before anything runs.
        {"--frames 1000001", 2, "--frames can be at most 1000000, not 1000001"},
        {"--frames 99999999999999999999", 2, "--frames can be at most 1000000"},
        {"--frames 1e3", 2, "--frames needs a whole number from 1 to 1000000"},
        {"--scene nowhere", 2, "no scene named 'nowhere' (the scenes are Intro, Title, ModeSelect, LevelSelect, Main, Congrats, FailEndless, Settings, testboard)", kNoDisplay},
        {"--check-level '" + dir.path() + "'", 2, "is a folder"},
        {"--export-audio '" + dir / "no/such/folder" + "'", 2,
         "its parent " + dir / "no/such" + " does not exist"},
        {"--export-audio '" + dir / "good.txt" + "'", 2, "good.txt is a file"},
        {"--headless --level " + Level("corridor") + in + "missing.txt'", 2, "cannot read the input script"},
        {"--headless --level " + Level("corridor") + in + "bad.txt'", 2, "bad.txt:3: 'hold' is not an event"},
        {"--level " + Level("corridor") + in + "bad.txt'", 2, "bad.txt:3:", kNoDisplay},
        {"--headless --level " + Level("corridor") + in + "good.txt' --moves R", 2,
         "cannot be used together"},
        {"--headless --level " + Level("corridor") + in + "good.txt'", 0, ""},
        // No display for the window: one line pointing at --headless.
        {"--frames 30", 2,
         "no display to open a window on (DISPLAY and WAYLAND_DISPLAY are not set); use --headless to run "
         "without "
         "a window",
         kNoDisplay},
        {"--frames 30", 2, "use --headless",
         "env -u WAYLAND_DISPLAY -u XDG_RUNTIME_DIR -u SDL_VIDEODRIVER DISPLAY="},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.env + " " + c.args);
        const Ran r = RunExe(c.args, c.env);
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
    // The later fields follow the log: the run's counters, the scene, the camera.
    EXPECT_TRUE(
        std::regex_search(d, std::regex("\"loaded game level: corridor\"\n  \\],\n"
                                        "  \"coins\": 0,\n  \"roomScore\": 0,\n  \"scene\": \"Main\",\n"
                                        "  \"camera\": \\{\"x\":-?[0-9.e+-]+,\"y\":-?[0-9.e+-]+\\},\n"
                                        "  \"totalCoins\": 0,\n  \"paidGame\": false,\n"
                                        "  \"bests\": \\{\"coins\":0,\"room\":0,\"roomPaid\":0\\},\n"
                                        "  \"transition\": null,\n  \"popUp\": null,\n  \"paused\": false,\n  \"roomCount\": 0,\n")));
    EXPECT_TRUE(std::regex_search(d, std::regex("\n  \"shoppingTime\": false,\n"
                                                "  \"hud\": \\{\"roomScore\":[^\n]*\"swipe\":\"NONE\"\\}\n\\}\n$")))
        << d.substr(d.size() > 400 ? d.size() - 400 : 0);
}

// The counters and the camera in the dump are the controller's and the stage's own.
TEST(HarnessDump, CountersAndCameraAreTheRunsOwn) {
    testsupport::ScenarioOptions o = testsupport::Options("walk20", "", 3);
    platform::Vec3 camera;
    o.afterStep = [&](GameController& gc, long long step) {
        if (step != 3) return;
        GameController::coins = HideInt(12);
        GameController::roomScore = HideInt(340);
        gc.stage.camera.position = {17.5f, -4.25f, 0};
        camera = gc.stage.camera.position;
    };
    const testsupport::Scenario s = testsupport::RunScenario(o);
    ASSERT_EQ(s.result.status, 0) << s.result.error;
    EXPECT_NE(s.result.dump.find("\n  \"coins\": 12,\n  \"roomScore\": 340,\n  \"scene\": \"Main\",\n"
                                 "  \"camera\": {\"x\":17.5,\"y\":-4.25},\n"),
              std::string::npos)
        << s.result.dump.substr(s.result.dump.size() - 200);
    EXPECT_EQ(camera.x, 17.5f);
}

// Quiet by default: the harness's log goes into the dump only; --verbose shows it on stderr too.
TEST(HarnessCommandLine, VerboseShowsTheLogOnStderr) {
    const std::string args = "--headless --level " + Level("corridor") + " --moves R";
    EXPECT_EQ(RunExe(args).err, "");
    const Ran r = RunExe(args + " --verbose");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.err.find("new game\neditor load failed, default to internal\nloaded game level: corridor\n"),
              std::string::npos)
        << r.err;
}

TEST(HarnessCommandLine, ToolsSayWhatTheyWrote) {
    namespace fs = std::filesystem;
    testsupport::TempDir dir("tilecrypt-tools");
    // A small asset folder: one sprite file, two sound recipes (the second like the first) and the
    // loudness of their role.
    fs::create_directories(dir / "assets/sprites");
    fs::create_directories(dir / "assets/Audio");
    fs::copy_file(TILECRYPT_SOURCE_ASSETS "/sprites/test.px", dir / "assets/sprites/test.px");
    fs::copy_file(TILECRYPT_SOURCE_ASSETS "/Audio/thud_1.sfx", dir / "assets/Audio/thud_1.sfx");
    fs::copy_file(TILECRYPT_SOURCE_ASSETS "/Audio/thud_2.sfx", dir / "assets/Audio/thud_2.sfx");
    fs::copy_file(TILECRYPT_SOURCE_ASSETS "/Audio/roles.txt", dir / "assets/Audio/roles.txt");
    const std::string assets = "--assets '" + dir / "assets" + "' ";

    Ran r = RunExe(assets + "--dump-atlas '" + dir / "atlas.png" + "'");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(std::regex_match(r.out, std::regex("wrote " + dir / "atlas.png" +
                                                   " \\([1-9][0-9]* x [1-9][0-9]* pixels, 1 sprites\\)\n")))
        << r.out;
    EXPECT_TRUE(fs::is_regular_file(dir / "atlas.png"));

    // The last folder is made; a missing parent is an error, and nothing is made.
    r = RunExe(assets + "--export-audio '" + dir / "wav" + "'");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "wrote 2 clips to " + dir / "wav" + "\n");
    EXPECT_TRUE(fs::is_regular_file(dir / "wav/thud_2.wav"));
    r = RunExe(assets + "--export-audio '" + dir / "a/b" + "'");
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.out, "");
    EXPECT_FALSE(fs::exists(dir / "a"));
}

// The dump's field of a whole run, read as JSON text: "state", the player's x, "turnCount".
struct Board {
    std::string state;
    int playerX = -1;
    int turnCount = -1;
    long long frame = -1;
    bool dangerAt41 = false;
};

Board ReadBoard(const std::string& dump) {
    Board b;
    std::smatch m;
    if (std::regex_search(dump, m, std::regex("\n  \"state\": \"([A-Z_]+)\""))) b.state = m[1];
    if (std::regex_search(dump, m, std::regex("\n  \"player\": \\{\"x\":(-?[0-9]+)")))
        b.playerX = std::stoi(m[1]);
    if (std::regex_search(dump, m, std::regex("\n  \"turnCount\": ([0-9]+)"))) b.turnCount = std::stoi(m[1]);
    if (std::regex_search(dump, m, std::regex("\n  \"frame\": ([0-9]+)"))) b.frame = std::stoll(m[1]);
    const size_t danger = dump.find("\n  \"danger\": [");
    const size_t log = dump.find("\n  \"log\": [");
    b.dangerAt41 = danger != std::string::npos && dump.find("[4,1]", danger) < log;
    return b;
}

// Right held from frame 0 through the real executable's --input: the first turn takes 7 frames,
// the next one 5 (the held key's quick phases); then the held key is refused into the threatened
// cell (4,1) on every frame, and a fresh press after letting go walks into it.
TEST(HarnessInput, HeldKeyWalkAndItsGuardFromAScriptFile) {
    testsupport::TempDir dir("tilecrypt-input");
    WriteFile(dir / "hold.txt",
              "# hold Right from the first frame\n"
              "0 press Right\n"
              "19 release Right\n"
              "21 press Right   # a fresh press\n");
    struct Case {
        long long frames;
        std::string state;
        int playerX;
        int turnCount;
    };
    const std::vector<Case> cases{
        {6, "ENEMY_TURN", 2, 1},  {7, "IDLE", 2, 1},  // the first turn: frames 0 to 6
        {8, "PLAYER_TURN", 3, 1}, {11, "ENEMY_TURN", 3, 2},
        {12, "IDLE", 3, 2},                            // the second: frames 7 to 11
        {13, "IDLE", 3, 2},       {19, "IDLE", 3, 2},  // held, refused into (4,1)
        {21, "IDLE", 3, 2},       {22, "PLAYER_TURN", 4, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("--frames " + std::to_string(c.frames));
        const Ran r = RunExe("--headless --level " + Level("corridor") + " --seed 7 --input '" +
                             dir / "hold.txt" + "' --frames " + std::to_string(c.frames) + " --dump -");
        ASSERT_EQ(r.status, 0) << r.err;
        const Board b = ReadBoard(r.out);
        EXPECT_EQ(b.frame, c.frames);
        EXPECT_EQ(b.state, c.state);
        EXPECT_EQ(b.playerX, c.playerX);
        EXPECT_EQ(b.turnCount, c.turnCount);
        if (c.frames >= 13 && c.frames <= 21) {
            EXPECT_TRUE(b.dangerAt41) << r.out;
        }
    }

    // Without --frames the run ends once the last event's frame has run and the game waits again:
    // a tap on frame 0 (released on frame 1) is one turn of 7 frames.
    WriteFile(dir / "tap.txt", "0 tap Right\n");
    const Ran r =
        RunExe("--headless --level " + Level("corridor") + " --input '" + dir / "tap.txt" + "' --dump -");
    ASSERT_EQ(r.status, 0) << r.err;
    const Board b = ReadBoard(r.out);
    EXPECT_EQ(b.frame, 7);
    EXPECT_EQ(b.state, "IDLE");
    EXPECT_EQ(b.playerX, 2);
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

namespace tc {
namespace {

// Where the window opens: the front end by default, the game itself for a level, moves or an
// endless run asked for on the command line, and any scene named outright.
TEST(HarnessCommandLine, TheFirstSceneFollowsWhatWasAskedFor) {
    const std::vector<std::pair<std::vector<std::string>, std::string>> cases = {
        {{}, "Intro"},
        {{"--level", "test"}, "Main"},
        {{"--endless", "--seed", "7"}, "Main"},
        {{"--scene", "Title"}, "Title"},
    };
    for (const auto& [args, scene] : cases) {
        Options o;
        std::string error;
        ASSERT_TRUE(ParseOptions(args, o, error)) << error;
        EXPECT_EQ(FirstScene(o), scene) << (args.empty() ? std::string("(none)") : args.front());
    }
}

}  // namespace
}  // namespace tc
