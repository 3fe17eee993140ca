#pragma once
// The stone statue that moves against the player: every enemy turn it steps the way opposite to
// the player's facing, shoving a body of the player's side one cell on and crushing it when it
// cannot move. Only the hammer and fire break it; any hit that reaches it does.
#include <cstdint>
#include <string_view>

#include "actors/monster.h"

namespace tc {

class PlayerPush : public Monster {
  public:
    PlayerPush(std::string_view name, int32_t x, int32_t y);
    void OnMade() override;
    void BeginTurn() override;
    // It threatens only the cells beside both it and the player.
    void SetDanger() override;
};

}  // namespace tc
