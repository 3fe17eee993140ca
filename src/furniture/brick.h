#pragma once
// A brick the player walks around and never attacks. The shop keeper is a solid one: it stands
// behind the counter and cheers whenever something is bought.
#include <cstdint>
#include <string_view>

#include "board/map.h"
#include "board/tile.h"

namespace tc {

class Brick : public Tile {
  public:
    Brick(std::string_view name, int32_t x, int32_t y, bool solid);
    // A solid brick blocks its cell; a shop keeper animates and listens for purchases.
    void OnMade() override;

    // The shop keeper cheers: "yay1" or "yay2", by its number.
    void Purchase();
    // A shop keeper stops its animation and listening; the cell is left; then the base kill.
    void Kill(bool pool) override;

    bool solid = false;

  private:
    bool ShopKeeper() const { return id == "ShopKeeper"; }
    Map::PurchaseListener Listener();
};

}  // namespace tc
