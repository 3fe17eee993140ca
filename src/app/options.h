#pragma once
// The command line of the game executable.
#include <optional>
#include <string>
#include <vector>

namespace tc {

// The scene that plays the game, and the one the app opens on.
inline constexpr const char* kGameScene = "Main";
inline constexpr const char* kFirstScene = "Intro";

// The most frames --frames runs: about nine hours at 30 frames a second.
inline constexpr long long kMaxFrames = 1000000;

struct Options {
    bool help = false;
    bool headless = false;
    bool verbose = false;       // --verbose: information lines of the log on stderr too
    std::string assetsDir;      // --assets DIR
    std::string dataDir;        // --data DIR
    std::string levelsDir;      // --levels DIR: the tutorial's pack folders
    std::optional<unsigned> seed;  // --seed N (0 seeds from the clock)
    long long frames = 0;          // --frames N, 1 to kMaxFrames (0: run until closed)
    std::string screenshot;     // --screenshot FILE
    std::string dumpAtlas;      // --dump-atlas FILE
    bool checkAssets = false;   // --check-assets
    std::string checkLevel;     // --check-level FILE
    std::string exportAudio;    // --export-audio DIR
    int windowWidth = 480;      // --window WxH
    int windowHeight = 852;
    std::string scene;          // --scene NAME
    std::string level;          // --level NAME|FILE: a level under Levels/ or a level file
    bool endless = false;       // --endless: play the endless dungeon
    std::string moves;          // --moves STRING: U, R, D, L, and "." for one idle frame
    std::string dump;           // --dump FILE|-: the board as JSON at the end of the run
    std::string input;          // --input FILE: timed input events (platform/input_script.h)
    // --level-to-xml SRC OUT and --level-to-text XML OUT: the two files of the conversion.
    std::string levelToXml, levelToText, convertOut;
    std::string solve;             // --solve LEVEL
    long long maxStates = 100000;  // --max-states N
    bool maxStatesGiven = false;
    std::string record;            // --record FILE: the run written as a replay
    std::string replay;            // --replay FILE: a replay played back and checked
    long long soakRooms = 0;       // --soak ROOMS: the bot's endless runs (0: no soak)
    long long soakSeeds = 10;      // --seeds N
    bool soakSeedsGiven = false;
    std::string soakOut = "soak-replays";  // --soak-out DIR: the replays of failed runs
    bool soakOutGiven = false;
    bool endlessLevel = false;  // --endless-level: --level played as an endless run
};

// The scene a run opens on: --scene, else the game when --level or --moves is given, else the
// intro.
std::string FirstScene(const Options& options);
// The most boards --max-states allows.
inline constexpr long long kMaxSolveStates = 100000000;

// Parses argv into options; on a bad command line returns false and sets error to one line.
bool ParseOptions(const std::vector<std::string>& args, Options& out, std::string& error);
// The text of --help.
std::string UsageText();

}  // namespace tc
