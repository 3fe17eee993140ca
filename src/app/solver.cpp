/*
 * Looks for winning moves by growing a queue of move strings. Solve takes the oldest string, adds
 * one move, and has PlayMoves run the longer string through RunHeadless from the start of the
 * level. No board is stored: a board is known by the string that reaches it and by its 64-bit
 * digest. The first replay plays no moves and settles whether digests include the generator's
 * state; that choice must then hold for the whole search, or digests could not be compared.
 * PrintSolveResult turns the outcome into text and an exit status.
 */
#include "app/solver.h"

#include <algorithm>
#include <deque>
#include <sstream>
#include <unordered_set>
#include <vector>

#include "actors/actor.h"
#include "actors/player.h"
#include "app/app.h"
#include "app/board_digest.h"
#include "app/harness.h"
#include "board/catalogue.h"
#include "board/map.h"
#include "board/prefix.h"
#include "engine/game_controller.h"

namespace tc {

bool BoardDrawsRandomly(const GameController& gc) {
    const Map* map = gc.map.get();
    if (!map) return false;
    // A spawned name counts as drawn when it holds no digit and its kind has a row whose naming is
    // neither KEEP nor FACING. A digit anywhere in the name rules it out, whatever its kind.
    auto drawnName = [](const std::string& name) {
        if (name.empty()) return false;
        int32_t n = 1;
        const std::string kind = PrefixAndNumber(name, n);
        if (name.find_first_of("0123456789") != std::string::npos) return false;
        const KindRow* row = FindKind(kind);
        return row && row->naming != Naming::KEEP && row->naming != Naming::FACING;
    };
    for (const Tile* t : map->allTiles) {
        if (!t || !t->active) continue;
        if (t->id == "Chest" || t->id == "Spawner" || t->id == "BreakableTrap") return true;
        if (drawnName(t->spawned)) return true;
    }
    return false;
}

namespace {

enum class Reached { BOARD, WON, DIED, UNPLAYABLE };

// The digest has a meaning only while reached is BOARD; for the other ends it stays 0 and must not
// be compared.
struct Replay {
    Reached reached = Reached::BOARD;
    uint64_t digest = 0;
    std::string error;
};

bool PlayerDown(const GameController& gc) {
    const Player* p = gc.PlayerActor();
    return !p || !p->active || gc.state == GameController::State::DEATH_PAUSE;
}

// Plays moves from the level's start and reports where they lead. The run stops at the first
// win or death; otherwise it ends when the last move's turn is over, and the board then is
// digested. decideRng: first decide from the starting board whether the generator's state counts.
Replay PlayMoves(AppContext& app, const SolveSettings& settings, const std::string& moves, bool& withRng,
                 bool decideRng) {
    Replay r;
    HeadlessRun run;
    run.level = settings.level;
    run.seed = settings.seed;
    run.moves = moves;
    run.dump = false;
    // WIN is tested before PlayerDown, so a run that is in the WIN state counts as won even if the
    // player is no longer active.
    run.stopWhen = [&](GameController& gc, long long) {
        if (gc.state == GameController::State::WIN) {
            r.reached = Reached::WON;
        } else if (PlayerDown(gc)) {
            r.reached = Reached::DIED;
        } else {
            return false;
        }
        return true;
    };
    run.atEnd = [&](GameController& gc) {
        // This has to come before the digest on the next line, which already depends on the
        // answer.
        if (decideRng) withRng = BoardDrawsRandomly(gc);
        if (r.reached == Reached::BOARD) r.digest = BoardDigest(gc, withRng);
    };
    const HeadlessResult result = RunHeadless(app, run);
    // A failed run overrides whatever the callbacks recorded, so the caller never reads a digest
    // from it.
    if (result.status != 0) {
        r.reached = Reached::UNPLAYABLE;
        r.error = result.error;
    }
    return r;
}

}  // namespace

SolveResult Solve(AppContext& app, const SolveSettings& settings) {
    SolveResult result;
    bool withRng = false;
    // Passing true lets this replay set withRng through the reference. The later replays pass
    // false and so read the same value unchanged.
    const Replay start = PlayMoves(app, settings, "", withRng, /*decideRng=*/true);
    ++result.replays;
    result.withRng = withRng;
    if (start.reached == Reached::UNPLAYABLE) {
        result.outcome = SolveResult::Outcome::BAD_LEVEL;
        result.error = start.error;
        return result;
    }
    if (start.reached == Reached::WON) {
        result.outcome = SolveResult::Outcome::FOUND;
        return result;
    }
    // The starting board is entered as seen, so moves that lead back to it are not queued again.
    std::unordered_set<uint64_t> seen{start.digest};
    std::deque<std::string> frontier{""};
    result.states = 1;
    // Strings leave the front and join the back, so those of length n are all tried before any of
    // length n + 1. That order is what makes the first win a shortest one; a stack would lose it.
    while (!frontier.empty()) {
        const std::string base = std::move(frontier.front());
        frontier.pop_front();
        for (const char m : std::string("URDL")) {
            const std::string moves = base + m;
            const Replay r = PlayMoves(app, settings, moves, withRng, false);
            ++result.replays;
            if (r.reached == Reached::WON) {
                result.outcome = SolveResult::Outcome::FOUND;
                result.moves = moves;
                return result;
            }
            // The test for BOARD comes first, so the digest of a dead or failed run is never
            // inserted. The insert both looks up and records: a repeated digest gives false and
            // the string is dropped.
            if (r.reached != Reached::BOARD || !seen.insert(r.digest).second) continue;
            // The count is raised before the test. With maxStates 1 the start uses up the budget,
            // and the first new board makes the count 2 and ends the search with BUDGET.
            if (++result.states > settings.maxStates) {
                result.outcome = SolveResult::Outcome::BUDGET;
                return result;
            }
            frontier.push_back(moves);
        }
    }
    result.outcome = SolveResult::Outcome::NONE;
    return result;
}

int PrintSolveResult(const SolveResult& r, const SolveSettings& settings, std::string& out) {
    std::ostringstream s;
    const std::string seen = std::to_string(r.states) + " boards seen, " + std::to_string(r.replays) +
                             " replays, seed " + std::to_string(settings.seed) +
                             (r.withRng ? ", the generator's state told boards apart" : "");
    switch (r.outcome) {
        case SolveResult::Outcome::FOUND:
            s << "solution: " << (r.moves.empty() ? "(none needed)" : r.moves) << "\nlength: " << r.moves.size()
              << "\n(" << seen << ")\n";
            out = s.str();
            return 0;
        case SolveResult::Outcome::NONE:
            s << "no solution: every board the level can reach was seen (" << seen << ")\n";
            out = s.str();
            return 4;
        case SolveResult::Outcome::BUDGET:
            s << "no solution within " << settings.maxStates << " boards (" << seen
              << "); a larger --max-states may find one\n";
            out = s.str();
            return 5;
        case SolveResult::Outcome::BAD_LEVEL:
            s << r.error << '\n';
            out = s.str();
            return 3;
    }
    return 3;
}

}  // namespace tc
