#pragma once
// The shroomer: it walks toward the player like a skull and leaves a mushroom ("ShroomSpawn", a
// breakable that blocks its cell) on every cell it walks off. Any hit kills it.
#include <cstdint>
#include <string_view>

#include "actors/monster.h"

namespace tc {

class Shroomer : public Monster {
  public:
    Shroomer(std::string_view name, int32_t x, int32_t y);
    void OnMade() override;

    void BeginTurn() override;
    void Hit(Tile* source, bool fatal) override;
};

}  // namespace tc
