// The furniture kinds of the tile catalogue: one row per level-file id, naming the class, the
// factory, how the name is read and the looks.
#include "furniture/kinds.h"

#include <string>

#include "actors/actor.h"
#include "actors/mimic.h"
#include "board/catalogue.h"
#include "board/map.h"
#include "core/rng.h"
#include "furniture/bomb.h"
#include "furniture/breakable.h"
#include "furniture/brick.h"
#include "furniture/checkpoint.h"
#include "furniture/chest.h"
#include "furniture/coin.h"
#include "furniture/door.h"
#include "furniture/exit.h"
#include "furniture/gate.h"
#include "furniture/lock.h"
#include "furniture/purchasable.h"
#include "furniture/surprise.h"
#include "furniture/telepad.h"
#include "furniture/weapon.h"

namespace tc {

namespace {

using L = Looks;
constexpr float OBJ = DrawConsts::OBJ_Z;
constexpr float FLAT = DrawConsts::FLAT_Z;
constexpr float COIN = DrawConsts::COIN_Z;

// A surprise takes the place of the entity the level marked.
Tile* MakeSurprise(const KindRequest& r) {
    return Tile::map->Make<Surprise>(r.name, r.x, r.y, r.target);
}

// The shop keeper and the bomb are solid: they block their cells.
Tile* MakeShopKeeper(const KindRequest& r) {
    return Tile::map->Make<Brick>(r.name, r.x, r.y, true);
}
Tile* MakeBomb(const KindRequest& r) {
    return Tile::map->Make<Bomb>(r.name, r.x, r.y, true);
}

const KindRow kFurnitureKinds[] = {
    {"Door", "Door", &MakeKind<Door>, Naming::KEEP, L::OneByN(&Lib::doorUp, &Lib::doorDown, FLAT)},
    {"Lock", "Lock", &MakeKind<Lock>, Naming::KEEP, L::One(&Lib::lockUp, OBJ, false)},
    {"Exit", "Exit", &MakeKind<Exit>, Naming::KEEP, L::One(&Lib::exit, FLAT, false)},
    {"Checkpoint", "Checkpoint", &MakeKind<Checkpoint>, Naming::KEEP, L::First(&Lib::checkpoint, FLAT, false)},
    // Made by the room generator (Gate::Create); one read from a level file faces as it is.
    {"Gate", "Gate", &MakeKind<Gate>, Naming::KEEP, L::One(&Lib::gateSide, OBJ, false)},
    {"TelePad", "TelePad", &MakeKind<TelePad>, Naming::KEEP, L::First(&Lib::telepad, 1, false)},
    // Takes the place of the entity under its mark (see CreateTile); never seen itself.
    {"Surprise", "Surprise", &MakeSurprise, Naming::KEEP, L::Nothing()},
    // pots: a look 1 or 2 is drawn when the name has none; loot pots hide a coin, trap pots a monster
    {"Breakable", "Breakable", &MakeKind<Breakable>, Naming::VARIANT2, L::Nth(&Lib::breakables, OBJ, true)},
    {"BreakableLoot", "Breakable", &MakeKind<Breakable>, Naming::VARIANT2,
     L::Nth(&Lib::breakables, OBJ, true)},
    {"BreakableTrap", "Breakable", &MakeKind<Breakable>, Naming::VARIANT2,
     L::Nth(&Lib::breakables, OBJ, true)},
    {"BreakWall", "Breakable", &MakeKind<Breakable>, Naming::KEEP, L::One(&Lib::breakWall, OBJ, false)},
    {"PotHit", "Breakable", &MakeKind<Breakable>, Naming::KEEP, L::One(&Lib::potHit, OBJ, true)},
    {"Shroom", "Breakable", &MakeKind<Breakable>, Naming::KEEP, L::One(&Lib::shroom, OBJ, true)},
    {"ShroomSpawn", "Breakable", &MakeKind<Breakable>, Naming::KEEP, L::One(&Lib::shroom, OBJ, true)},
    // solid bricks: the shop keeper and the bomb
    {"ShopKeeper", "Brick", &MakeShopKeeper, Naming::KEEP, L::First(&Lib::shopKeeperFront, OBJ, true)},
    {"Bomb", "Bomb", &MakeBomb, Naming::KEEP, L::First(&Lib::bomb, OBJ, true)},
    {"Chest", "Chest", &MakeKind<Chest>, Naming::KEEP, L::First(&Lib::chestOpen, OBJ, true)},
    {"Coin", "Coin", &MakeKind<Coin>, Naming::KEEP, L::First(&Lib::coin, COIN, true)},
    // weapons lying on the floor or for sale, and the shields a shop sells
    {"Sword", "Weapon", &MakeKind<Weapon>, Naming::KEEP, L::One(&Lib::sword, COIN, true)},
    {"SwordFire", "Weapon", &MakeKind<Weapon>, Naming::KEEP, L::One(&Lib::swordFire, COIN, true)},
    {"Axe", "Weapon", &MakeKind<Weapon>, Naming::KEEP, L::One(&Lib::axe, COIN, true)},
    {"Spear", "Weapon", &MakeKind<Weapon>, Naming::KEEP, L::One(&Lib::spear, COIN, true)},
    {"Daggers", "Weapon", &MakeKind<Weapon>, Naming::KEEP, L::One(&Lib::daggers, COIN, true)},
    {"Hammer", "Weapon", &MakeKind<Weapon>, Naming::KEEP, L::One(&Lib::hammer, COIN, true)},
    {"Bow", "Weapon", &MakeKind<Weapon>, Naming::KEEP, L::One(&Lib::bow, COIN, true)},
    {"BowBomb", "Weapon", &MakeKind<Weapon>, Naming::KEEP, L::One(&Lib::bowBomb, COIN, true)},
    {"ShieldShop", "Purchasable", &MakeKind<Purchasable>, Naming::KEEP, L::One(&Lib::shieldDown, COIN, true)},
    {"ShieldWoodShop", "Purchasable", &MakeKind<Purchasable>, Naming::KEEP,
     L::One(&Lib::shieldDownWood, COIN, true)},
};

}  // namespace

void RegisterFurnitureKinds() {
    AddKinds(kFurnitureKinds);
    // Bomb skulls and the bomb bow blow up through the actors' seam.
    Actor::seams.explode = [](Pos from, Pos at, Tile::Dir dir) { Bomb::Explode(from, at, dir); };
    // A mimic breaks into what a chest would drop.
    Mimic::dropFor = [](float u) -> std::string {
        if (u >= Chest::weaponDrop) return {};
        Chest::weaponDrop = 0;
        return std::string(Chest::DropName(Rng::Pick(Chest::MERCH)));
    };
    Map::seams.setTeleTarget = [](Tile& pad, Tile& target) {
        if (auto* p = dynamic_cast<TelePad*>(&pad)) p->SetTarget(&target);
    };
    Map::seams.pathUses["Surprise"] = [](Tile& t, std::string_view pts) {
        if (auto* s = dynamic_cast<Surprise*>(&t)) s->pathData = std::string(pts);
    };
}

void ResetFurnitureState() {
    Bomb::ResetClassState();
    Chest::weaponDrop = 0;
}

}  // namespace tc
