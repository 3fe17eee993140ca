#pragma once
// A surprise: the board object a level hides under a "Surprise" mark. The object is taken off
// the board when the level is built, and comes back (with the spawn-in hop) when a switch
// powers the surprise. A solid object waits until its cell holds no body and no reservation, so
// it never appears on top of something.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "board/tile.h"

namespace tc {

class Surprise : public Tile {
  public:
    // hidden is the entity the mark takes the place of (made inactive and taken off the board
    // once the surprise is made); name is its name, which the surprise brings back.
    Surprise(std::string_view name, int32_t x, int32_t y, Tile* hidden);
    void OnMade() override;

    // Power on brings the hidden object out (or, for a solid one on a busy cell, as soon as the
    // cell is free); power off does nothing.
    void ApplyPower(bool power) override;
    // A waiting surprise tries again at every evaluation.
    void CheckCovered() override;

    // The path the level gave the hidden object (a snake's); handed to the object that appears.
    std::optional<std::string> pathData;
    // The hidden object blocks its cell (an actor with a body).
    bool hiddenSolid = false;
    // Powered while its cell was busy.
    bool waiting = false;

  private:
    void Reveal();
    Tile* hidden_ = nullptr;
};

}  // namespace tc
