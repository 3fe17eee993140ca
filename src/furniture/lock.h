#pragma once
// A lock in a wall gap: it blocks its cell (the floor under it counts as wall) until a key
// carried into one of the four cells beside it opens it; the key is used up.
#include <cstdint>
#include <string_view>
#include <vector>

#include "board/map.h"
#include "board/tile.h"

namespace tc {

class Lock : public Tile {
  public:
    enum class State { UP = 0, DOWN = 1 };

    Lock(std::string_view name, int32_t x, int32_t y);
    // Blocks its cell, walls the floor under it, watches the neighbouring floor cells.
    void OnMade() override;

    // A live key entering a watched cell opens the lock and is used up. A key another lock has
    // used up already (two locks watching one cell) opens nothing.
    void StepTrigger(Tile* t, bool entering);
    void Open();

    // Whether t is a key: a follower of the key types, metal or wood.
    static bool IsKey(const Tile* t);

    State state = State::UP;

  private:
    Map::StepTrigger Trigger();
    std::vector<Pos> watched_;
};

}  // namespace tc
