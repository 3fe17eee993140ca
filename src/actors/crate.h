#pragma once
// A crate of stone or wood. It never acts: the player and fighters push it one cell at a time,
// it presses soft switches as it goes, and any hit breaks it. It is of the enemies' team, so
// enemies neither push nor attack it, and runs with the player's side, whose pushes move it.
#include <cstdint>
#include <string_view>

#include "actors/actor.h"

namespace tc {

class Crate : public Actor {
  public:
    // A wooden crate burns; a stone one is fire-proof.
    Crate(std::string_view name, int32_t x, int32_t y, bool wood);
    void OnMade() override;
    // Entering triggers fire here, after the glide; a crate never slides.
    void EndTurn() override;
    void Hit(Tile* source, bool fatal) override;

    bool wood = false;
};

}  // namespace tc
