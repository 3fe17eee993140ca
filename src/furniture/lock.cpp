/*
 * Keeps a wall gap shut until a key arrives beside it. OnMade claims the cell, marks its floor as
 * wall and puts a step trigger on each neighbouring cell that has a tile; StepTrigger filters what
 * enters, and Open undoes all three. The state goes from UP to DOWN in Open, and nothing here sets
 * it back.
 */
#include "furniture/lock.h"

#include "actors/follower.h"
#include "audio/sound_manager.h"
#include "board/controller.h"
#include "gfx/anim.h"
#include "gfx/depth_sorter.h"
#include "gfx/lib.h"

namespace tc {

Lock::Lock(std::string_view name_, int32_t x, int32_t y) : Tile(name_, x, y, "entity") {
    prop |= Prop::PLAYER_IGNORE | Prop::FIRE_PROOF;
}

bool Lock::IsKey(const Tile* t) {
    const auto* f = dynamic_cast<const Follower*>(t);
    return f && f->IsKey();
}

// Adding and removing both build the trigger here, so RemoveStepTrigger gets the same method and
// object that AddStepTrigger was given.
Map::StepTrigger Lock::Trigger() {
    return Map::StepTrigger::Of<&Lock::StepTrigger>(this);
}

void Lock::OnMade() {
    if (!map) return;
    map->occupied[pos] = this;
    if (Tile* floor = map->TileAt(pos)) floor->prop |= Prop::WALL;
    for (Dir d : DIRS) {
        const Pos n = pos.Dir(d);
        if (!map->TileAt(n)) continue;
        map->AddStepTrigger(n, Trigger());
        watched_.push_back(n);
    }
    if (spriteRender && Lib::inst) anim = map->AddAnim(spriteRender, depthSorter, &Lib::inst->lockScenes, "up", false, 0);
}

void Lock::StepTrigger(Tile* t, bool entering) {
    if (!entering || state != State::UP || !IsKey(t) || !t->active) return;
    // Open runs before the key is hit, so the state is already DOWN if the hit causes another step
    // event.
    Open();
    t->Hit(this, true);
}

void Lock::Open() {
    if (map && map->occupied.GetOr(pos, nullptr) == this) map->occupied.erase(pos);
    if (anim) anim->SetScene("open");
    SoundManager::QueueDistSound("door_unlock", gc ? DistTo(gc->player) : 0);
    zPos = FLAT_Z;
    if (depthSorter) depthSorter->zPos = FLAT_Z;
    state = State::DOWN;
    if (map) {
        Tile* floor = map->TileAt(pos);
        if (floor) floor->prop = floor->prop & ~Prop::WALL;
        for (const Pos& n : watched_) map->RemoveStepTrigger(n, Trigger());
        watched_.clear();
        if (floor) floor->CheckWallShadows();
    }
}

}  // namespace tc
