/*
 * Replaces the pig's single step with a rush along its facing. BeginTurn stores the run in
 * chargeFrom and chargeTo, and SetTarget, SetMove and ChargeDust work from those fields rather
 * than from their arguments alone. The end must therefore be known before SetTarget looks beyond
 * it, and the victim dealt with before SetMove takes the cell.
 */
#include "actors/turner_charge.h"

#include <string>

#include "audio/sound_manager.h"
#include "board/map.h"
#include "core/rng.h"
#include "gfx/lib.h"

namespace tc {

namespace {
using Prop = Tile::Prop;
}  // namespace

TurnerCharge::TurnerCharge(std::string_view name_, int32_t x, int32_t y, Dir dir_)
    : Turner(name_, x, y, dir_), chargeFrom(pos), chargeTo(pos) {}

void TurnerCharge::BeginTurn() {
    state = State::IDLE;
    Chase();
    if (dir != facing) {
        TurnToDir();
        floor = FloorAt(pos);
        return;
    }
    chargeFrom = pos;
    chargeTo = map ? map->TravelTo(pos, dir, Prop::WALKABLE) : pos;
    SetTarget(dir);
    if (target && target->team != team) {
        const Pos at = target->pos;
        // A bull at x 2 with free floor to x 5 and a victim at x 6 first gets chargeTo 5. If the
        // hit clears the cell, chargeTo becomes 6. The occupant is looked up after the hit,
        // because a survivor must not be overwritten in the occupied map.
        target->Hit(this, true);
        // The bull ends where its victim stood, unless the victim still holds the cell.
        const Tile* still = OccupantAt(at);
        if (!still || still == this) chargeTo = at;
    } else {
        ChargeDust();
    }
    SetMove(dir, false);
    // PlayerDeathPauseEnd reads this state to tell a charge from a turn.
    state = State::WALK;
    floor = FloorAt(pos);
}

bool TurnerCharge::SetTarget(Dir d) {
    target = d == NONE ? nullptr : OccupantAt(chargeTo.Dir(d));
    // Such a body is no target, so the bull stops short of it without a blow. The return value is
    // true when there is nothing to hit.
    if (target && (target->HasProp(Prop::ENEMY_IGNORE) || target->HasProp(Prop::PUSH))) target = nullptr;
    return target == nullptr;
}

void TurnerCharge::SetMove(Dir /*d*/, bool /*attack*/) {
    if (spawnGfx) {
        spawnGfx->Release();
        spawnGfx.reset();
    }
    yPos = spriteObj ? spriteObj->localPosition.y : 0;
    StartEase(ToPoint(NONE), PointAtTile(chargeTo), &Easing::Linear);
    oldPos = pos;
    FireTriggers(pos, false);
    if (map) {
        // The old cell is erased only if the bull holds it, so another body's entry survives. pos
        // changes last, since the triggers and the erase concern the cell being left.
        if (OccupantAt(pos) == this) map->occupied.erase(pos);
        map->occupied[chargeTo] = this;
    }
    pos = chargeTo;
}

void TurnerCharge::ChargeDust() {
    const int32_t steps = chargeFrom.DistTo(chargeTo);
    const SceneSet* puffs = Lib::inst ? &Lib::inst->bullPuffScenes : nullptr;
    Pos at = chargeFrom;
    // Puffs cover the start cell but not the end: a rush from x 2 to x 6 leaves four, at 2 to 5. A
    // rush of no length leaves none, yet the sound still plays.
    for (int32_t s = 0; s < steps; ++s) {
        if (map) map->TempAnim(PointAtTile(at), "bullPuff" + std::to_string(s), puffs, "idle", s, true, 15.5f, "tile");
        at.Step(dir);
    }
    const Tile* player = PlayerTile();
    SoundManager::QueueDistSound("dash" + std::to_string(Rng::GetInt1(2)), player ? chargeTo.DistTo(player->pos) : 0);
}

void TurnerCharge::PlayerDeathPauseEnd() {
    // Only a bull that charged this turn: one that turned would replay its last charge.
    if (dir != NONE && state == State::WALK) ChargeDust();
}

void TurnerCharge::SetDanger() {
    if (!map || facing == NONE) return;
    // Marks along facing, not dir, because a change of direction would cost the next turn. The
    // first cell without walkable floor ends the loop.
    for (Pos p = pos.Dir(facing);; p.Step(facing)) {
        const Tile* f = FloorAt(p);
        if (!f || !f->HasProp(Prop::WALKABLE)) break;
        map->dangerMap[p] = true;
    }
}

void TurnerCharge::Hit(Tile* /*source*/, bool /*fatal*/) {
    if (!active) return;
    const Lib* lib = Lib::inst;
    if (lib) CreateDebris(lib->bullDebris.empty() ? nullptr : &lib->bullDebris, lib->bullSetDebris);
    SoundManager::QueueDistSound("bull-death" + std::to_string(Rng::GetInt1(2)), DistToPlayer());
    hitKill = true;
    Kill(true);
}

}  // namespace tc
