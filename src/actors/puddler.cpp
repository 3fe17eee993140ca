/*
 * Runs an enemy that steps only onto puddles or toward a target of another team, and goes under
 * when a hit does not kill it. BeginTurn either counts down asleep or has Chase rank the
 * neighbours into backup, then takes the first that passes its test. Hit, BeginTurn and SetDanger
 * share asleep: above zero it rules out hits, moves and threat. Hit erases the body's entry in
 * map->occupied on diving, and BeginTurn writes it back on surfacing.
 */
#include "actors/puddler.h"

#include <climits>
#include <deque>
#include <string>
#include <unordered_set>

#include "audio/sound_manager.h"
#include "board/controller.h"
#include "board/map.h"
#include "core/rng.h"
#include "gfx/anim.h"
#include "gfx/depth_sorter.h"
#include "gfx/lib.h"

namespace tc {

Puddler::Puddler(std::string_view name_, int32_t x, int32_t y) : Monster(name_, x, y, Race::NONE, Prop::NONE) {}

void Puddler::OnMade() {
    Monster::OnMade();
    const Lib* lib = Lib::inst;
    if (!map || !lib) return;
    if (spriteRender) anim = map->AddAnim(spriteRender, depthSorter, &lib->puddlerScenes, "idle", false, 0);
    if (gc) {
        bubbleRender = gc->CreateSpriteObj(lib->blank, ToPoint(NONE), "tile", "bubbles", nullptr, true);
        bubbleDepthSorter = DepthSorter::last;
        if (bubbleDepthSorter) bubbleDepthSorter->zPos = FX_Z;
        if (bubbleRender)
            bubbleAnim = map->AddAnim(bubbleRender, bubbleDepthSorter, &lib->puddlerScenes, "hide", false, 0);
    }
}

// Spreads breadth first from the start cell, which is not counted in n. The queue can run dry
// before n reaches zero, so a cramped room gets fewer puddles.
void Puddler::RoomInit(const RoomPlan& /*plan*/) {
    Tile* start = FloorAt(pos);
    if (!start || !map) return;
    start->SetPuddle();
    int32_t n = Rng::GetInt(8) + 8;
    std::unordered_set<Pos> visited{start->pos};
    std::deque<Tile*> queue{start};
    while (!queue.empty()) {
        Tile* t = queue.front();
        queue.pop_front();
        const int32_t r = Rng::GetInt(4);
        for (int32_t i = 0; i < 4; ++i) {
            const Pos p = t->pos.Dir(DIRS[size_t((r + i) % 4)]);
            Tile* f = FloorAt(p);
            // The insert comes last, so only a cell that passed the other tests is marked visited,
            // and none is counted twice.
            if (!f || !f->HasProp(Prop::WALKABLE) || OccupantAt(p) || !visited.insert(p).second) continue;
            f->SetPuddle();
            queue.push_back(f);
            if (--n == 0) return;
        }
    }
}

// A new best goes to the front, as does a tie with the best that keeps the current facing.
// Distances met as 5, 3, 4 give 5, then 3 5, then 3 4 5.
void Puddler::Chase() {
    backup.clear();
    backupValues.clear();
    int32_t best = INT32_MAX;
    Dir choice = NONE;
    if (map) {
        for (const Dir d : TurnOrder()) {
            const Pos p = pos.Dir(d);
            const int32_t* w = ChaseDistAt(p);
            if (!w) continue;
            const int32_t f = *w;
            if (f < best || (f == best && d == dir)) {
                backup.insert(backup.begin(), d);
                backupValues.insert(backupValues.begin(), f);
                choice = d;
                best = f;
                continue;
            }
            // Behind the best, before the first later move that is farther; first of all when
            // nothing is ranked yet (a neighbour as far as the field can say, the dead player's
            // cell among them).
            size_t at = backup.empty() ? 0 : 1;
            while (at < backupValues.size() && backupValues[at] <= f) ++at;
            backup.insert(backup.begin() + std::ptrdiff_t(at), d);
            backupValues.insert(backupValues.begin() + std::ptrdiff_t(at), f);
        }
    }
    dir = choice;
}

void Puddler::SetDepth(float z) {
    zPos = z;
    if (depthSorter) depthSorter->zPos = z;
}

void Puddler::BeginTurn() {
    if (asleep >= 1) {
        const int32_t before = asleep--;
        // With asleep set to 4, the turns see 4, 3, 2 and 1: bubbles start at 2, surfacing is
        // tried at 1.
        if (before == 2) {
            if (anim) anim->SetScene("ready");
            if (bubbleAnim) bubbleAnim->SetScene("bubbles");
        } else if (before == 1) {
            // It comes up only onto a free cell: nothing standing there, nobody landing there.
            const Tile* claim = map ? map->reserved.GetOr(pos, nullptr) : nullptr;
            if (OccupantAt(pos) || (claim && claim != this)) {
                // Undoes the decrement, so the next turn tries again.
                asleep = 1;
                return;
            }
            if (bubbleAnim) bubbleAnim->SetScene("hide");
            if (anim) anim->SetScene("in");
            SetDepth(SURFACE_DEPTH);
            if (map) map->occupied[pos] = this;
        }
        // The turn it surfaces is spent: it neither moves nor attacks.
        return;
    }
    Chase();
    Dir chosen = NONE;
    for (const Dir d : backup) {
        dir = d;
        // The target must be set anew for each direction, since the prey test reads it.
        SetTarget(d);
        const bool prey = target && target->team != team;
        const Tile* f = FloorAt(pos.Dir(d));
        if (prey || (f && f->HasProp(Prop::PUDDLE))) {
            chosen = d;
            break;
        }
    }
    dir = chosen;
    // Drops the target left by the last direction refused.
    if (chosen == NONE) SetTarget(NONE);
    const Pos before = pos;
    SetMove(dir, !CanWalk(dir));
    SettleMove(before);
    floor = FloorAt(pos);
}

void Puddler::EndTurn() {
    Actor::EndTurn();
    state = State::IDLE;
    if (bubbleRender && bubbleRender->node) bubbleRender->node->localPosition = ToPoint(NONE);
}

void Puddler::SetDanger() {
    if (asleep <= 0) Monster::SetDanger();
}

void Puddler::Hit(Tile* source, bool fatal) {
    // The asleep test precedes the fatal one, so even a blast does nothing to a submerged body.
    if (!active || asleep > 0) return;
    if (fatal || (source && source->HasProp(Prop::BOMB))) {
        if (const Lib* lib = Lib::inst) CreateDebris(&lib->puddlerDebris, lib->puddlerSetDebris);
        SoundManager::QueueDistSound("croc-death-" + std::to_string(Rng::GetInt1(2)), DistToPlayer());
        hitKill = true;
        Kill(true);
        return;
    }
    // It dives: others may stand on its cell while it is under.
    if (anim) anim->SetScene("sleep");
    asleep = SLEEP;
    // Erases the entry only if it is its own, leaving another occupant's in place.
    if (map && OccupantAt(pos) == this) map->occupied.erase(pos);
    SetDepth(UNDER_DEPTH);
}

void Puddler::Kill(bool pool) {
    // The bubbles are released once, before the base kill, and the pointers cleared because other
    // methods test them.
    if (!Killed()) {
        if (bubbleAnim) bubbleAnim->active = false;
        if (bubbleRender && gc) gc->DestroySpriteObj(bubbleRender, bubbleDepthSorter, true);
        bubbleAnim = nullptr;
        bubbleRender = nullptr;
        bubbleDepthSorter = nullptr;
    }
    Monster::Kill(pool);
}

}  // namespace tc
