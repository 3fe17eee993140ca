#pragma once
// Something picked up by walking onto it that may carry a price: the wares of a shop. A priced
// ware shows its tag beside it; walking onto it buys it with the banked coins (the shop keepers
// cheer), and a bought shield comes out on the ware's cell once the player has stepped off.
// Weapons are wares with a pick-up of their own (Weapon).
#include <cstdint>
#include <string_view>
#include <unordered_map>

#include "board/map.h"
#include "board/tile.h"

namespace tc {

class Purchasable : public Tile {
  public:
    // Price by ware id; an id not listed costs nothing and has no tag.
    static const std::unordered_map<std::string_view, int32_t> PRICES;
    // The price of id in PRICES, or 0.
    static int32_t PriceOf(std::string_view id);

    // "ShieldShop" and "ShieldWoodShop" hold the shield they release when bought.
    Purchasable(std::string_view name, int32_t x, int32_t y);
    // The step trigger of its cell.
    void OnMade() override;

    // The pick-up: a priced ware bought by the player entering its cell releases what it holds
    // and is gone. A ware without a price is never collected here.
    virtual void Collect(Tile* t, bool entering);
    // Pays the price from the banked coins: price 0, every purchase listener told (last first),
    // the tag gone. False, and nothing changes, when the purse holds too little.
    virtual bool Purchase();
    // Takes the price of the ware's id; a price of 3, 5 or 10 shows its tag on the neighbouring
    // cell in direction d.
    virtual void AddPrice(Dir d);
    virtual void RemovePrice();
    // The tag and the step trigger go, then the base kill.
    void Kill(bool pool) override;

    int32_t price = 0;
    platform::SpriteRenderer* priceRenderer = nullptr;
    DepthSorter* priceDepthSorter = nullptr;

  private:
    Map::StepTrigger Trigger();
};

}  // namespace tc
