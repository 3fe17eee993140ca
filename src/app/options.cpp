/*
 * Turns the command-line strings into the Options the game runs on, and supplies the help text and
 * the choice of starting scene. ParseOptions walks the arguments once from left to right, storing
 * each value as it is read, and checks options against each other only after the walk, so their
 * order on the command line does not matter. The first problem found stops it with one message in
 * error. An option that was not given stays recognisable as an empty string, a zero, an unset seed
 * or a false "given" flag, and the later checks and main rely on that. FirstScene expects options
 * that have passed these checks.
 */
#include "app/options.h"

#include <charconv>
#include <limits>

namespace tc {
namespace {

// Accepts text only when all of it is one decimal number from min to max. A number outside the
// range is still stored in out before the result is false, so callers must not use out after a
// failure.
bool ParseNumber(const std::string& text, long long min, long long max, long long& out) {
    const char* first = text.data();
    const char* last = first + text.size();
    // from_chars skips no spaces and takes no plus sign, and it stops at the first character that
    // does not fit. The ptr == last test is therefore what refuses "30x": 30 is read, but ptr
    // stands on the x.
    auto [ptr, ec] = std::from_chars(first, last, out);
    return ec == std::errc() && ptr == last && !text.empty() && out >= min && out <= max;
}

// A whole number written in digits that is above max (or too large to read at all).
bool AboveMax(const std::string& text, long long max) {
    // Signs, letters and empty text are not "too large" but malformed, so "-5" and "abc" give
    // false here and the caller falls back to its general message.
    if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos) return false;
    long long n = 0;
    auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), n);
    // Twenty nines do not fit a long long: from_chars reports out of range and leaves n at 0, so
    // comparing n with max alone would miss the largest inputs.
    return ec == std::errc::result_out_of_range || (ec == std::errc() && n > max);
}

}  // namespace

// A named scene wins over everything else. Input from a script does not count as asking for the
// game, so --input alone still starts at kFirstScene. For a replay main fills in scene beforehand,
// so the first test decides.
std::string FirstScene(const Options& options) {
    if (!options.scene.empty()) return options.scene;
    // A level, moves or an endless run asked for on the command line start in the game itself.
    return options.level.empty() && options.moves.empty() && !options.endless ? kFirstScene : kGameScene;
}

// Only the frame limit is put in from its constant. The other limits and defaults here, and the
// "about nine hours" beside the limit, are plain text and must be edited by hand when the values
// change.
std::string UsageText() {
    return "Usage: tilecrypt [options]\n"
           "\n"
           "  --help                 show this text and exit\n"
           "  --headless             run with no window and no sound (for tests and scripts)\n"
           "  --verbose              also show the log's information lines on stderr (warnings and\n"
           "                         errors are always shown)\n"
           "  --assets DIR           read game assets from DIR (default: next to the executable,\n"
           "                         then the source tree)\n"
           "  --data DIR             keep saved progress and settings in DIR\n"
           "  --levels DIR           read the tutorial's levels from DIR/pack1 to DIR/pack4 instead\n"
           "                         of the assets' Levels/pack1 to Levels/pack4\n"
           "  --seed N               seed the random generator with N (0: from the clock)\n"
           "  --frames N             run N frames (1 to " +
           std::to_string(kMaxFrames) +
           ", about nine hours at 30 a second), then exit\n"
           "  --scene NAME           start in the named scene (an unknown name lists them); without\n"
           "                         it the app opens on the intro, or on the game (\"Main\") when\n"
           "                         --level or --moves is given\n"
           "  --level NAME|FILE      play a level: a name under Levels/ (\"test\") or a level file;\n"
           "                         headless, a level with no tiles or no player ends the run\n"
           "                         with status 3\n"
           "  --endless              play the endless dungeon (with --seed N, the same rooms every\n"
           "                         time); a death starts a new run\n"
           "  --endless-level        play --level as an endless run: a death offers the continue,\n"
           "                         giving up shows the fail screen\n"
           "  --moves STRING         play one move per turn: U, R, D or L is pressed when the game\n"
           "                         waits for input and released when it waits again; \".\" lets\n"
           "                         one waiting frame pass. The run ends when the moves are done\n"
           "                         and the game waits again (or after --frames N)\n"
           "  --input FILE           play timed input from a script, one event a line:\n"
           "                           FRAME press|release|tap KEY    FRAME click X Y\n"
           "                           FRAME mouse down|move|up X Y   FRAME text STRING\n"
           "                           FRAME focus lost|gained        # a comment\n"
           "                         FRAME counts from 0 (the first frame run); X Y are window\n"
           "                         pixels; keys as in the README (Up, Right, W, P, Escape, R,\n"
           "                         Return, Space, F11, Shift, ...). Without --frames the run ends\n"
           "                         after the last event, once the game waits for input again.\n"
           "                         Not with --moves\n"
           "  --dump FILE|-          at the end of the run write the board and the screens' state as\n"
           "                         JSON (\"-\": stdout);\n"
           "                         the fields are listed in the README\n"
           "  --window WxH           window size in pixels (default 480x852)\n"
           "  --screenshot FILE      with --frames N: write what the window shows after N frames\n"
           "                         as a PNG, then exit\n"
           "  --dump-atlas FILE      write the packed sprite atlas at 4x with names as a PNG, exit\n"
           "  --check-assets         list every sprite the game needs that has no art yet and every\n"
           "                         sprite file error; exit status 1 when anything is missing\n"
           "  --export-audio DIR     write every sound clip and music track as a WAV file into DIR,\n"
           "                         with a table of their lengths and loudness, then exit; DIR is\n"
           "                         made when missing, its parent folder must exist\n"
           "  --check-level FILE     load a level file with no window, print its board, every\n"
           "                         problem and the kinds not built yet; status 1 on a problem\n"
           "                         (the file may be XML or a level source, FILE.lvl)\n"
           "  --level-to-xml SRC OUT convert a level source (.lvl) to the level XML, written in its\n"
           "                         one canonical form; errors name the line and column\n"
           "  --level-to-text XML OUT  convert a level XML to a level source\n"
           "  --solve LEVEL          find a shortest winning move string by breadth-first search\n"
           "                         over the boards the game reaches (with --seed N, default 7);\n"
           "                         prints it and its length. Status 4: no solution exists, 5: none\n"
           "                         found within the budget\n"
           "  --max-states N         with --solve: the most distinct boards to see (default 100000)\n"
           "  --record FILE          write the run as a replay: the seed, the level or mode, the\n"
           "                         input of every frame and a digest of the board after every turn\n"
           "  --replay FILE          play a replay back (in the window, or with --headless) and stop\n"
           "                         at the first turn whose board differs from the recorded one,\n"
           "                         naming the turn and the first field that differs; status 1 then\n"
           "  --soak ROOMS           play ROOMS endless rooms with a bot over --seeds N seeds (default\n"
           "                         10), checking the board after every turn and playing every run\n"
           "                         twice; prints rooms per second, status 1 on a failure, whose\n"
           "                         replay is written into --soak-out DIR (default soak-replays)\n"
           "\n"
           "Exit status: 0 done, 1 a tool found a problem or a file could not be written, 2 a bad\n"
           "command line or input script, or no display for the window, 3 a level that cannot be\n"
           "played, 4 and 5 from --solve (above).\n";
}

bool ParseOptions(const std::vector<std::string>& args, Options& out, std::string& error) {
    // Starts from the defaults, so nothing from an earlier call survives. After a failure out
    // holds whatever was read up to that point and is not meant to be used.
    out = Options{};
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // Takes the argument after the option as its value and moves i onto it, so the loop does
        // not read it again as an option. The value is taken whatever it looks like, which is how
        // --dump can be given "-".
        auto value = [&](std::string& dst) {
            // An empty value is refused because an empty string in Options means the option was
            // not given; letting it through would make the checks below overlook the option.
            if (i + 1 >= args.size() || args[i + 1].empty()) {
                error = "option " + a + " needs a value";
                return false;
            }
            dst = args[++i];
            return true;
        };
        std::string v;
        if (a == "--help" || a == "-h") {
            out.help = true;
        } else if (a == "--headless") {
            out.headless = true;
        } else if (a == "--endless-level") {
            out.endlessLevel = true;
        } else if (a == "--verbose") {
            out.verbose = true;
        } else if (a == "--assets") {
            if (!value(out.assetsDir)) return false;
        } else if (a == "--data") {
            if (!value(out.dataDir)) return false;
        } else if (a == "--levels") {
            if (!value(out.levelsDir)) return false;
        } else if (a == "--seed") {
            long long n = 0;
            if (!value(v)) return false;
            // The upper bound is the largest unsigned, so the cast below loses nothing. The limit
            // in the message is written out and assumes a 32-bit unsigned.
            if (!ParseNumber(v, 0, std::numeric_limits<unsigned>::max(), n)) {
                error = "--seed needs a whole number from 0 to 4294967295, not '" + v + "'";
                return false;
            }
            // Seed is an optional, so --seed 0 counts as given and differs from no --seed at all.
            out.seed = static_cast<unsigned>(n);
        } else if (a == "--frames") {
            if (!value(v)) return false;
            // The minimum of 1 keeps 0 free to mean that no frame count was given, which the
            // --screenshot check and main's loops test for.
            if (!ParseNumber(v, 1, kMaxFrames, out.frames)) {
                // A number that is merely too big is told the limit; "0", "-1" or "ten" gets the
                // message naming the whole range.
                error = AboveMax(v, kMaxFrames)
                            ? "--frames can be at most " + std::to_string(kMaxFrames) + ", not " + v
                            : "--frames needs a whole number from 1 to " + std::to_string(kMaxFrames) +
                                  ", not '" + v + "'";
                return false;
            }
        } else if (a == "--scene") {
            if (!value(out.scene)) return false;
        } else if (a == "--window") {
            if (!value(v)) return false;
            // Splits at the first x: "480x852" gives 480 and 852. In "480x852x2" the second part
            // is "852x2", which ParseNumber refuses.
            auto x = v.find('x');
            long long w = 0, h = 0;
            // The npos test must come first: npos + 1 wraps to 0, so without an x the height would
            // be read from the whole text. Both sides go into locals, so the window size changes
            // only when both are good.
            if (x == std::string::npos || !ParseNumber(v.substr(0, x), 64, 8192, w) ||
                !ParseNumber(v.substr(x + 1), 64, 8192, h)) {
                error = "--window needs WIDTHxHEIGHT in pixels (64 to 8192), not '" + v + "'";
                return false;
            }
            out.windowWidth = static_cast<int>(w);
            out.windowHeight = static_cast<int>(h);
        } else if (a == "--endless") {
            out.endless = true;
        } else if (a == "--level") {
            if (!value(out.level)) return false;
        } else if (a == "--moves") {
            if (!value(out.moves)) return false;
            // Finds the first character that is not a move, so the message can quote it: "URxD"
            // reports 'x'. Lower-case letters are refused too.
            const size_t bad = out.moves.find_first_not_of("URDL.");
            if (bad != std::string::npos) {
                error = "--moves takes only U, R, D, L and '.', not '" + out.moves.substr(bad, 1) + "'";
                return false;
            }
        } else if (a == "--dump") {
            if (!value(out.dump)) return false;
        } else if (a == "--input") {
            if (!value(out.input)) return false;
        } else if (a == "--screenshot") {
            if (!value(out.screenshot)) return false;
        } else if (a == "--export-audio") {
            if (!value(out.exportAudio)) return false;
        } else if (a == "--check-level") {
            if (!value(out.checkLevel)) return false;
        } else if (a == "--level-to-xml" || a == "--level-to-text") {
            // Both directions share this branch and the single convertOut; only the field for the
            // source file tells main which way to convert.
            std::string& from = a == "--level-to-xml" ? out.levelToXml : out.levelToText;
            if (!value(from)) return false;
            // The second file is read here rather than through value so that the message can say
            // two files are needed. The reference a still names the option although i has moved
            // on.
            if (i + 1 >= args.size() || args[i + 1].empty()) {
                error = "option " + a + " needs two files: the level and the file to write";
                return false;
            }
            out.convertOut = args[++i];
        } else if (a == "--solve") {
            if (!value(out.solve)) return false;
        } else if (a == "--max-states") {
            if (!value(v)) return false;
            if (!ParseNumber(v, 1, kMaxSolveStates, out.maxStates)) {
                error = "--max-states needs a whole number from 1 to " + std::to_string(kMaxSolveStates) +
                        ", not '" + v + "'";
                return false;
            }
            // maxStates has a default, so its value cannot show whether the option was typed; the
            // flag lets the check below refuse it without --solve.
            out.maxStatesGiven = true;
        } else if (a == "--record") {
            if (!value(out.record)) return false;
        } else if (a == "--replay") {
            if (!value(out.replay)) return false;
        } else if (a == "--soak" || a == "--seeds") {
            if (!value(v)) return false;
            long long& dst = a == "--soak" ? out.soakRooms : out.soakSeeds;
            // The upper limit fits in an int32_t, to which main narrows both numbers. The minimum
            // of 1 leaves soakRooms == 0 to mean that no soak was asked for.
            if (!ParseNumber(v, 1, 100000000, dst)) {
                error = a + " needs a whole number from 1 to 100000000, not '" + v + "'";
                return false;
            }
            if (a == "--seeds") out.soakSeedsGiven = true;
        } else if (a == "--soak-out") {
            if (!value(out.soakOut)) return false;
            out.soakOutGiven = true;
        } else if (a == "--check-assets") {
            out.checkAssets = true;
        } else if (a == "--dump-atlas") {
            if (!value(out.dumpAtlas)) return false;
        } else {
            // There are no positional arguments, so a bare file name ends up here as well.
            error = "unknown option '" + a + "' (see --help)";
            return false;
        }
    }
    if (!out.screenshot.empty() && out.headless) {
        error = "--screenshot needs the window; it cannot be used with --headless";
        return false;
    }
    // Naming the game scene itself is allowed, since a level or moves would start there anyway.
    if (!out.scene.empty() && out.scene != kGameScene && (!out.level.empty() || !out.moves.empty())) {
        error = "--level and --moves play the game; they cannot be used with --scene " + out.scene;
        return false;
    }
    if (out.endless && !out.level.empty()) {
        error = "--endless and --level cannot be used together (the endless dungeon has no level file)";
        return false;
    }
    if (out.endless && !out.scene.empty() && out.scene != kGameScene) {
        error = "--endless plays the game; it cannot be used with --scene " + out.scene;
        return false;
    }
    if (!out.moves.empty() && !out.input.empty()) {
        error = "--moves and --input cannot be used together (a move is a tap in the input script)";
        return false;
    }
    if (out.maxStatesGiven && out.solve.empty()) {
        error = "--max-states is for --solve";
        return false;
    }
    if (!out.levelToXml.empty() && !out.levelToText.empty()) {
        error = "--level-to-xml and --level-to-text convert one file at a time";
        return false;
    }
    // These are the things a replay file decides for itself: main overwrites seed, endless, level
    // and scene with the replay's values, so a typed one would be silently lost. out.seed tests
    // for presence, so even --seed 0 is refused.
    if (!out.replay.empty() && (!out.level.empty() || out.endless || !out.moves.empty() || !out.input.empty() ||
                                !out.scene.empty() || out.seed || !out.record.empty())) {
        error = "--replay plays what the replay holds; it cannot be used with --level, --endless, --moves, "
                "--input, --scene, --seed or --record";
        return false;
    }
    if ((out.soakSeedsGiven || out.soakOutGiven) && out.soakRooms == 0) {
        error = "--seeds and --soak-out are for --soak";
        return false;
    }
    // main returns from the soak before it would play a replay or set up a recording, so either
    // option would otherwise have no run to act on.
    if (out.soakRooms > 0 && (!out.record.empty() || !out.replay.empty())) {
        error = "--soak writes its own replays; it cannot be used with --record or --replay";
        return false;
    }
    // frames is what tells the window back end which frame to capture, so without it there is no
    // moment to take the picture.
    if (!out.screenshot.empty() && out.frames == 0) {
        error = "--screenshot needs --frames N";
        return false;
    }
    return true;
}

}  // namespace tc
