/*
 * Paces along a line, reversing and stepping within the same turn. facing lasts between turns,
 * while dir is this turn's move and becomes NONE when the walk field reaches neither side cell.
 * ParsePath fills the two patrol ends, and TurnAround flips facing and index together, so the end
 * it heads for matches the way it looks.
 */
#include "actors/walker.h"

#include <string>

#include "audio/sound_manager.h"
#include "board/map.h"
#include "core/rng.h"
#include "gfx/anim.h"
#include "gfx/lib.h"

namespace tc {

Walker::Walker(std::string_view name_, int32_t x, int32_t y) : Monster(name_, x, y, Race::NONE, Prop::NONE) {
    facing = idN == 1 ? RIGHT : LEFT;
    dir = facing;
}

void Walker::OnMade() {
    Monster::OnMade();
    if (map && spriteRender && Lib::inst)
        anim = map->AddAnim(spriteRender, depthSorter, &Lib::inst->crabScenes, DIR_TO_STRING[facing], false, 0);
}

void Walker::Face(Dir d) {
    facing = d;
    dir = d;
    if (anim) anim->SetScene(DIR_TO_STRING[d]);
}

void Walker::ParsePath(std::string_view pts) {
    const std::vector<Pos> path = Pos::ParsePath(pts);
    if (path.size() < 2) return;
    // Points at x 5, 2, 8 give the ends 2 and 8, and a crab at 5 sets off left. With only 5 and 2
    // it paces between 2 and 5.
    nodes = {path[1], path.size() >= 3 ? path[2] : path[0]};
    index = 0;
    Face(nodes[0].x < pos.x ? LEFT : RIGHT);
}

bool Walker::OnNode() const {
    // Only the end being headed for counts. After turning on one end the crab still stands there,
    // but index names the other, so it can leave.
    return !nodes.empty() && pos == nodes[size_t(index)];
}

void Walker::TurnAround() {
    Face(FLIP_DIR[facing]);
    index = 1 - index;
    SetTarget(dir);
}

void Walker::BeginTurn() {
    const bool awake = map && (map->walkDist.Get(pos.Dir(LEFT)) || map->walkDist.Get(pos.Dir(RIGHT)));
    dir = awake ? facing : NONE;
    SetTarget(dir);
    if (dir != NONE) {
        const bool prey = target && target->team != team;
        // Prey ahead keeps it from turning at a blocked cell, but the end of the patrol turns it
        // regardless.
        if (OnNode() || (!CanWalk(dir) && !prey)) TurnAround();
    }
    const Pos before = pos;
    // Walkability is tested again, because TurnAround may have changed dir.
    SetMove(dir, !CanWalk(dir));
    SettleMove(before);
    floor = FloorAt(pos);
}

void Walker::SetDanger() {
    if (!map) return;
    const Pos next = pos.Dir(dir);
    const Pos behind = pos.Dir(FLIP_DIR[dir]);
    const Tile* f = FloorAt(next);
    if (!f) {
        map->dangerMap[behind] = true;
        return;
    }
    // Stealth or fog floor ahead leaves both cells unmarked, even when the crab is about to turn.
    if (f->HasProp(Prop::STEALTH) || f->HasProp(Prop::FOG)) return;
    // As if it had not acted this half-turn. On the end of its patrol it turns round next turn,
    // so it cannot walk on whatever lies ahead.
    const int32_t taken = actionTaken;
    actionTaken = ActionCount() - 1;
    const bool walks = CanWalk(dir) && !OnNode();
    // The borrowed value is put back, so that asking about the next step leaves the real action
    // count untouched.
    actionTaken = taken;
    map->dangerMap[walks ? next : behind] = true;
}

void Walker::Hit(Tile* /*source*/, bool /*fatal*/) {
    if (!active) return;
    SoundManager::QueueDistSound("crab-death" + std::to_string(Rng::GetInt1(2)), DistToPlayer());
    if (const Lib* lib = Lib::inst) CreateDebris(&lib->crabDebris, lib->crabSetDebris);
    hitKill = true;
    Kill(true);
}

}  // namespace tc
