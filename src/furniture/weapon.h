#pragma once
// A weapon lying on a floor cell, free or for sale. The player stepping onto it takes it and
// leaves the weapon it held lying in its place: the two are exchanged with their charges and
// the weapon each breaks into, so stepping back exchanges them again, at no price.
#include <cstdint>
#include <string_view>

#include "actors/weapon_shapes.h"
#include "furniture/purchasable.h"

namespace tc {

class Weapon : public Purchasable {
  public:
    using Type = WeaponType;

    // One weapon kind: its level id, charges, what it breaks into.
    struct Kind {
        std::string_view id;
        Type type;
        int32_t charges;
        Type breakType;
    };
    // "Sword" is the bare sword; the fire wand has no level id.
    static constexpr Kind KINDS[] = {
        {"Sword", Type::NONE, 0, Type::NONE},       {"Axe", Type::AXE, 0, Type::NONE},
        {"Bow", Type::BOW, 0, Type::NONE},          {"BowBomb", Type::BOW_BOMB, 3, Type::BOW},
        {"Daggers", Type::DAGGERS, 0, Type::NONE},  {"Hammer", Type::HAMMER, 10, Type::NONE},
        {"Spear", Type::SPEAR, 0, Type::NONE},      {"SwordFire", Type::SWORD_FIRE, 10, Type::NONE},
    };

    // The kind by id; an id not listed is the bare sword with no charges.
    Weapon(std::string_view name, int32_t x, int32_t y);

    // The player entering takes this weapon (paying its price first, if it has one) and puts
    // the held one down here.
    void Collect(Tile* t, bool entering) override;

    using Tile::GetSprite;
    // The library's sprite of a weapon type ("sword" for the bare sword).
    static const platform::Sprite* GetSprite(Type t);

    Type type = Type::NONE;
    Type breakType = Type::NONE;
    int32_t charges = 0;
};

}  // namespace tc
