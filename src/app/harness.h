#pragma once
// The headless harness: a level, a seed and a string of moves played through the real
// controller with no window, and the board written out as JSON at the end. Tests, bug reports
// and level proofs use it; the executable's --headless --level/--moves/--dump run it.
#include <cstdint>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>

#include "engine/game_controller.h"
#include "platform/assets.h"
#include "platform/engine.h"
#include "platform/headless/headless_backend.h"
#include "platform/input.h"

namespace tc {

struct AppContext;

// Plays a --moves string: U, R, D or L is pressed on the first frame the controller waits for
// input and released on the next frame it waits again; the move after it is pressed on the
// waiting frame after that, so every move is a fresh press. "." lets one waiting frame pass.
class MovesPlayer {
  public:
    struct Change {
        platform::Key key;
        bool pressed;
    };

    explicit MovesPlayer(std::string moves) : moves_(std::move(moves)) {}

    // Before a step, with the controller's state after the previous one: the key to press or
    // release on this step, if any.
    std::optional<Change> Next(GameController::State state);
    // Lets go of the key pressed last, if it is still held (a new scene is coming: its board must
    // not take the old board's move).
    std::optional<Change> Release();
    // Every move has been played and the controller waits for input again.
    bool Done(GameController::State state) const {
        return next_ >= moves_.size() && state == GameController::State::IDLE;
    }
    // The arrow key of a move letter; Unknown for anything else.
    static platform::Key KeyFor(char move);

  private:
    std::string moves_;
    size_t next_ = 0;
    platform::Key held_ = platform::Key::Unknown;
};

// The board as one JSON object: the frame and the controller's counters and state, the level,
// the generator's state, the player, every actor of both teams' lists in list order, every live
// tile, the occupied cells, the danger marks and every log line so far; then the run's coins and
// room score (0 when unset), the active scene's name and the camera's position. Enumerations are
// written by their names. The layout is stable: one key per line, one array entry per line, and
// new keys go at the end (README.md lists every key).
// Then the screens: the transition running ({state, kind}, null when none), the pop-up up ({id,
// state}, null when none), whether the game is paused, and what the HUD shows (null: no HUD). Outside the game scene (gc null) the
// board's keys hold null, zero or empty values.
void WriteDump(const GameController* gc, long long frame, std::string_view scene, std::ostream& out);
std::string DumpJson(const GameController* gc, long long frame, std::string_view scene);

// A --level argument: a level file on disk, else a level under the asset folder "Levels/"
// ("test", "pack1/1-1"). False, with one line in error, when neither can be read, the text is
// not XML, or it has no "level" element.
bool ResolveLevel(const std::string& arg, const platform::Assets& assets, platform::TextAsset& out,
                  std::string& error);

struct HeadlessRun {
    // The scene the run opens on (empty: "Main", the game).
    std::string scene;
    std::string level;  // empty: no level selected (the map reads "Levels/test")
    bool endless = false;  // the endless dungeon instead of a level
    // The level is played as an endless run (GameController::endlessOnLevel).
    bool endlessLevel = false;
    std::optional<uint32_t> seed;
    // With a seed: the generator is put back where it stands after start-up each time the game
    // scene is built (a level started from a screen or after a win), so each level plays as a
    // run that opens on it would.
    bool reseedEachLevel = false;
    std::string moves;
    // With moves: the most steps to run. Without: exactly this many; 0 runs until the controller
    // waits for input (after the script's last event, when there is a script).
    long long frames = 0;
    // Runs every one of frames (or until a hook has the engine quit), whatever screen is up and
    // whether or not the moves are done.
    bool allFrames = false;
    // Input events on given steps (counted from 0), on top of the moves (a key held for many
    // frames). With frames 0 the run lasts until the step that sees the last event has run and
    // the moves are done, and then until the controller waits for input again.
    platform::InputScript script;
    // Before every step, after the script and the moves: more input (a game pad, say).
    std::function<void(long long step, platform::Input& input)> feed;
    // After every step the game scene runs, with the step's number (from 1).
    std::function<void(GameController& gc, long long step)> afterStep;
    // After every step, whatever scene is up.
    std::function<void(platform::Engine& engine, long long step)> afterEveryStep;
    // After every step (after afterStep): true ends the run after this step.
    std::function<bool(GameController& gc, long long step)> stopWhen;
    // At the end of a played run, with the board still standing.
    std::function<void(GameController& gc)> atEnd;
    // Write the board as JSON at the end (the result's dump).
    bool dump = true;
    // Lifecycle events the back end reports on a pump (counted from 0), steps or not (a
    // minimised app runs none).
    std::function<void(long long pump, platform::AppEvents& events)> appEvents;
};

struct HeadlessResult {
    // 0 when the run was played, 3 when the level cannot be read or its board has no tiles or
    // no player (error says why; no step is run then).
    int status = 0;
    std::string error;
    std::string dump;
    long long steps = 0;
};

// Why a freshly loaded board cannot be played (no tiles at all, or no player), naming the --level
// argument (empty: the test level); empty when it can.
std::string UnplayableBoard(const GameController& gc, const std::string& level);

// Plays a run from a clean process state on the headless back end from the run's scene (the game
// scene by default) of app (which must have its assets and atlas). Outside the game, a run with
// frames 0 ends after the script's last event once no transition runs.
HeadlessResult RunHeadless(AppContext& app, const HeadlessRun& run);

}  // namespace tc
