#pragma once
// The splitter: a big slime that acts every other turn like a slime, and when hit (any hit
// kills it) splits into slimes on its free walkable neighbours, never on the side the blow came
// from. The slimes start in its phase: one that was about to act gives slimes about to act. A
// gold splitter leaves a coin.
#include <cstdint>
#include <string_view>

#include "actors/monster.h"

namespace tc {

class Splitter : public Monster {
  public:
    // addProp: GOLD for a gold splitter, or NONE.
    Splitter(std::string_view name, int32_t x, int32_t y, Prop addProp);
    void OnMade() override;

    void BeginTurn() override;
    // Only on the turns it is about to act.
    void SetDanger() override;
    void Hit(Tile* source, bool fatal) override;
};

}  // namespace tc
