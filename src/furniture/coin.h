#pragma once
// A coin on the floor: the player walking onto it picks it up (one more coin for the run), and
// anything else walking over it leaves it where it lies. It does not block its cell. A coin
// that a pot or a monster leaves behind plays its own spawn scene instead of the spawn-in hop.
//
// Every reload of a level rebuilds its coins, so coins picked up before a checkpoint reload or
// a retry can be picked up again.
#include <cstdint>
#include <memory>
#include <string_view>

#include "board/map.h"
#include "board/tile.h"

namespace tc {

class Coin : public Tile {
  public:
    Coin(std::string_view name, int32_t x, int32_t y);
    // Its animation and its step trigger.
    void OnMade() override;

    // Only the player, only on entering: the coin is counted and collected.
    void Collect(Tile* t, bool entering);
    // The spawn scene plays in place of the hop, with the puff and the release sounds; no
    // effect drives the sprite.
    std::shared_ptr<SpawnGfx> SetSpawn() override;
    // The step trigger goes with the coin.
    void Kill(bool pool) override;

    // The run's coins grow by n (the controller's AddCoins).
    static void AddRunCoins(int32_t n);

    int32_t value = 1;

  private:
    Map::StepTrigger Trigger();
};

}  // namespace tc
