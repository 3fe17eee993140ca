/*
 * Fires a fireball whenever its countdown reaches one. OnMade turns the floor under it into a
 * wall, then RoomInit or SetDelay must set the count to 1, since the starting value of 0 only runs
 * negative and brings no shot. BeginTurn and SetDanger share that count: one acts on it, the other
 * warns of the shot to come.
 */
#include "actors/turret.h"

#include <algorithm>
#include <string>

#include "audio/sound_manager.h"
#include "board/map.h"
#include "gfx/anim.h"
#include "gfx/lib.h"

namespace tc {

Turret::Turret(std::string_view name_, int32_t x, int32_t y, Dir facing) : Actor(name_, x, y, true) {
    prop |= Prop::PLAYER_IGNORE;
    stealthDanger = true;
    dir = facing;
}

void Turret::OnMade() {
    if (!map) return;
    map->enemyActors.push_back(this);
    // A wall to every flood and walk test.
    if (Tile* f = FloorAt(pos)) {
        f->prop &= ~Prop::WALKABLE;
        f->prop |= Prop::WALL;
    }
    SetDir(dir);
}

void Turret::SetDir(Dir d) {
    if (d == NONE) return;
    dir = d;
    // The animation is made with the first real facing, so a turret created with NONE can still
    // get one from RoomInit.
    if (!anim && map && spriteRender && Lib::inst)
        anim = map->AddAnim(spriteRender, depthSorter, &Lib::inst->turretScenes, std::nullopt, false, 0);
    if (anim) anim->SetScene(std::string(DIR_TO_STRING[d]) + "Ready");
}

void Turret::RoomInit(const RoomPlan& /*plan*/) {
    Dir best = NONE;
    int32_t longest = -1;
    for (Dir d : DIRS) {
        int32_t n = 0;
        Pos p = pos.Dir(d);
        while (n < MAX_LINE) {
            const Tile* f = FloorAt(p);
            // Only a wall ends the line; a cell with no floor counts as open, and MAX_LINE bounds
            // the walk.
            if (f && f->HasProp(Prop::WALL)) break;
            ++n;
            p.Step(d);
        }
        // The strict test keeps the earlier direction in DIRS on a tie. Starting at -1 lets even a
        // line of length 0 give a facing.
        if (n > longest) {
            longest = n;
            best = d;
        }
    }
    SetDir(best);
    // A longest line of 2 gives a delay of 4, and one of 9 gives 9.
    delay = std::max(longest, MIN_ROOM_DELAY);
    count = 1;
}

void Turret::SetDelay(int32_t value) {
    delayAsked = value;
    delay = std::max(value, 1);
    count = 1;
}

void Turret::BeginTurn() {
    if (dir == NONE) return;
    // With delay 4 it fires on turn 1, shows "Ready" on turn 4 and fires again on turn 5. With
    // delay 1 it fires every turn and never reaches the "Ready" branch.
    const int32_t c = count--;
    if (c == 1) {
        count = delay;
        if (anim) anim->SetScene(DIR_TO_STRING[dir]);
        SoundManager::QueueDistSound("turret_fire", DistToPlayer());
        // The fireball leaves the turret in this same turn.
        const std::string shot = "FireBall" + std::to_string(DIR_TO_INT[dir] + 1);
        if (auto* ball = dynamic_cast<Actor*>(Tile::CreateTile(shot, pos.x, pos.y, "entity"))) ball->BeginTurn();
    } else if (c == 2) {
        if (anim) anim->SetScene(std::string(DIR_TO_STRING[dir]) + "Ready");
    }
}

void Turret::EndTurn() {
    Actor::EndTurn();
    state = State::IDLE;
}

void Turret::SetDanger() {
    if (map && dir != NONE && count == 1) map->dangerMap[pos.Dir(dir)] = true;
}

}  // namespace tc
