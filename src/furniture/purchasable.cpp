/*
 * Sells a tile to the player who steps onto it. AddPrice sets the price and shows the tag, the
 * trigger added in OnMade calls Collect, and Collect pays through Purchase, hands a held item to a
 * PauseSpawn and kills the ware. The tag's renderer and depth sorter are set together in AddPrice
 * and cleared together in RemovePrice.
 */
#include "furniture/purchasable.h"

#include <string>

#include "board/controller.h"
#include "furniture/pause_spawn.h"
#include "gfx/depth_sorter.h"
#include "gfx/lib.h"

namespace tc {

const std::unordered_map<std::string_view, int32_t> Purchasable::PRICES{
    {"Axe", 5},     {"Bow", 5},      {"Daggers", 3},     {"Hammer", 10},
    {"Spear", 10},  {"BowBomb", 10}, {"ShieldShop", 10}, {"ShieldWoodShop", 5},
};

int32_t Purchasable::PriceOf(std::string_view id_) {
    const auto it = PRICES.find(id_);
    return it == PRICES.end() ? 0 : it->second;
}

Purchasable::Purchasable(std::string_view name_, int32_t x, int32_t y) : Tile(name_, x, y, "entity") {
    if (id == "ShieldWoodShop") spawned = "ShieldWood";
    if (id == "ShieldShop") spawned = "Shield";
}

Map::StepTrigger Purchasable::Trigger() {
    return Map::StepTrigger::Of<&Purchasable::Collect>(this);
}

void Purchasable::OnMade() {
    if (map) map->AddStepTrigger(pos, Trigger());
}

void Purchasable::Collect(Tile* t, bool entering) {
    // Purchase stands last in the chain, so gold is spent only after the other tests have passed.
    if (!entering || !active || !t || t->id != "Player" || price <= 0 || !Purchase()) return;
    if (!spawned.empty()) {
        PauseSpawn::Setup(pos, spawned);
        // Released by the pause-spawn, not by the kill.
        spawned.clear();
    }
    Kill(true);
}

bool Purchasable::Purchase() {
    if (!gc || !gc->SpendGold(price)) return false;
    price = 0;
    if (map) map->Purchase();
    RemovePrice();
    return true;
}

void Purchasable::AddPrice(Dir d) {
    // An older tag goes first; otherwise its pointer would be overwritten and the sprite left on
    // the board.
    RemovePrice();
    price = PriceOf(id);
    const Lib* lib = Lib::inst;
    const platform::Sprite* tag = nullptr;
    if (lib) {
        if (price == 3) tag = lib->price3;
        if (price == 5) tag = lib->price5;
        if (price == 10) tag = lib->price10;
    }
    // An id missing from PRICES, such as "Sword", gets price 0 and stops here without a tag.
    if (!gc || (price != 3 && price != 5 && price != 10)) return;
    priceRenderer = gc->CreateSpriteObj(tag ? tag : lib ? lib->texTest : nullptr, ToPoint(d), "tile",
                                        "shopPrice" + std::to_string(price), nullptr, true);
    priceDepthSorter = DepthSorter::last;
    if (priceDepthSorter) priceDepthSorter->zPos = ARROW_Z;
}

// Nulling both pointers makes a repeated call do nothing, which happens on a sale: Purchase
// removes the tag, then Kill calls this again.
void Purchasable::RemovePrice() {
    if (priceRenderer && gc) gc->DestroySpriteObj(priceRenderer, priceDepthSorter, true);
    priceRenderer = nullptr;
    priceDepthSorter = nullptr;
}

void Purchasable::Kill(bool pool) {
    if (!Killed()) {
        RemovePrice();
        if (map) map->RemoveStepTrigger(pos, Trigger());
    }
    Tile::Kill(pool);
}

}  // namespace tc
