#include "furniture/exit.h"

#include "actors/player.h"
#include "board/controller.h"
#include "board/map.h"

namespace tc {

Exit::Exit(std::string_view name_, int32_t x, int32_t y) : Tile(name_, x, y, "entity") {}

void Exit::OnMade() {
    if (map) map->AddStepTrigger(pos, Map::StepTrigger::Of<&Exit::StepTrigger>(this));
}

void Exit::StepTrigger(Tile* t, bool entering) {
    if (!entering || !gc || !t || t != gc->player) return;
    // The next level (or this one again) starts from its own start.
    Map::firstPlay = true;
    if (auto* p = dynamic_cast<Player*>(t)) p->ExitLevel();
    gc->Win();
}

}  // namespace tc
