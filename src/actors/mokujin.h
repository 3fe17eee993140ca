#pragma once
// The wooden dummy: it walks toward the player like a skull, but an ordinary hit only knocks it
// out for four enemy turns, during which it is an inert block (the PUSH flag: the player can
// neither attack nor shove it, the hammer smashes it). It shows "ready" in the third of those
// turns and "wake" in the fourth, and acts again in the fifth. A fatal hit or fire kills it.
#include <cstdint>
#include <string_view>

#include "actors/monster.h"

namespace tc {

class Mokujin : public Monster {
  public:
    // Enemy turns a knocked-out dummy stays still.
    static constexpr int32_t SLEEP = 4;

    Mokujin(std::string_view name, int32_t x, int32_t y);
    void OnMade() override;

    void BeginTurn() override;
    // Only while awake.
    void SetDanger() override;
    void Hit(Tile* source, bool fatal) override;

    // Enemy turns left knocked out.
    int32_t asleep = 0;
};

}  // namespace tc
