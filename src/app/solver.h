#pragma once
// `tilecrypt --solve LEVEL`: a shortest winning move string, found by breadth-first search over
// the boards the real game reaches. Every board is reached by replaying its move string from
// the level's start through the headless harness, so what the search sees is what a player
// would; boards are told apart by a digest of what the turn engine reads.
#include <cstdint>
#include <string>

namespace tc {

struct AppContext;
class GameController;

// Whether something on the board draws from the generator in a way that changes the board (a
// chest's loot, a tile left behind or spawned whose look or facing is drawn): then the
// generator's state is part of the digest. Elsewhere it is not: footsteps and other sounds draw
// from it on every move, so with it no two boards would ever be the same.
bool BoardDrawsRandomly(const GameController& gc);

struct SolveSettings {
    std::string level;  // a level file (XML or source) or a level under Levels/
    uint64_t maxStates = 100000;
    uint32_t seed = 7;
};

struct SolveResult {
    enum class Outcome { FOUND, NONE, BUDGET, BAD_LEVEL };
    Outcome outcome = Outcome::NONE;
    std::string moves;    // FOUND: a shortest winning string of U, R, D, L
    uint64_t states = 0;  // distinct boards seen
    uint64_t replays = 0;
    bool withRng = false;  // the generator's state was part of the digest
    std::string error;     // BAD_LEVEL: why
};

// Searches from the level's start. A board where the player has died is a dead end; a board
// reached by a move that takes no turn (a bump) is the board before it, and so is seen once.
SolveResult Solve(AppContext& app, const SolveSettings& settings);

// The command's output for a result, and its exit status: 0 found, 4 no solution exists, 5 the
// budget ran out first, 3 the level cannot be played.
int PrintSolveResult(const SolveResult& r, const SolveSettings& settings, std::string& out);

}  // namespace tc
