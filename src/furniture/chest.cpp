/*
 * Opens a chest on its first hit and lets one random draw choose between two endings. Either the
 * chest is killed and leaves a piece of merchandise, or it stays as an opened obstacle and pays
 * coins. The opened chest gives up its entry among the occupied cells, and the floor tile takes
 * over the blocking.
 */
#include "furniture/chest.h"

#include "audio/sound_manager.h"
#include "board/controller.h"
#include "board/map.h"
#include "core/rng.h"
#include "furniture/coin.h"
#include "gfx/anim.h"
#include "gfx/lib.h"

namespace tc {

Chest::Chest(std::string_view name_, int32_t x, int32_t y) : Tile(name_, x, y, "entity") {
    prop |= Prop::COLLECTIBLE;
}

void Chest::OnMade() {
    if (map) map->occupied[pos] = this;
}

std::string_view Chest::DropName(std::string_view merch) {
    // In "ShieldWoodShop" the suffix starts at 10, so the first ten characters remain; "Axe" has
    // none and comes back whole. The result is a view into the argument.
    const size_t shop = merch.find("Shop");
    return shop == std::string_view::npos ? merch : merch.substr(0, shop);
}

void Chest::Hit(Tile* /*source*/, bool /*fatal*/) {
    Open();
}

void Chest::Open() {
    // An opened chest is not killed, so being active is not enough to tell that it can still pay.
    if (!active || opened) return;
    opened = true;
    const int32_t dist = gc && gc->player ? DistTo(gc->player) : 0;
    const float u = Rng::GetFloat(1);
    // With a chance of 0.25, a draw of 0.2 breaks the chest and a draw of exactly 0.25 opens it.
    if (u < weaponDrop) {
        weaponDrop = 0;
        // Set before Kill, since the base kill is what leaves the item on the cell.
        spawned = std::string(DropName(Rng::Pick(MERCH)));
        SoundManager::QueueDistSound("wood-smash", dist);
        if (Lib::inst) CreateDebris(Lib::inst->mimicDebris.empty() ? nullptr : &Lib::inst->mimicDebris);
        Kill(true);
        return;
    }
    if (map && spriteRender && Lib::inst) {
        Anim* a = map->AddAnim(spriteRender, depthSorter, &Lib::inst->chestScenes, "open", false, 0);
        // It stops on its last frame: the chest stays open.
        if (a) a->destroyAnimOnFinish = true;
    }
    Coin::AddRunCoins(2);
    if (map) {
        // From here on the chest is no longer found as the cell's occupant. The floor must become
        // a wall below, or the cell would count as free to walk on.
        if (map->occupied.GetOr(pos, nullptr) == this) map->occupied.erase(pos);
        if (Tile* floor = map->TileAt(pos)) {
            floor->prop |= Prop::WALL;
            floor->prop &= ~Prop::WALKABLE;
        }
    }
    SoundManager::QueueDistSound("chest_open", dist);
    SoundManager::QueueDistSound("chest_open_alt", dist);
    SoundManager::QueueDistDelaySound("coin_collect", dist, 1, 18);
    SoundManager::QueueDistDelaySound("coin_collect", dist, 1, 41);
}

void Chest::Kill(bool pool) {
    if (map && map->occupied.GetOr(pos, nullptr) == this) map->occupied.erase(pos);
    Tile::Kill(pool);
}

}  // namespace tc
