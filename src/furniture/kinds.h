#pragma once
// The furniture's part of the game's wiring.

namespace tc {

// Adds the furniture rows to the tile catalogue and gives the map the furniture's hooks
// (teleport targets, a surprise's path).
void RegisterFurnitureKinds();

}  // namespace tc
