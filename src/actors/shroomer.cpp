/*
 * Drives an enemy that uses the base monster's turn, drops a tile on the cell it walked off, and
 * dies to any hit while active.
 */
#include "actors/shroomer.h"

#include "audio/sound_manager.h"
#include "board/map.h"
#include "gfx/anim.h"
#include "gfx/lib.h"

namespace tc {

Shroomer::Shroomer(std::string_view name_, int32_t x, int32_t y) : Monster(name_, x, y, Race::NONE, Prop::NONE) {}

void Shroomer::OnMade() {
    Monster::OnMade();
    if (map && spriteRender && Lib::inst)
        anim = map->AddAnim(spriteRender, depthSorter, &Lib::inst->shroomerScenes, "idle", false, 0);
}

void Shroomer::BeginTurn() {
    Monster::BeginTurn();
    // Runs after the base turn, which settles state and oldPos; a turn ending in another state
    // leaves nothing behind.
    if (state == State::WALK && CreateTile) CreateTile("ShroomSpawn", oldPos.x, oldPos.y, "entity");
}

void Shroomer::Hit(Tile* /*source*/, bool /*fatal*/) {
    if (!active) return;
    if (const Lib* lib = Lib::inst) CreateDebris(&lib->shroomerDebris);
    SoundManager::QueueDistSound("goo-death", DistToPlayer());
    hitKill = true;
    Kill(true);
}

}  // namespace tc
