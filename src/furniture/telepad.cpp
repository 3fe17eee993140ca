/*
 * Sends the player from the pad's cell to the target's. SetTarget links two pads in both
 * directions, or aims at a plain tile and marks it with a sprite; the trigger added in OnMade then
 * plays one effect, teleports the player and plays another. ForgetTiles clears a target that is
 * among the tiles going away, so StepTrigger does not follow a stale pointer.
 */
#include "furniture/telepad.h"

#include "actors/actor.h"
#include "audio/sound_manager.h"
#include "board/controller.h"
#include "board/map.h"
#include "gfx/anim.h"
#include "gfx/depth_sorter.h"
#include "gfx/lib.h"

namespace tc {

TelePad::TelePad(std::string_view name_, int32_t x, int32_t y) : Tile(name_, x, y, "entity") {}

void TelePad::OnMade() {
    if (!map) return;
    if (spriteRender && Lib::inst)
        anim = map->AddAnim(spriteRender, depthSorter, &Lib::inst->telepadScenes, "idle", false, 0);
    map->AddStepTrigger(pos, Map::StepTrigger::Of<&TelePad::StepTrigger>(this));
}

void TelePad::SetTarget(Tile* t) {
    if (!t) return;
    // One call is enough for a pair, since the other pad is aimed back at this one; pads get no
    // marker.
    if (auto* pad = dynamic_cast<TelePad*>(t)) {
        target = pad;
        pad->target = this;
        return;
    }
    target = t;
    if (!gc || targetRender) return;
    targetRender = gc->CreateSpriteObj(Lib::inst ? Lib::inst->telepadTarget : nullptr, PointAtTile(t->pos), "tile",
                                       "telepadTarget", nullptr, true);
    targetDepthSorter = DepthSorter::last;
    if (targetDepthSorter) targetDepthSorter->zPos = TELE_TARGET_Z;
}

void TelePad::StepTrigger(Tile* t, bool entering) {
    if (!entering || !target || !gc || !t || t != gc->player) return;
    auto* player = dynamic_cast<Actor*>(t);
    if (!player) return;
    SoundManager::QueueDistSound("teleport", DistTo(gc->player));
    const SceneSet* scenes = Lib::inst ? &Lib::inst->telepadScenes : nullptr;
    if (map) map->TempAnim(ToPoint(NONE), "teleOut", scenes, "out", 0, true, FX_Z, "tile");
    player->Teleport(target->pos);
    if (player->spriteRender) player->spriteRender->color = HIDE_COL;
    // The player shows again 4 frames later, as the pad's flash ends.
    if (player->anim) player->anim->hideDelay = 4;
    // The point is taken from the player after Teleport, so this effect plays at the arrival cell,
    // while the first one used the pad's own point.
    if (map) map->TempAnim(player->ToPoint(NONE), "teleIn", scenes, "in", 0, true, FX_Z, "tile");
}

void TelePad::ForgetTiles(const TileSet& gone) {
    Tile::ForgetTiles(gone);
    if (target && gone.count(target)) target = nullptr;
}

void TelePad::Kill(bool pool) {
    // Tested before the base kill: a pad already killed leaves the marker alone.
    if (targetRender && gc && !Killed()) {
        gc->DestroySpriteObj(targetRender, targetDepthSorter, pool);
        targetRender = nullptr;
        targetDepthSorter = nullptr;
    }
    Tile::Kill(pool);
}

}  // namespace tc
