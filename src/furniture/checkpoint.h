#pragma once
// A checkpoint of a tutorial level: the player stepping onto it makes its cell the level's start
// point and the level restarts from there (with the same view and facing). Its glow stays lit
// from then on until the level restarts. Chasing monsters keep off checkpoints.
#include <cstdint>
#include <string_view>

#include "board/tile.h"

namespace tc {

class Checkpoint : public Tile {
  public:
    Checkpoint(std::string_view name, int32_t x, int32_t y);
    // Its animation ("on" when it is the start point, else "idle"), its glow, its step trigger
    // and its cell among the map's checkpoints.
    void OnMade() override;

    void StepTrigger(Tile* t, bool entering);
    // Lights the glow, plays "on" and makes the cell the start point.
    void SetCheckpoint();
    void Kill(bool pool) override;

    Anim* lightAnim = nullptr;
    platform::SpriteRenderer* lightRender = nullptr;
    DepthSorter* lightDepthSorter = nullptr;
};

}  // namespace tc
