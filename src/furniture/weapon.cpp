/*
 * Swaps the player's weapon with the one on the floor. The constructor fills type, charges and
 * breakType from the KINDS row that matches the id. Collect pays if there is a price, equips the
 * player with those values and then takes over what the player held, so the tile is not killed but
 * stays as the weapon put down.
 */
#include "furniture/weapon.h"

#include <string>

#include "actors/player.h"
#include "audio/sound_manager.h"
#include "board/map.h"
#include "gfx/lib.h"

namespace tc {

Weapon::Weapon(std::string_view name_, int32_t x, int32_t y) : Purchasable(name_, x, y) {
    for (const Kind& k : KINDS) {
        if (k.id != id) continue;
        type = k.type;
        charges = k.charges;
        breakType = k.breakType;
    }
}

// Type::NONE is drawn as the sword, and a sprite the library lacks falls back to the test texture.
const platform::Sprite* Weapon::GetSprite(Type t) {
    const Lib* lib = Lib::inst;
    if (!lib) return nullptr;
    const platform::Sprite* s = nullptr;
    switch (t) {
        case Type::NONE:
            s = lib->sword;
            break;
        case Type::AXE:
            s = lib->axe;
            break;
        case Type::BOW:
            s = lib->bow;
            break;
        case Type::BOW_BOMB:
            s = lib->bowBomb;
            break;
        case Type::DAGGERS:
            s = lib->daggers;
            break;
        case Type::HAMMER:
            s = lib->hammer;
            break;
        case Type::SPEAR:
            s = lib->spear;
            break;
        case Type::SWORD_FIRE:
            s = lib->swordFire;
            break;
        case Type::WAND_FIRE:
            s = lib->wandFire;
            break;
    }
    return s ? s : lib->texTest;
}

void Weapon::Collect(Tile* t, bool entering) {
    if (!entering || !active || !t || t->id != "Player") return;
    auto* player = dynamic_cast<Player*>(t);
    if (!player) return;
    // A price of 0 skips the payment; a failed purchase returns before anything is swapped.
    if (price > 0 && !Purchase()) return;

    // Copied before Equip replaces them on the player. Someone holding a BOW with 3 charges who
    // steps on an axe leaves a BOW with 3 charges here.
    const Type heldType = player->weaponType;
    const int32_t heldCharges = player->weaponCharges;
    const Type heldBreak = player->weaponBreakType;
    player->Equip(type, charges, true, breakType);
    if (map) {
        const std::string slash(WeaponSlash(type));
        map->TempAnim(ToPoint(NONE), "equip" + id, Lib::inst ? &Lib::inst->weaponEquipScenes : nullptr, slash, 0,
                      true, FX_Z, "tile");
    }
    SoundManager::QueueSound("weapon-change");

    // The held weapon is put down here, with what it breaks into.
    if (spriteRender) PutMainSprite(GetSprite(heldType));
    price = 0;
    type = heldType;
    charges = heldCharges;
    breakType = heldBreak;
}

}  // namespace tc
