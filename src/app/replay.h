#pragma once
// Replays: a run written down as its seed, its level or mode, the input of every frame and a
// digest of the board after every turn (`--record FILE`), and played back with every turn's
// board compared with the recorded one (`--replay FILE`). A player can attach one to a bug
// report; the soak writes one for every fault it finds.
//
// The file is text, one entry a line:
//   tilecrypt replay 1
//   seed 7
//   mode endless              or: level NAME|FILE, or: scene NAME (a run outside the game)
//   store KEY int|text VALUE  a stored value the run read (the bests, the purse, ...)
//   continues by call         the continue offer is taken by calling the controller's Continue
//   note TEXT                 why it was written (a soak fault), shown when it is played
//   input FRAME ...           one input event, as an --input script line (FRAME from 0)
//   continue FRAME            the controller's Continue, called before that frame
//   turn N FRAME F=HEX ...    turn N ended on that frame: the digest of each board field
//   steps N                   the frames the run lasted
#include <cstdint>
#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "app/board_digest.h"
#include "engine/game_controller.h"
#include "platform/input.h"
#include "platform/input_script.h"
#include "platform/prefs.h"

namespace platform {
class Engine;
}

namespace tc {

struct AppContext;
class Tile;

struct ReplayTurn {
    long long turn = 0;
    long long frame = 0;
    std::vector<std::pair<std::string, uint64_t>> fields;
};

struct StoredValue {
    std::string key;
    std::string value;
    bool text = false;  // stored as text (else a whole number)
};

struct Replay {
    uint32_t seed = 0;
    bool endless = false;
    std::string level;  // empty: none
    std::string scene;  // empty: the game
    std::vector<StoredValue> store;
    bool continuesByCall = false;
    std::string note;
    platform::InputScript script;
    std::vector<std::string> scriptLines;  // the input lines as written (the script keeps no text)
    std::vector<long long> continues;
    std::vector<ReplayTurn> turns;
    long long steps = 0;
};

std::string ReplayText(const Replay& r);
// Reads a replay; on a bad line false with error "NAME:LINE: what is wrong".
bool ParseReplay(std::string_view text, std::string_view name, Replay& out, std::string& error);
bool ReadReplayFile(const std::string& path, Replay& out, std::string& error);
bool WriteReplayFile(const std::string& path, const Replay& r, std::string& error);

// The stored values a run reads that change its course (the bests, whose new values are written
// masked: a draw from the generator; the purse; the checkpoint; what the start-up reads), as they
// are in prefs now; and those of a replay put back into prefs (a key the replay lacks is removed).
std::vector<StoredValue> RecordStore(const platform::Prefs& prefs);
void ApplyStore(const Replay& r, platform::Prefs& prefs);

// Tells when a turn has ended: after a step the controller waits for input again and has counted
// an action since the last turn, or a new board has come up.
class TurnWatch {
  public:
    // After a step, with the game's controller (null outside the game scene): true when a turn
    // ended on this step.
    bool TurnEnded(const GameController* gc);

  private:
    const GameController* last_ = nullptr;
    const Map* lastMap_ = nullptr;
    GameController::State lastState_ = GameController::State::IDLE;
    int32_t lastFrameCount_ = 0;
    int32_t lastAction_ = 0;
};

// The board's fields as a turn of a replay.
ReplayTurn DigestTurn(const GameController& gc, long long turn, long long frame);

// The checks a board must pass after every turn; the first one it fails, as one line (empty
// when it passes them all):
//   - one body per cell: no two solid actors on one cell;
//   - every solid actor of the actor lists holds its cell in the occupancy table, and every cell
//     of the table holds a live tile standing on it;
//   - no dead tile is left in a list after its walk: a tile found dead in a turn's lists is gone
//     from them by the next turn's check.
class BoardChecks {
  public:
    std::string Check(const GameController& gc);

  private:
    const Map* map_ = nullptr;
    std::unordered_set<const Tile*> deadBefore_;
};

// Writes what a run does into a replay: called after every step (while the step's input edges
// are still set) with the game's controller when the game scene is up.
class Recorder {
  public:
    Replay replay;
    void AfterStep(const platform::Input& input, const platform::AppEvents& events, const GameController* gc,
                   long long frame);

  private:
    void Event(long long frame, const std::string& line);
    TurnWatch turns_;
    long long turnCount_ = 0;
    platform::Vec2 mouse_;
    bool mouseHeld_ = false;
};

// Plays a replay back against its recorded turns.
class ReplayChecker {
  public:
    explicit ReplayChecker(const Replay& r) : replay_(r) {}
    // After every step: false (and message says why) at the first turn whose board differs from
    // the recorded one, that ends on another frame, that the recording does not have, or whose
    // board fails the board checks.
    bool AfterStep(const GameController* gc, long long frame);
    // At the end of the run: false when recorded turns were never reached.
    bool Finish(long long frames);
    const std::string& message() const { return message_; }
    long long turnsChecked() const { return turn_; }
    // The turn and the field that differed first (turn 0 and empty when none did).
    long long badTurn = 0;
    std::string badField;

  private:
    const Replay& replay_;
    TurnWatch turns_;
    BoardChecks checks_;
    long long turn_ = 0;
    std::string message_;
};

// While it lives, the continue offer is taken by a call of the controller's Continue: the offer
// only puts the controller in its continue prompt (when the game has no continue pop-up of its
// own, an endless death would otherwise start a new run).
class ContinueByCall {
  public:
    ContinueByCall();
    ~ContinueByCall();
    ContinueByCall(const ContinueByCall&) = delete;
    ContinueByCall& operator=(const ContinueByCall&) = delete;

  private:
    std::function<void()> saved_;
};

struct ReplayOutcome {
    bool ok = false;
    std::string message;  // what was played, or where it first differed
    long long turns = 0;
    long long badTurn = 0;
    std::string badField;
    std::string dump;  // with dump: the board at the end as the harness writes it
};

// Plays a replay headless from a clean process state.
ReplayOutcome PlayReplayHeadless(AppContext& app, const Replay& r, bool dump = false);

}  // namespace tc
