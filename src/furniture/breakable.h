#pragma once
// What the player smashes: pots (plain, loot pots that hide a coin, trap pots that hide a
// monster), breakable walls, the pot a shop hit leaves, and mushrooms. Each blocks its cell; any
// hit breaks it with its own debris and sound and leaves what it hid.
#include <cstdint>
#include <string_view>

#include "board/tile.h"

namespace tc {

class Breakable : public Tile {
  public:
    // "BreakWall" can be pushed and does not burn; a "Loot" pot hides a coin; a "ShroomSpawn"
    // grows in.
    Breakable(std::string_view name, int32_t x, int32_t y);
    // Blocks its cell; a growing mushroom starts its animation.
    void OnMade() override;

    // Debris and sound by kind, then the kill (a hit kill).
    void Hit(Tile* source, bool fatal) override;
    // Leaves its cell, then the base kill (which leaves what it hid).
    void Kill(bool pool) override;

  private:
    bool Shroom() const { return id == "Shroom" || id == "ShroomSpawn"; }
};

}  // namespace tc
