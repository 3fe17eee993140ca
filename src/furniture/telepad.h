#pragma once
// A teleport pad: the player stepping onto it is sent to its target's cell. Two pads aimed at
// each other make a two-way pair; a target that is no pad shows a marker on its cell.
#include <cstdint>
#include <string_view>

#include "board/tile.h"

namespace tc {

class TelePad : public Tile {
  public:
    TelePad(std::string_view name, int32_t x, int32_t y);
    void OnMade() override;

    void SetTarget(Tile* t);
    // Only the player, only on entering, and only with a target.
    void StepTrigger(Tile* t, bool entering);
    // The target marker goes with the pad.
    void Kill(bool pool) override;
    void ForgetTiles(const TileSet& gone) override;

    Tile* target = nullptr;
    platform::SpriteRenderer* targetRender = nullptr;
    DepthSorter* targetDepthSorter = nullptr;
};

}  // namespace tc
