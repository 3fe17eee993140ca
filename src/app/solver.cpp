#include "app/solver.h"

#include <algorithm>
#include <deque>
#include <sstream>
#include <tuple>
#include <unordered_set>
#include <vector>

#include "actors/actor.h"
#include "actors/bishop.h"
#include "actors/fireball.h"
#include "actors/flame.h"
#include "actors/follower.h"
#include "actors/hopper.h"
#include "actors/player.h"
#include "actors/snake.h"
#include "actors/turner.h"
#include "actors/turner_charge.h"
#include "actors/turret.h"
#include "actors/walker.h"
#include "app/app.h"
#include "app/harness.h"
#include "board/catalogue.h"
#include "board/map.h"
#include "board/prefix.h"
#include "board/switch.h"
#include "core/rng.h"
#include "engine/game_controller.h"
#include "furniture/door.h"
#include "furniture/lock.h"
#include "furniture/telepad.h"

namespace tc {

namespace {

// An actor's turn count is read only to rotate its order of directions (every 2, 4 or 8 turns).
constexpr int32_t kTurnPhases = 8;

void Cell(std::ostream& out, Pos p) {
    out << p.x << ',' << p.y;
}

// A tile another one points at: its kind and cell ("-" for none).
void Ref(std::ostream& out, const Tile* t) {
    if (!t) {
        out << '-';
        return;
    }
    out << t->id << '@';
    Cell(out, t->pos);
}

template <typename Table>
std::vector<Pos> Cells(const Table& table) {
    std::vector<Pos> cells;
    for (const auto& [p, v] : table) cells.push_back(p);
    std::sort(cells.begin(), cells.end(), [](Pos a, Pos b) { return std::tie(a.y, a.x) < std::tie(b.y, b.x); });
    return cells;
}

void WriteLayer(std::ostream& out, const char* name, const Map::Layer& layer) {
    out << name << ':';
    for (Pos p : Cells(layer)) {
        const Tile* t = layer.GetOr(p, nullptr);
        if (!t) continue;
        Cell(out, p);
        out << '=';
        Ref(out, t);
        out << ' ';
    }
    out << '\n';
}

void WriteKindState(std::ostream& out, const Tile& t) {
    if (const auto* a = dynamic_cast<const Actor*>(&t)) {
        out << " st" << int(a->state) << " old";
        Cell(out, a->oldPos);
        out << " hid" << a->stealthed << " ph" << ((a->turnCount % kTurnPhases) + kTurnPhases) % kTurnPhases
            << " fol";
        Ref(out, a->follower);
    }
    if (const auto* p = dynamic_cast<const Player*>(&t)) {
        out << " w" << int(p->weaponType) << '/' << int(p->weaponBreakType) << 'x' << p->weaponCharges << " trail";
        for (Pos c : p->trail) {
            out << ' ';
            Cell(out, c);
        }
    }
    if (const auto* tu = dynamic_cast<const Turner*>(&t)) out << " arm" << tu->armour << " face" << int(tu->facing);
    if (const auto* tc = dynamic_cast<const TurnerCharge*>(&t)) {
        out << " charge ";
        Cell(out, tc->chargeFrom);
        out << '>';
        Cell(out, tc->chargeTo);
    }
    if (const auto* h = dynamic_cast<const Hopper*>(&t)) out << " land" << h->landing;
    if (const auto* f = dynamic_cast<const Flame*>(&t)) out << " phase" << f->phase;
    if (const auto* tr = dynamic_cast<const Turret*>(&t)) out << " count" << tr->count << '/' << tr->delay;
    if (const auto* s = dynamic_cast<const Snake*>(&t)) {
        out << " head";
        Ref(out, s->head);
        out << " body";
        for (const Snake* b : s->body) {
            out << ' ';
            Ref(out, b);
        }
    }
    if (const auto* w = dynamic_cast<const Walker*>(&t)) {
        out << " route" << w->index << " face" << int(w->facing);
        for (Pos n : w->nodes) {
            out << ' ';
            Cell(out, n);
        }
    }
    if (const auto* f = dynamic_cast<const Follower*>(&t)) {
        out << " lead";
        Ref(out, f->leader);
        out << " used" << f->used;
    }
    if (const auto* fb = dynamic_cast<const FireBall*>(&t))
        out << " fb" << fb->spawning << fb->dead << " life" << fb->life;
    if (const auto* c = dynamic_cast<const ChessPiece*>(&t)) out << " pdir" << int(c->pieceDir);
    if (const auto* s = dynamic_cast<const Switch*>(&t)) {
        out << " sw" << int(s->state) << s->power << s->covered << " m" << int(s->mode) << " c" << s->count
            << " master";
        Ref(out, s->master);
    }
    if (const auto* d = dynamic_cast<const Door*>(&t))
        out << " door" << int(d->state) << d->powered << d->covered << d->raised;
    if (const auto* l = dynamic_cast<const Lock*>(&t)) out << " lock" << int(l->state);
    if (const auto* tp = dynamic_cast<const TelePad*>(&t)) {
        out << " to";
        Ref(out, tp->target);
    }
}

}  // namespace

std::string BoardDigestText(const GameController& gc, bool withRng) {
    std::ostringstream out;
    out << "state" << int(gc.state) << " checkpoint ";
    Cell(out, Map::playerStart);
    out << " coins" << GameController::Value(GameController::coins) << '\n';
    if (withRng) out << "rng" << Rng::r << '\n';
    const Map* map = gc.map.get();
    if (!map) return out.str();
    // Every live tile in the order it was made (which orders turns at equal distance); a
    // pressed hard switch and a used area switch have left play but still hold their power.
    for (const Tile* t : map->allTiles) {
        if (!t || !(t->active || (dynamic_cast<const Switch*>(t) && !t->Killed()))) continue;
        out << t->id << '|' << t->name << '@';
        Cell(out, t->pos);
        out << " a" << t->active << " d" << int(t->dir) << " p" << uint32_t(t->prop) << " t" << int(t->team) << " n"
            << t->idN << " s" << t->spawned << " l" << t->lookAt << " k";
        Ref(out, t->killSwitch);
        WriteKindState(out, *t);
        out << '\n';
    }
    WriteLayer(out, "occupied", map->occupied);
    WriteLayer(out, "air", map->airOccupied);
    WriteLayer(out, "reserved", map->reserved);
    out << "danger:";
    for (Pos p : Cells(map->dangerMap))
        if (map->dangerMap.GetOr(p, false)) {
            Cell(out, p);
            out << ' ';
        }
    out << '\n';
    return out.str();
}

uint64_t BoardDigest(const GameController& gc, bool withRng) {
    // FNV-1a over the text, finished with a 64-bit mix.
    uint64_t h = 1469598103934665603ull;
    for (const char c : BoardDigestText(gc, withRng)) {
        h ^= uint8_t(c);
        h *= 1099511628211ull;
    }
    h ^= h >> 33;
    h *= 0xff51afd7ed558ccdull;
    h ^= h >> 33;
    return h;
}

bool BoardDrawsRandomly(const GameController& gc) {
    const Map* map = gc.map.get();
    if (!map) return false;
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
        if (decideRng) withRng = BoardDrawsRandomly(gc);
        if (r.reached == Reached::BOARD) r.digest = BoardDigest(gc, withRng);
    };
    const HeadlessResult result = RunHeadless(app, run);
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
    std::unordered_set<uint64_t> seen{start.digest};
    std::deque<std::string> frontier{""};
    result.states = 1;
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
            if (r.reached != Reached::BOARD || !seen.insert(r.digest).second) continue;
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
