#pragma once
// A chest: hitting it opens it. Usually it pays out two coins and stays on the board, opened,
// as an obstacle (the floor under it counts as wall from then on); now and then, by the run's
// weapon-drop chance, it breaks apart instead and leaves a weapon or a shield on its cell.
#include <array>
#include <cstdint>
#include <string_view>

#include "board/tile.h"

namespace tc {

class Chest : public Tile {
  public:
    // The names a chest can drop, shared with the shops: a shop's shield name ends in "Shop",
    // which the chest's drop cuts off.
    static constexpr std::array<std::string_view, 8> MERCH{
        "Axe", "Bow", "Daggers", "Hammer", "Spear", "ShieldShop", "ShieldWoodShop", "BowBomb"};

    Chest(std::string_view name, int32_t x, int32_t y);
    // Blocks its cell.
    void OnMade() override;

    void Hit(Tile* source, bool fatal) override;
    // One draw decides: below weaponDrop the chest breaks into a weapon or shield (and the chance
    // starts again from 0), else it opens and pays two coins. A chest opens once.
    void Open();
    // Leaves its cell, then the base kill (which leaves what it dropped).
    void Kill(bool pool) override;

    // The drop name of a MERCH entry: "ShieldShop" drops a "Shield", "ShieldWoodShop" a
    // "ShieldWood".
    static std::string_view DropName(std::string_view merch);

    bool opened = false;

    // The endless run's weapon-drop chance: 0 in tutorial levels and at the start of a run; the
    // room progression raises it as rooms pass.
    static inline float weaponDrop = 0;
};

}  // namespace tc
