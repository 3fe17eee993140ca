#pragma once
// `tilecrypt --soak ROOMS --seeds N`: endless runs played by a bot over many seeds, every board
// checked after every turn (app/replay.h: BoardChecks), and every run played a second time from
// its recording, which must give the same board after every turn. A run that fails is written
// as a replay.
#include <cstdint>
#include <iosfwd>
#include <string>
#include <vector>

#include "app/replay.h"

namespace tc {

struct AppContext;

struct SoakSettings {
    int32_t rooms = 200;  // rooms in all, shared out over the seeds
    int32_t seeds = 10;
    uint32_t firstSeed = 1;
    // Where the replay of a failed run is written (empty: nowhere).
    std::string replayDir;
    // Frames without a new room after which the bot gives up on a run.
    long long stuckFrames = 9000;
};

struct SoakFailure {
    uint32_t seed = 0;
    std::string message;
    std::string replayPath;  // empty when none was written
    Replay replay;
};

struct SoakResult {
    int64_t rooms = 0;
    int64_t turns = 0;
    int64_t frames = 0;
    int64_t continues = 0;
    int64_t wares = 0;     // shop wares bought
    int64_t runsOver = 0;  // runs given up at the continue offer (no free continue, too few coins)
    double seconds = 0;
    std::vector<SoakFailure> failures;
    // Runs the bot gave up on (no new room for stuckFrames): not faults of the game by themselves.
    std::vector<SoakFailure> stuck;
};

// The bot's run of one seed, recorded. It stops after rooms new rooms, at the first board that
// fails a check (failure says which), or when the bot is stuck (stuck set).
struct BotRun {
    Replay replay;
    int64_t rooms = 0;
    int64_t continues = 0;
    int64_t wares = 0;
    int64_t runsOver = 0;
    std::string failure;
    bool stuck = false;
};
BotRun PlayBot(AppContext& app, uint32_t seed, int32_t rooms, long long stuckFrames);

// Plays every seed and its replay; progress (one line a seed) goes to log when it is not null.
SoakResult RunSoak(AppContext& app, const SoakSettings& settings, std::ostream* log);

// The summary: rooms, turns, frames, rooms per second, and every failure with its replay.
std::string SoakReport(const SoakResult& r);

}  // namespace tc
