#pragma once
// An invisible marker holding back a bought item until its cell is free: it waits through the
// enemies' turns while something stands on (or is moving into) its cell, then gives way to the
// item, which comes out with its spawn-in effect.
#include <cstdint>
#include <string_view>

#include "actors/actor.h"
#include "core/pos.h"

namespace tc {

class PauseSpawn : public Actor {
  public:
    // A pause-spawn on cell p holding spawn.
    static PauseSpawn* Setup(Pos p, std::string_view spawn);

    PauseSpawn(std::string_view name, int32_t x, int32_t y, std::string_view spawn);
    // Joins the enemies' turns.
    void OnMade() override;

    // With its cell free, it is killed, and the held tile takes the cell.
    void BeginTurn() override;
    void SetDanger() override {}
};

}  // namespace tc
