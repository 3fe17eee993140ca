#include "furniture/surprise.h"

#include "actors/actor.h"
#include "board/map.h"

namespace tc {

Surprise::Surprise(std::string_view name_, int32_t x, int32_t y, Tile* hidden)
    : Tile("Surprise", x, y, "entity"), hidden_(hidden) {
    spawned = std::string(name_);
    const auto* a = dynamic_cast<const Actor*>(hidden);
    hiddenSolid = a && a->solid;
}

void Surprise::OnMade() {
    if (hidden_ && hidden_->active) {
        hidden_->active = false;
        hidden_->Kill(true);
    }
    hidden_ = nullptr;
    if (map) map->coverable.push_back(this);
}

void Surprise::ApplyPower(bool power) {
    if (!power || !active) return;
    const bool busy = map && (map->occupied.GetOr(pos, nullptr) || map->reserved.GetOr(pos, nullptr));
    if (hiddenSolid && busy) {
        waiting = true;
        return;
    }
    Reveal();
}

void Surprise::CheckCovered() {
    if (waiting) ApplyPower(true);
}

void Surprise::Reveal() {
    waiting = false;
    Map* m = map;
    const Pos cell = pos;
    // The kill brings the hidden object out on the cell, with its spawn-in hop.
    Kill(true);
    if (!m || !pathData) return;
    // The newest live tile on the cell whose kind takes a path (a snake's head) takes it.
    for (auto it = m->allTiles.rbegin(); it != m->allTiles.rend(); ++it) {
        Tile* shown = *it;
        if (!shown || !shown->active || shown->pos != cell) continue;
        auto use = Map::seams.pathUses.find(shown->id);
        if (use == Map::seams.pathUses.end() || !use->second) continue;
        use->second(*shown, *pathData);
        return;
    }
}

}  // namespace tc
