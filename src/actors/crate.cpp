#include "actors/crate.h"

#include "audio/sound_manager.h"
#include "board/map.h"
#include "gfx/lib.h"

namespace tc {

Crate::Crate(std::string_view name_, int32_t x, int32_t y, bool wood_) : Actor(name_, x, y, true), wood(wood_) {
    prop |= Prop::CRATE | Prop::HEAVY;
    if (!wood) prop |= Prop::FIRE_PROOF;
    state = State::IDLE;
}

void Crate::OnMade() {
    if (map) map->playerActors.push_back(this);
}

void Crate::EndTurn() {
    Actor::EndTurn();
    state = State::IDLE;
    // Settled: a crate left where it is does not enter its cell again next turn.
    oldPos = pos;
}

void Crate::Hit(Tile* /*source*/, bool /*fatal*/) {
    if (!active) return;
    hitKill = true;
    if (const Lib* lib = Lib::inst) CreateDebris(wood ? &lib->crateWoodDebris : &lib->crateDebris);
    SoundManager::QueueDistSound(wood ? "wood-smash" : "armour_remove", DistToPlayer());
    Kill(true);
}

}  // namespace tc
