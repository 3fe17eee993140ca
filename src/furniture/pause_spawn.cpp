/*
 * Holds back a spawn on a cell: Setup makes the marker, OnMade lists it among the enemy actors,
 * and BeginTurn kills it once the cell has neither an occupant nor a reservation.
 */
#include "furniture/pause_spawn.h"

#include <string>

#include "board/map.h"

namespace tc {

PauseSpawn* PauseSpawn::Setup(Pos p, std::string_view spawn) {
    return map ? map->Make<PauseSpawn>("PauseSpawn", p.x, p.y, spawn) : nullptr;
}

PauseSpawn::PauseSpawn(std::string_view name_, int32_t x, int32_t y, std::string_view spawn)
    : Actor(name_, x, y, false) {
    spawned = std::string(spawn);
}

void PauseSpawn::OnMade() {
    if (map) map->enemyActors.push_back(this);
}

void PauseSpawn::BeginTurn() {
    if (!active || !map) return;
    if (OccupantAt(pos) || map->reserved.GetOr(pos, nullptr)) return;
    Kill(true);
}

}  // namespace tc
