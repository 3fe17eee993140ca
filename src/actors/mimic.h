#pragma once
// The mimic: a closed chest until the player comes within two cells. It opens on that turn
// without moving and from then on walks toward the player like a skull. Any hit breaks it; it
// leaves a coin, or now and then the weapon or shield a chest would have dropped.
#include <cstdint>
#include <string>
#include <string_view>

#include "actors/monster.h"

namespace tc {

class Mimic : public Monster {
  public:
    Mimic(std::string_view name, int32_t x, int32_t y);
    void OnMade() override;

    void BeginTurn() override;
    // Only once it is awake; it wakes before the marks of its waking turn are made.
    void SetDanger() override;
    void Hit(Tile* source, bool fatal) override;

    bool awake = false;

    // The run's weapon-drop rule, which chests share: given a draw u in [0, 1), the name left
    // instead of the coin, or empty for the coin. The furniture part of the game installs it;
    // with none the mimic always leaves its coin.
    static inline std::string (*dropFor)(float u) = nullptr;
};

}  // namespace tc
