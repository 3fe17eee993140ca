#pragma once
// The exit of a tutorial level: the player stepping onto it leaves the level (lifted away under
// a balloon) and wins it. Nothing else that steps on it does anything.
#include <cstdint>
#include <string_view>

#include "board/tile.h"

namespace tc {

class Exit : public Tile {
  public:
    Exit(std::string_view name, int32_t x, int32_t y);
    void OnMade() override;
    void StepTrigger(Tile* t, bool entering);
};

}  // namespace tc
