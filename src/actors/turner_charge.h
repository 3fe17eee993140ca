#pragma once
// The bull (TurnerCharge): a pig that, once facing its prey, rushes the whole straight run of free floor
// ahead in one turn, killing what stands at its end, and raises dust along the way.
#include <cstdint>
#include <string_view>

#include "actors/turner.h"
#include "board/catalogue.h"

namespace tc {

class TurnerCharge : public Turner {
  public:
    TurnerCharge(std::string_view name, int32_t x, int32_t y, Dir dir);

    void BeginTurn() override;
    // A charge that killed the player shows its dust once the death pause is over.
    void PlayerDeathPauseEnd() override;
    // Every walkable floor from the cell in front onward; bodies do not stop the line.
    void SetDanger() override;
    // The body just beyond the end of the charge.
    bool SetTarget(Dir d) override;
    // Glides to chargeTo in one move; the attack flag means nothing to a charge.
    void SetMove(Dir d, bool attack) override;
    // Any hit kills.
    void Hit(Tile* source, bool fatal) override;
    // A puff on every cell the charge crossed, one frame apart, and the dash sound.
    void ChargeDust();

    Pos chargeFrom;
    Pos chargeTo;
};

}  // namespace tc
