/*
 * Runs a two-turn jump as a state machine over three map layers. From IDLE, BeginTurn gives up
 * `occupied`, moves one cell, and holds that cell in `airOccupied` and the next in `reserved`.
 * From JUMPING it moves the second cell and raises `landing`, and EndTurn settles what happens
 * there. `dir` must stay unchanged from take-off until then, because the landing cell is worked
 * out from it, in Kill as well.
 */
#include "actors/hopper.h"

#include <climits>
#include <string>

#include "audio/sound_manager.h"
#include "board/controller.h"
#include "board/map.h"
#include "gfx/anim.h"
#include "gfx/lib.h"

namespace tc {

namespace {

using Prop = Tile::Prop;

// Gives null both for a cell with no entry and for an entry holding null.
Tile* LayerAt(const Map::Layer& layer, Pos p) {
    Tile* const* t = layer.Get(p);
    return t ? *t : nullptr;
}

}  // namespace

Hopper::Hopper(std::string_view name_, int32_t x, int32_t y) : Monster(name_, x, y, Race::NONE, Prop::NONE) {
    // Its jump is not a thing the player can hide from.
    stealthDanger = true;
}

void Hopper::OnMade() {
    Monster::OnMade();
    if (map && spriteRender && Lib::inst)
        anim = map->AddAnim(spriteRender, depthSorter, &Lib::inst->batScenes, "down", false, 0);
}

void Hopper::Scene(std::string_view suffix) {
    if (anim) anim->SetScene(std::string(DIR_TO_STRING[dir]) + std::string(suffix));
}

void Hopper::ShowShadow(bool air) {
    if (shadowRender && Lib::inst) shadowRender->sprite = air ? Lib::inst->airShadow : Lib::inst->shadow;
}

void Hopper::Chase() {
    Dir best = NONE;
    if (map) {
        const Tile* player = PlayerTile();
        int32_t bestDist = INT32_MAX;
        for (const Dir d : TurnOrder()) {
            const Pos mid = pos.Dir(d);
            const Pos q = mid.Dir(d);
            // From x 3 heading right, mid is x 4 and q is x 5. Floor, reach and reservation are
            // tested at q alone, so a wall or a body on mid does not stop the jump.
            if (!FloorAt(q) || !map->walkDist.Get(q) || LayerAt(map->reserved, q)) continue;
            if (const Tile* occ = OccupantAt(q); occ && occ->team == team) continue;
            // Another hopper is in the air over the cell between.
            if (LayerAt(map->airOccupied, mid)) continue;
            // The field only says the cell can be reached; the jump aims by straight-line steps.
            const int32_t dist = player ? q.DistTo(player->pos) : 0;
            // Without a player the distances are all 0, and the choice falls to the current dir if
            // it is open, else to the first open one in TurnOrder.
            if (dist < bestDist || (dist == bestDist && d == dir)) {
                best = d;
                bestDist = dist;
            }
        }
    }
    dir = best;
}

void Hopper::BeginTurn() {
    if (state == State::IDLE) {
        Chase();
        // With no landing cell the hopper stays IDLE on its cell and tries again next turn.
        if (dir != NONE) {
            // Both ends of the glide are measured from pos, so they are taken before Step changes
            // it.
            StartEase(ToPoint(NONE), ToPoint(dir), &Easing::Linear);
            if (map && OccupantAt(pos) == this) map->occupied.erase(pos);
            oldPos = pos;
            pos.Step(dir);
            if (map) {
                // pos is now the cell between: after a start at x 3 heading right, x 4 is held in
                // the air and x 5 reserved.
                map->airOccupied[pos] = this;
                map->reserved[pos.Dir(dir)] = this;
            }
            ShowShadow(true);
            state = State::JUMPING;
            Scene("Jump");
        }
    } else if (state == State::JUMPING) {
        if (map && LayerAt(map->airOccupied, pos) == this) map->airOccupied.erase(pos);
        StartEase(ToPoint(NONE), ToPoint(dir), &Easing::Linear);
        oldPos = pos;
        pos.Step(dir);
        landing = true;
        ShowShadow(false);
        Scene("Land");
        // A first look at the cell, hitting only the other team. EndTurn looks again for whatever
        // is there by then, and deals with its own side.
        target = OccupantAt(pos);
        if (target && target->team != team && !target->HasProp(Prop::ENEMY_IGNORE)) target->Hit(this, false);
    }
    floor = FloorAt(pos);
}

void Hopper::EndTurn() {
    if (shadowRender) shadowHidden = !floor || floor->HasProp(Prop::WALL) || floor->HasProp(Prop::NO_SHADOW);
    if (landing) {
        // Released before the outcome is known, so the reservation is gone whether the hopper
        // lives or dies.
        if (map && LayerAt(map->reserved, pos) == this) map->reserved.erase(pos);
        target = OccupantAt(pos);
        if (target && (target->team == team || target->HasProp(Prop::ENEMY_IGNORE))) {
            // Crushed by what it came down on; that body keeps its cell.
            solid = false;
            Hit(target, true);
        } else if (target) {
            target->Hit(this, false);
        } else if (!FloorAt(pos)) {
            // Chase accepts only cells with a floor, so this floor went while the hopper was in
            // the air.
            if (gc) gc->CreateFallDebris(this);
            Kill(true);
        }
        // A hopper killed above must not claim the cell. A living one clears its jump state, so
        // the next BeginTurn chases afresh.
        if (active && !Killed()) {
            if (map) map->occupied[pos] = this;
            state = State::IDLE;
            dir = NONE;
            landing = false;
        }
    } else if (state == State::SPAWN) {
        state = State::IDLE;
    }
    ++turnCount;
}

void Hopper::SetDanger() {
    if (map) map->dangerMap[pos.Dir(dir)] = true;
}

void Hopper::PlayerDeathPauseBegin() {
    if (dir == NONE) return;
    const bool air = target == PlayerTile() || landing;
    Scene(air ? "Air" : "");
    ShowShadow(air);
}

// The scene and shadow are worked out again from `target`, `landing` and `state`, as nothing was
// saved when the pause began.
void Hopper::PlayerDeathPauseEnd() {
    if (dir == NONE) return;
    if (target == PlayerTile()) {
        Scene("Land");
        ShowShadow(false);
    } else if (state != State::IDLE) {
        Scene(landing ? "Land" : "Jump");
        ShowShadow(!landing);
    }
}

void Hopper::Hit(Tile* /*source*/, bool /*fatal*/) {
    if (!active) return;
    const Lib* lib = Lib::inst;
    if (lib) CreateDebris(lib->batDebris.empty() ? nullptr : &lib->batDebris, lib->batSetDebris);
    SoundManager::QueueDistSound("kill_spider", DistToPlayer());
    hitKill = true;
    Kill(true);
}

void Hopper::Kill(bool pool) {
    // In the air the reservation lies one cell ahead, during a landing at pos itself, so both are
    // tried. Matching against this leaves entries of other actors in place.
    if (!Killed() && map) {
        if (LayerAt(map->airOccupied, pos) == this) map->airOccupied.erase(pos);
        for (const Pos p : {pos, pos.Dir(dir)})
            if (LayerAt(map->reserved, p) == this) map->reserved.erase(p);
    }
    Monster::Kill(pool);
}

}  // namespace tc
