/*
 * One phase counter, stepped by BeginTurn, drives the scene, the danger mark and both burns:
 * BeginTurn hits the other team as the flare starts, CheckCovered its own team.
 */
#include "actors/flame.h"

#include <string>

#include "audio/sound_manager.h"
#include "board/controller.h"
#include "board/map.h"
#include "gfx/anim.h"
#include "gfx/lib.h"

namespace tc {

Flame::Flame(std::string_view name_, int32_t x, int32_t y) : Actor(name_, x, y, false) {
    // idN 1, 2, 3 give phases 0, 1, 2. Adding 3 keeps idN 0 in range: -1 % 3 is -1, which becomes
    // 2.
    phase = ((idN - 1) % 3 + 3) % 3;
    prop |= Prop::FIRE;
    stealthDanger = true;
}

void Flame::OnMade() {
    if (!map) return;
    map->enemyActors.push_back(this);
    map->coverable.push_back(this);
    if (spriteRender && Lib::inst)
        anim = map->AddAnim(spriteRender, depthSorter, &Lib::inst->flameScenes, std::to_string(phase), false, 0);
}

void Flame::ShowPhase() {
    if (anim) anim->SetScene(std::to_string(phase));
}

void Flame::BeginTurn() {
    phase = (phase + 1) % 3;
    ShowPhase();
    target = OccupantAt(pos);
    if (phase != FLARE) return;
    SoundManager::QueueDistSound("flame", DistToPlayer());
    if (target && target->team != team && !target->HasProp(Prop::FIRE_PROOF)) target->Hit(this, false);
}

void Flame::EndTurn() {
    state = State::IDLE;
    ++turnCount;
}

void Flame::CheckCovered() {
    target = OccupantAt(pos);
    if (!gc || gc->state != Controller::State::ENEMY_TURN || phase != FLARE) return;
    if (target && target->team == team && !target->HasProp(Prop::FIRE_PROOF)) target->Hit(this, false);
}

void Flame::SetDanger() {
    // The phase steps before it acts, so phase 1 here flares next turn.
    if (map && phase == FLARE - 1) map->dangerMap[pos] = true;
}

}  // namespace tc
