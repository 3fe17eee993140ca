// Walk distances, the generic flood, step triggers, area switches and the straight-line probe.
// Every flood is breadth first over a FIFO queue and enters each cell at most once: no path is
// ever searched per actor.
#include <algorithm>

#include "board/controller.h"
#include "board/map.h"
#include "board/switch.h"

namespace tc {

namespace {

constexpr Tile::Prop kClosedFloor = Tile::Prop::WALL | Tile::Prop::STEALTH | Tile::Prop::FOG;

bool IsCardinal(Tile::Dir d) {
    return d == Tile::UP || d == Tile::RIGHT || d == Tile::DOWN || d == Tile::LEFT;
}

}  // namespace

void Map::FillWalkDist(std::span<Tile* const> list, Tile::Prop ignore, std::span<const Pos> trail) {
    // Seeds: the cells of the targets that stand on a floor, last target first. A hiding actor
    // is no seed.
    seeds_.clear();
    for (size_t i = list.size(); i-- > 0;) {
        const Tile* t = list[i];
        if (!t || !t->active || !TileAt(t->pos)) continue;
        if (seams.stealthed && seams.stealthed(*t) != 0) continue;
        seeds_.push_back(t->pos);
    }

    const Oblong* window = awakeRect.get();
    if (awakeRect) {
        if (Controller* gc = Tile::gc; gc && gc->player)
            awakeRect->MoveTo(gc->player->pos, -AWAKE_RADIUS);
    }

    if (tiles.AllDense()) {
        FloodDense(ignore, window);
    } else {
        FloodSparse(ignore, window);
    }

    // The trail, oldest first: the cells behind the player, the most recent the cheapest. The
    // newest cell, the player's own, stays as it is.
    if (trail.size() >= 2) {
        for (size_t i = 0; i + 1 < trail.size(); ++i)
            if (int32_t* v = walkDist.Get(trail[i])) *v -= int32_t(i + 1);
    }
}

// Whether a cell may be entered is fixed for the length of one flood, so it is worked out for
// every cell first, walking the floor layer in memory order, and the rings then run over a byte
// per cell. Reading each floor tile's flags in the order the flood reaches it costs a cache miss
// a cell; in reading order the tiles, made row by row, stream in. The byte grid has a closed
// border, so a neighbour needs no bounds test.
void Map::FloodDense(Tile::Prop ignore, const Oblong* window) {
    const Oblong b = tiles.DenseBounds();
    const int32_t w = b.width, h = b.height;
    walkDist.Reset(b);
    if (w <= 0 || h <= 0) return;
    const int32_t pw = w + 2;
    open_.assign(size_t(pw) * size_t(h + 2), 0);
    auto openIndex = [&](Pos p) { return (p.y - b.y + 1) * pw + (p.x - b.x + 1); };

    // Open: inside the window, a floor tile with none of the closing flags, and nobody on it
    // but an occupant with a flag of ignore.
    int32_t x0 = 0, y0 = 0, x1 = w, y1 = h;
    if (window) {
        x0 = int32_t(std::clamp<int64_t>(int64_t(window->x) - b.x, 0, w));
        y0 = int32_t(std::clamp<int64_t>(int64_t(window->y) - b.y, 0, h));
        x1 = int32_t(std::clamp<int64_t>(int64_t(window->x) + window->width - b.x, 0, w));
        y1 = int32_t(std::clamp<int64_t>(int64_t(window->y) + window->height - b.y, 0, h));
    }
    for (int32_t y = y0; y < y1; ++y) {
        uint8_t* row = open_.data() + size_t(y + 1) * size_t(pw) + 1;
        const size_t first = size_t(y) * size_t(w);
        for (int32_t x = x0; x < x1; ++x) {
            Tile* const* floor = tiles.DenseAt(first + size_t(x));
            row[x] = floor && *floor && !(*floor)->HasProp(kClosedFloor);
        }
    }
    for (const auto& [p, t] : occupied)
        if (t && !t->HasProp(ignore) && b.Contains(p)) open_[size_t(openIndex(p))] = 0;

    cellQueue_.clear();
    for (const Pos& p : seeds_) {
        const FloodCell c{openIndex(p), (p.y - b.y) * w + (p.x - b.x)};
        cellQueue_.push_back(c);
        if (!window || window->Contains(p)) {
            walkDist.PutDense(size_t(c.field), 0);
            open_[size_t(c.open)] = 0;
        }
    }

    int32_t dist = 0;
    size_t head = 0;
    uint8_t* open = open_.data();
    while (head < cellQueue_.size()) {
        dist += AI_TRAIL_MAX;
        const size_t ringEnd = cellQueue_.size();
        for (; head < ringEnd; ++head) {
            const FloodCell c = cellQueue_[head];
            // UP, RIGHT, DOWN, LEFT: the order of every four-way loop.
            const FloodCell around[4] = {{c.open - pw, c.field - w},
                                         {c.open + 1, c.field + 1},
                                         {c.open + pw, c.field + w},
                                         {c.open - 1, c.field - 1}};
            for (const FloodCell& n : around) {
                if (!open[n.open]) continue;
                open[n.open] = 0;
                walkDist.PutDense(size_t(n.field), dist);
                cellQueue_.push_back(n);
            }
        }
    }
}

void Map::FloodSparse(Tile::Prop ignore, const Oblong* window) {
    // The field lives where the floor is; cells the flood turns away are remembered in closed_
    // so each cell's tiles are looked at once per flood.
    const Oblong bounds = tiles.DenseBounds();
    walkDist.Reset(bounds);
    closed_.Reset(bounds);
    queue_.clear();
    for (const Pos& p : seeds_) {
        queue_.push_back(p);
        if (!window || window->Contains(p)) walkDist[p] = 0;
    }

    int32_t dist = 0;
    size_t head = 0;
    while (head < queue_.size()) {
        dist += AI_TRAIL_MAX;
        const size_t ringEnd = queue_.size();
        for (; head < ringEnd; ++head) {
            const Pos from = queue_[head];
            for (Tile::Dir d : Tile::DIRS) {
                const Pos n = from.Dir(d);
                if (walkDist.Get(n) || closed_.Get(n)) continue;
                bool open = !window || window->Contains(n);
                if (open) {
                    const Tile* floor = TileAt(n);
                    open = floor && !floor->HasProp(kClosedFloor);
                }
                if (open) {
                    Tile* const* o = occupied.Get(n);
                    open = !o || !*o || (*o)->HasProp(ignore);
                }
                if (!open) {
                    // Off the floor's array there is nothing to look at again.
                    closed_.PutIfInside(n, 1);
                    continue;
                }
                walkDist[n] = dist;
                queue_.push_back(n);
            }
        }
    }
}

int32_t Map::FloodTiles(std::span<Tile* const> list, const FloodQualify& qualified, const Layer* table) {
    const Layer& over = table ? *table : tiles;
    std::vector<Tile*> queue;
    CellMap<uint8_t> visited;
    visited.Reset(over.DenseBounds());
    for (Tile* seed : list) {
        if (!seed) continue;
        Tile* const* t = over.Get(seed->pos);
        if (!t || !*t) continue;
        queue.push_back(*t);
        visited[seed->pos] = 1;
        if (qualified) qualified(*t, 0);
    }

    int32_t dist = 0;
    size_t head = 0;
    while (head < queue.size()) {
        ++dist;
        const size_t ringEnd = queue.size();
        for (; head < ringEnd; ++head) {
            const Pos from = queue[head]->pos;
            for (Tile::Dir d : Tile::DIRS) {
                const Pos n = from.Dir(d);
                Tile* const* t = over.Get(n);
                if (!t || !*t || visited.Get(n)) continue;
                if (!qualified || !qualified(*t, dist)) continue;
                queue.push_back(*t);
                visited[n] = 1;
            }
        }
    }
    return dist;
}

void Map::AddStepTrigger(Pos p, StepTrigger call) {
    stepTriggers[p].push_back(call);
}

void Map::RemoveStepTrigger(Pos p, StepTrigger call) {
    std::vector<StepTrigger>* list = stepTriggers.Get(p);
    if (!list) return;
    if (call && list->size() != 1) {
        auto it = std::find(list->begin(), list->end(), call);
        if (it != list->end()) list->erase(it);
        return;
    }
    // With a single entry, whatever was passed, the cell's list goes.
    stepTriggers.erase(p);
}

void Map::FireStepTriggers(Pos p, Tile* t, bool entering) {
    const std::vector<StepTrigger>* list = stepTriggers.Get(p);
    if (!list || list->empty()) return;
    const std::vector<StepTrigger> calls = *list;
    for (const StepTrigger& call : calls) call(t, entering);
}

void Map::CreateAreaSwitchList() {
    areaSwitchList.clear();
    CellMap<int32_t> index;

    // First cells are taken in reading order, row by row.
    std::vector<Pos> order;
    order.reserve(areaSwitches.size());
    for (const auto& [p, n] : areaSwitches) order.push_back(p);
    std::sort(order.begin(), order.end(), [](Pos a, Pos b) { return a.y != b.y ? a.y < b.y : a.x < b.x; });

    std::vector<Pos> queue;
    for (const Pos& first : order) {
        const int32_t* number = areaSwitches.Get(first);
        if (!number) continue;  // taken by an earlier region's flood
        const int32_t a = *number;
        const int32_t b = int32_t(areaSwitchList.size());
        Switch* sw = Make<Switch>("AreaSwitch", first.x, first.y);
        auto take = [&](Pos p) {
            index[p] = b;
            areaSwitches.erase(p);
            sw->AddTrigger(p);
            queue.push_back(p);
        };
        queue.clear();
        take(first);

        // A region larger than the safety count is cut short; its remaining cells start a
        // region of their own.
        int32_t safety = 1;
        size_t head = 0;
        bool stop = false;
        while (head < queue.size() && !stop) {
            const size_t ringEnd = queue.size();
            for (; head < ringEnd; ++head) {
                if (safety > 1000) {
                    stop = true;
                    break;
                }
                ++safety;
                const Pos from = queue[head];
                for (Tile::Dir d : Tile::DIRS) {
                    const Pos n = from.Dir(d);
                    const int32_t* m = areaSwitches.Get(n);
                    if (m && *m == a) take(n);
                }
            }
            if (stop) break;
            if (safety > 1000) break;
            ++safety;
        }
        areaSwitchList.push_back(sw);
    }
    areaSwitches = std::move(index);
}

Pos Map::TravelTo(Pos p, Tile::Dir dir, Tile::Prop walkable) const {
    if (!IsCardinal(dir)) return p;
    Pos at = p;
    for (;;) {
        const Pos n = at.Dir(dir);
        const Tile* floor = TileAt(n);
        if (!floor || !floor->HasProp(walkable)) break;
        if (Tile* const* o = occupied.Get(n); o && *o) break;
        if (Tile* const* r = reserved.Get(n); r && *r) break;
        at = n;
    }
    return at;
}

}  // namespace tc
