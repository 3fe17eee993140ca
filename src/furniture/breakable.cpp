/*
 * Gives the smashable tiles their behaviour by id: the constructor sets properties or the hidden
 * item, and Hit picks debris and a sound before killing the tile. OnMade enters the tile in the
 * map's occupied cells, and Kill takes it out again before the base kill.
 */
#include "furniture/breakable.h"

#include <string>

#include "audio/sound_manager.h"
#include "board/controller.h"
#include "board/map.h"
#include "core/rng.h"
#include "gfx/anim.h"
#include "gfx/lib.h"

namespace tc {

Breakable::Breakable(std::string_view name_, int32_t x, int32_t y) : Tile(name_, x, y, "entity") {
    if (id == "BreakWall") {
        prop |= Prop::PUSH | Prop::FIRE_PROOF;
    } else if (id.find("Loot") != std::string::npos) {
        spawned = "Coin";
    }
}

void Breakable::OnMade() {
    if (!map) return;
    map->occupied[pos] = this;
    if (id == "ShroomSpawn" && spriteRender && Lib::inst)
        anim = map->AddAnim(spriteRender, depthSorter, &Lib::inst->shroomScenes, "in", false, 0);
}

void Breakable::Hit(Tile* /*source*/, bool /*fatal*/) {
    if (!active) return;
    const Lib* lib = Lib::inst;
    // Takes a pointer to a Lib member, so the missing-library check happens once, before any list
    // is read. An empty list is passed on as null.
    auto debris = [&](const Lib::Sprites Lib::*list) {
        if (!lib) return;
        const Lib::Sprites& l = lib->*list;
        CreateDebris(l.empty() ? nullptr : &l);
    };
    // Without a controller or a player the distance counts as 0.
    const int32_t dist = gc && gc->player ? DistTo(gc->player) : 0;
    if (id == "BreakWall") {
        debris(&Lib::breakWallDebris);
        SoundManager::QueueDistSound("kill_statue", dist);
    } else if (id == "PotHit") {
        debris(&Lib::potHitDebris);
        SoundManager::QueueDistSound("pot_smash", dist);
    } else if (Shroom()) {
        debris(&Lib::shroomDebris);
        SoundManager::QueueDistSound("shroom-hit" + std::to_string(Rng::GetInt1(2)), dist);
    } else {
        // Number 1 selects the first debris list; any other number falls to the second.
        debris(idN == 1 ? &Lib::pot1Debris : &Lib::pot2Debris);
        SoundManager::QueueDistSound("pot_smash", dist);
    }
    hitKill = true;
    Kill(true);
}

void Breakable::Kill(bool pool) {
    // The entry is erased only while it still names this tile, so whatever else has taken the cell
    // keeps it.
    if (map && map->occupied.GetOr(pos, nullptr) == this) map->occupied.erase(pos);
    Tile::Kill(pool);
}

}  // namespace tc
