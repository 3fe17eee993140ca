/*
 * Sets the half view size from the stage camera and turns a tile into falling debris.
 */
#include "board/controller.h"

#include "board/tile.h"

namespace tc {

// orthographicSize is already a half height, so only the width is halved.
Controller::Controller(platform::Stage& stage_)
    : SpriteObjects(stage_),
      camHalfWidth(stage_.camera.ViewWidth() / 2),
      camHalfHeight(stage_.camera.orthographicSize) {}

void Controller::CreateFallDebris(Tile* t) {
    if (!t) return;
    // A tile without a renderer still asks for debris, with a null sprite.
    const platform::Sprite* sprite = t->spriteRender ? t->spriteRender->sprite : nullptr;
    CreateFallDebris(sprite, t->ToPoint(Tile::NONE), t->ToMapPoint(Tile::NONE));
}

}  // namespace tc
