#include "board/switch.h"

namespace tc {

Switch::Switch(std::string_view name_, int32_t x, int32_t y) : Tile(name_, x, y, "entity") {
    if (id == "HardSwitch") {
        mode = Mode::HARD;
    } else if (id == "SecretSwitch") {
        mode = Mode::HARD;
        silent = true;
    } else if (id == "KillSwitch") {
        mode = Mode::KILL;
        silent = true;
    } else if (id == "AreaSwitch") {
        mode = Mode::AREA;
        silent = true;
    }
}

void Switch::CheckCovered() {
    if (covered) {
        if (state == State::DOWN) return;
        state = State::DOWN;
        ++pressCount;
    } else if (state == State::DOWN) {
        state = State::UP;
    }
}

}  // namespace tc
