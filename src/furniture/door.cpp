/*
 * Keeps apart what a door should be (state) and what it is (raised), because something standing in
 * the doorway can delay the rise. ApplyPower flips the wanted state, SetState carries it out if
 * the doorway is free, and CheckCovered finishes a postponed rise later. The step trigger
 * maintains the covered flag that both consult.
 */
#include "furniture/door.h"

#include "audio/sound_manager.h"
#include "board/controller.h"
#include "board/map.h"
#include "gfx/anim.h"
#include "gfx/depth_sorter.h"
#include "gfx/lib.h"

namespace tc {

Door::Door(std::string_view name_, int32_t x, int32_t y) : Tile(name_, x, y, "entity") {
    prop |= Prop::PLAYER_IGNORE | Prop::FIRE_PROOF;
}

void Door::OnMade() {
    if (!map) return;
    if (spriteRender && Lib::inst) anim = map->AddAnim(spriteRender, depthSorter, &Lib::inst->doorScenes, "up", false, 0);
    map->AddStepTrigger(pos, Map::StepTrigger::Of<&Door::StepTrigger>(this));
    map->coverable.push_back(this);
    // Passing true picks the resting scene and no sound, as nothing is moving yet.
    SetState(idN == 2 ? State::DOWN : State::UP, true);
}

void Door::StepTrigger(Tile* /*t*/, bool entering) {
    covered = entering;
}

void Door::CheckCovered() {
    if (state == State::UP && !covered && !raised) Raise(false);
}

void Door::ApplyPower(bool power) {
    // Only a change flips the door. One that starts UP goes DOWN at the first true, ignores
    // further trues, and returns to UP at false.
    if (power == powered) return;
    SetState(state == State::UP ? State::DOWN : State::UP, false);
    powered = power;
}

void Door::SetState(State s, bool init) {
    if (s == State::DOWN) {
        if (!covered) {
            if (map && map->occupied.GetOr(pos, nullptr) == this) map->occupied.erase(pos);
            // A door that starts lowered shows itself down, not lowering.
            if (anim) anim->SetScene(init ? "down" : "toDown");
            if (!init) SoundManager::QueueDistSound("door_slide_down", gc ? DistTo(gc->player) : 0);
            SetDepth(FLAT_Z);
            raised = false;
        }
    } else if (!covered && !raised) {
        Raise(init);
    }
    // Recorded even when the doorway was covered and nothing moved: UP with raised still false is
    // exactly what CheckCovered looks for.
    state = s;
}

void Door::Raise(bool init) {
    if (map) {
        // The fireball that has reserved this cell is killed before the door takes it, so the two
        // never share it.
        if (Tile* r = map->reserved.GetOr(pos, nullptr); r && r->active && r->id == "FireBall") r->Kill(true);
        map->occupied[pos] = this;
    }
    if (anim) anim->SetScene(init ? "up" : "toUp");
    if (!init) SoundManager::QueueDistSound("door_slide_up", gc ? DistTo(gc->player) : 0);
    SetDepth(OBJ_Z);
    raised = true;
}

void Door::SetDepth(float z) {
    zPos = z;
    // The sorter holds its own copy of the depth, so both have to change together.
    if (depthSorter) depthSorter->zPos = z;
}

}  // namespace tc
