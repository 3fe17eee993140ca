/*
 * Makes the player's step onto a cell the new start of the level. The step stores the cell, camera
 * position and facing in static members of Map, then puts the controller in its CHECKPOINT state.
 * Because the start cell is static, a checkpoint built later on that same cell sees the match in
 * OnMade and comes up already lit.
 */
#include "furniture/checkpoint.h"

#include "actors/actor.h"
#include "audio/sound_manager.h"
#include "board/controller.h"
#include "board/map.h"
#include "gfx/anim.h"
#include "gfx/depth_sorter.h"
#include "gfx/lib.h"

namespace tc {

Checkpoint::Checkpoint(std::string_view name_, int32_t x, int32_t y) : Tile(name_, x, y, "entity") {}

void Checkpoint::OnMade() {
    if (!map) return;
    const bool start = pos == Map::playerStart;
    const Lib* lib = Lib::inst;
    if (spriteRender && lib) anim = map->AddAnim(spriteRender, depthSorter, &lib->checkpointScenes, start ? "on" : "idle", false, 0);
    if (gc) {
        const platform::Sprite* light = lib && !lib->checkpointLight.empty() ? lib->checkpointLight[0] : nullptr;
        lightRender = gc->CreateSpriteObj(light, ToPoint(NONE), "tile", "checkpointLight", nullptr, true);
        // The sorter is fetched through a static, so this must directly follow CreateSpriteObj:
        // creating another object in between could change what it points to.
        lightDepthSorter = DepthSorter::last;
        if (lightDepthSorter) lightDepthSorter->zPos = FX_Z;
        if (lightRender) {
            // The glow object is made in either case and merely hidden by colour, so SetCheckpoint
            // can light it without creating anything.
            lightRender->color = start ? SHOW_COL : HIDE_COL;
            if (lib) lightAnim = map->AddAnim(lightRender, lightDepthSorter, &lib->checkpointScenes, "onLight", false, 0);
        }
    }
    map->AddStepTrigger(pos, Map::StepTrigger::Of<&Checkpoint::StepTrigger>(this));
    map->checkpoints.insert(pos);
}

void Checkpoint::SetCheckpoint() {
    if (lightRender) lightRender->color = SHOW_COL;
    if (anim) anim->SetScene("on");
    Map::playerStart = pos;
}

void Checkpoint::StepTrigger(Tile* t, bool entering) {
    // The comparison is with the controller's own player pointer, so other tiles stepping here
    // change nothing, and neither does the player leaving.
    if (!entering || !gc || !t || t != gc->player) return;
    // Comes before the state change below, so the new start cell is in place by the time the
    // controller is marked.
    SetCheckpoint();
    // The restart shows the view of this moment, with the player facing the same way.
    if (gc->camControl && gc->camControl->cam) Map::camStart = gc->camControl->cam->position;
    Map::startDir = t->dir;
    gc->state = Controller::State::CHECKPOINT;
    SoundManager::QueueDistSound("checkpoint", DistTo(gc->player));
}

void Checkpoint::Kill(bool pool) {
    // The glow is released once, and its pointers are cleared so that a later SetCheckpoint finds
    // no light to colour.
    if (!Killed()) {
        if (anim) anim->active = false;
        if (lightAnim) lightAnim->active = false;
        if (lightRender && gc) gc->DestroySpriteObj(lightRender, lightDepthSorter, true);
        lightRender = nullptr;
        lightAnim = nullptr;
        lightDepthSorter = nullptr;
    }
    Tile::Kill(pool);
}

}  // namespace tc
