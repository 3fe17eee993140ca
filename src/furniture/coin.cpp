/*
 * Waits on the floor as a step trigger and turns the player's arrival into coins for the run.
 * Collect adds the value through the controller, plays a separate animation and kills the coin,
 * and Kill removes the trigger. SetSpawn is the other way in, for a coin that something else
 * leaves behind.
 */
#include "furniture/coin.h"

#include "audio/sound_manager.h"
#include "board/controller.h"
#include "gfx/anim.h"
#include "gfx/lib.h"

namespace tc {

Coin::Coin(std::string_view name_, int32_t x, int32_t y) : Tile(name_, x, y, "entity") {}

Map::StepTrigger Coin::Trigger() {
    // Adding and removing both use this one definition, so the trigger handed to RemoveStepTrigger
    // matches the one added in OnMade.
    return Map::StepTrigger::Of<&Coin::Collect>(this);
}

void Coin::OnMade() {
    if (!map) return;
    if (spriteRender && Lib::inst)
        anim = map->AddAnim(spriteRender, depthSorter, &Lib::inst->coinScenes, "idle", false, 0);
    map->AddStepTrigger(pos, Trigger());
}

void Coin::AddRunCoins(int32_t n) {
    // With no controller the coins are not counted anywhere.
    if (gc) gc->AddCoins(n);
}

void Coin::Collect(Tile* t, bool entering) {
    if (!entering || !active || !t || t->id != "Player") return;
    AddRunCoins(value);
    if (map) {
        // The animation is a temporary one of its own because the coin is killed just below.
        Anim* a = map->TempAnim(ToPoint(NONE), "coinCollect", Lib::inst ? &Lib::inst->coinScenes : nullptr,
                                "collect", 0, false, 0, "tile");
        // Drawn above the board.
        if (a && a->renderer) a->renderer->sortingLayer = "fx";
    }
    SoundManager::QueueSound("coin_collect", 1);
    Kill(true);
}

std::shared_ptr<SpawnGfx> Coin::SetSpawn() {
    if (anim) anim->SetScene("spawn");
    if (map) {
        map->TempAnim(ToPoint(NONE), "spawnPuff" + std::to_string(itemNum),
                      Lib::inst ? &Lib::inst->spawnPuffScenes : nullptr, "idle", 0, true, FX_Z, "tile");
    }
    // The release sounds need a distance to the player, so they are left out when there is none.
    if (gc && gc->player) {
        const int32_t dist = DistTo(gc->player);
        SoundManager::QueueDistSound("coin_release", dist);
        SoundManager::QueueDistSound("puff", dist);
    }
    return nullptr;
}

void Coin::Kill(bool pool) {
    // The trigger is removed on the first kill only.
    if (map && !Killed()) map->RemoveStepTrigger(pos, Trigger());
    Tile::Kill(pool);
}

}  // namespace tc
