#pragma once
// The actors' part of the game's wiring.

namespace tc {

// Adds the actor rows to the tile catalogue and gives the map the actors' hooks (stealth and
// danger marks).
void RegisterActorKinds();

}  // namespace tc
