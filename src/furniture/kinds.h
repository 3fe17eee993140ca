#pragma once
// The furniture's part of the game's wiring.

namespace tc {

// Adds the furniture rows to the tile catalogue, gives the map the furniture's hooks (teleport
// targets, a surprise's path) and the actors their bomb blast (bomb skulls, the bomb bow, the
// revival).
void RegisterFurnitureKinds();

// Puts the furniture's class-level run state (a bomb chain, the blast's source tile, the chest
// drop chance) back to how a fresh process has it.
void ResetFurnitureState();

}  // namespace tc
