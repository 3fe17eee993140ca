/*
 * Places a tile that may block its cell and, when it is the shop keeper, ties it to the map's
 * purchase listeners. OnMade registers Purchase as a listener and Kill unregisters it, so the map
 * keeps no callback to a killed keeper.
 */
#include "furniture/brick.h"

#include <algorithm>
#include <string>

#include "gfx/anim.h"
#include "gfx/lib.h"

namespace tc {

Brick::Brick(std::string_view name_, int32_t x, int32_t y, bool solid_)
    : Tile(name_, x, y, "entity"), solid(solid_) {
    prop |= Prop::PLAYER_IGNORE;
}

Map::PurchaseListener Brick::Listener() {
    // Kill finds the registered entry by comparing it with a newly built one, so both must be made
    // here, from the same method and object.
    return Map::PurchaseListener::Of<&Brick::Purchase>(this);
}

void Brick::OnMade() {
    if (!map) return;
    if (solid) map->occupied[pos] = this;
    if (!ShopKeeper()) return;
    if (spriteRender && Lib::inst)
        anim = map->AddAnim(spriteRender, depthSorter, &Lib::inst->shopKeeperScenes, std::to_string(idN),
                            false, 0);
    map->purchaseListeners.push_back(Listener());
}

void Brick::Purchase() {
    if (anim) anim->SetScene("yay" + std::to_string(idN));
}

void Brick::Kill(bool pool) {
    // The cleanup runs only on the first kill; a repeated one goes straight to the base.
    if (map && !Killed()) {
        if (ShopKeeper()) {
            if (anim) anim->active = false;
            auto& listeners = map->purchaseListeners;
            const auto it = std::find(listeners.begin(), listeners.end(), Listener());
            if (it != listeners.end()) listeners.erase(it);
        }
        if (map->occupied.GetOr(pos, nullptr) == this) map->occupied.erase(pos);
    }
    Tile::Kill(pool);
}

}  // namespace tc
