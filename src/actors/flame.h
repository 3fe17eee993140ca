#pragma once
// A fixed fire that cycles through phases 0, 1 and 2, one step each enemy turn, and flares at 2:
// the player's side standing in it then burns. Its own side burns when it ends an enemy turn in
// a flaring flame. Stepping into a flame that is already flaring is safe; the danger mark shows
// on the turn before the flare. Nothing puts a flame out.
#include <cstdint>
#include <string_view>

#include "actors/actor.h"

namespace tc {

class Flame : public Actor {
  public:
    // name numbered n starts in phase n - 1.
    Flame(std::string_view name, int32_t x, int32_t y);
    void OnMade() override;

    void BeginTurn() override;
    void EndTurn() override;
    // Run after each half-turn: in the enemies' half, while flaring, its own side on its cell burns.
    void CheckCovered() override;
    // Its own cell, the turn before it flares.
    void SetDanger() override;

    static constexpr int32_t FLARE = 2;
    int32_t phase = 0;

  private:
    void ShowPhase();
};

}  // namespace tc
