/*
 * Turns the state of a running game into text and hashes that text to 64 bits, changing nothing on
 * the board. BoardDigestFields writes the named fields, BoardDigestText joins their texts, and
 * DigestOf hashes the result. Two equal boards must give the same bytes, so tiles are written as
 * id and cell rather than as pointers, and the cell tables are sorted before they are written.
 * Tiles keep the order of the map's list, because that order is itself part of the state.
 */
#include "app/board_digest.h"

#include <algorithm>
#include <sstream>
#include <tuple>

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
#include "board/map.h"
#include "board/switch.h"
#include "core/rng.h"
#include "dungeon/room.h"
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
    // Only one level is followed: the tile pointed at gives its id and cell, not its own
    // references. Tiles that point at each other, or a snake that is its own head, therefore can't
    // loop.
    if (!t) {
        out << '-';
        return;
    }
    out << t->id << '@';
    Cell(out, t->pos);
}

// The keys of a cell table by row, then by column, so (5,0) comes before (0,1). The sort makes the
// text independent of the order in which the table hands out its entries.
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
        // A cell holding null reads the same as a cell with no entry, so both must leave the same
        // text.
        if (!t) continue;
        Cell(out, p);
        out << '=';
        Ref(out, t);
        out << ' ';
    }
    out << '\n';
}

// The tests are separate ifs, not a chain of else, so a tile that matches several types gets a
// part for each, base state included. Labels and their order are part of the hashed text: changing
// either changes the digest of boards holding such a tile.
void WriteKindState(std::ostream& out, const Tile& t) {
    if (const auto* a = dynamic_cast<const Actor*>(&t)) {
        out << " st" << int(a->state) << " old";
        Cell(out, a->oldPos);
        // The second modulo keeps the phase in 0 to 7 for a negative count too: 13 gives 5, and -3
        // gives -3 + 8 = 5.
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

// Besides gc and its map this reads static state: checkpoint, coins, generator and rooms. The
// result describes gc only while those statics belong to the same game.
std::vector<DigestField> BoardDigestFields(const GameController& gc, bool withRng) {
    std::vector<DigestField> fields;
    auto field = [&](const char* name, const std::ostringstream& out) { fields.push_back({name, out.str()}); };
    {
        std::ostringstream out;
        out << "state" << int(gc.state) << " checkpoint ";
        Cell(out, Map::playerStart);
        out << " coins" << GameController::Value(GameController::coins) << '\n';
        field("controller", out);
    }
    // The generator last: when it differs, something before it usually differs too.
    auto rngField = [&] {
        if (!withRng) return;
        std::ostringstream out;
        out << "rng" << Rng::r << '\n';
        field("rng", out);
    };
    // Without a map the digest is just the controller field and, if asked for, the generator.
    const Map* map = gc.map.get();
    if (!map) {
        rngField();
        return fields;
    }
    // Every live tile in the order it was made (which orders turns at equal distance); a
    // pressed hard switch and a used area switch have left play but still hold their power.
    std::ostringstream player, tiles;
    for (const Tile* t : map->allTiles) {
        if (!t || !(t->active || (dynamic_cast<const Switch*>(t) && !t->Killed()))) continue;
        // The player's line goes to a field of its own, so its place among the other tiles is not
        // recorded.
        std::ostringstream& out = t == gc.player ? player : tiles;
        out << t->id << '|' << t->name << '@';
        Cell(out, t->pos);
        out << " a" << t->active << " d" << int(t->dir) << " p" << uint32_t(t->prop) << " t" << int(t->team) << " n"
            << t->idN << " s" << t->spawned << " l" << t->lookAt << " k";
        Ref(out, t->killSwitch);
        WriteKindState(out, *t);
        out << '\n';
    }
    field("player", player);
    field("tiles", tiles);
    auto layer = [&](const char* name, const Map::Layer& l) {
        std::ostringstream out;
        WriteLayer(out, name, l);
        field(name, out);
    };
    layer("occupied", map->occupied);
    layer("air", map->airOccupied);
    layer("reserved", map->reserved);
    {
        std::ostringstream out;
        out << "danger:";
        // Entries set to false are passed over, so a cell that was cleared equals one that was
        // never marked.
        for (Pos p : Cells(map->dangerMap))
            if (map->dangerMap.GetOr(p, false)) {
                Cell(out, p);
                out << ' ';
            }
        out << '\n';
        field("danger", out);
    }
    if (Map::procedural) {
        std::ostringstream out;
        out << "rooms" << Room::roomCount << " shop" << Room::shoppingTime;
        for (const Room* r : Room::rooms) out << ' ' << r->id << '@' << r->x << ',' << r->y << ' ' << r->width << 'x' << r->height;
        out << '\n';
        field("rooms", out);
    }
    rngField();
    return fields;
}

std::string BoardDigestText(const GameController& gc, bool withRng) {
    std::string text;
    for (const DigestField& f : BoardDigestFields(gc, withRng)) text += f.text;
    return text;
}

// The cast to uint8_t keeps bytes above 127 from being sign-extended into the upper bits where
// char is signed. The products wrap modulo 2^64.
uint64_t DigestOf(std::string_view text) {
    // FNV-1a over the text, finished with a 64-bit mix.
    uint64_t h = 1469598103934665603ull;
    for (const char c : text) {
        h ^= uint8_t(c);
        h *= 1099511628211ull;
    }
    // Multiplication carries only upward, so the shifts fold the top 31 bits down into the low
    // ones.
    h ^= h >> 33;
    h *= 0xff51afd7ed558ccdull;
    h ^= h >> 33;
    return h;
}

// With withRng false, boards that differ only in the generator's state get the same digest.
uint64_t BoardDigest(const GameController& gc, bool withRng) {
    return DigestOf(BoardDigestText(gc, withRng));
}

}  // namespace tc
