#pragma once
// Switches: tiles that are pressed when something qualifying stands on them, or, for a kill
// switch, when the tile that owns it dies. A pressed switch goes down; what it powers, its
// groups and its look-at events are wired in by the switch rules.
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "board/tile.h"

namespace tc {

class Switch : public Tile {
  public:
    enum class State { UP = 0, DOWN = 1 };
    enum class Mode { SOFT = 0, HARD = 1, KILL = 2, TOGGLE = 3, TIMER = 4, AREA = 5 };

    // The id picks the mode: "SoftSwitch" soft, "HardSwitch" and "SecretSwitch" hard (the
    // secret one silent), "KillSwitch" kill, "AreaSwitch" area (both silent). On the entity layer.
    Switch(std::string_view name, int32_t x, int32_t y);

    // Evaluates the switch: covered and up, it goes down and counts a press; uncovered and
    // down, it comes back up.
    void CheckCovered() override;

    State state = State::UP;
    bool power = false;
    Mode mode = Mode::SOFT;
    int32_t count = 0;  // countdown of a timer switch
    int32_t delay = 0;
    bool covered = false;
    bool silent = false;
    std::vector<Tile*> targets;
    Switch* master = nullptr;
    std::optional<std::vector<Switch*>> slaves;
    // How many times the switch has gone down.
    int32_t pressCount = 0;
};

}  // namespace tc
