/*
 * Generates the rooms of a run and takes old ones off the board again. Create picks a size and
 * constructs a Room, whose constructor does the whole job in a fixed order: remove what has to go,
 * lay tiles, choose exits, fill a plan with walls, pits, paths and items, then turn the plan into
 * entities and start the rise. IncrementRoom shifts the shared weights and ratios that the next
 * build reads. Room ids are single bits that tiles combine, so two rooms can share a wall and
 * removal can tell whose tile it is. A run has to begin with a Create call in direction NONE,
 * because that call fills the weights.
 */
#include "dungeon/room.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <unordered_set>

#include "board/controller.h"
#include "core/rng.h"
#include "dungeon/closet.h"
#include "furniture/chest.h"
#include "furniture/gate.h"
#include "gfx/gfx.h"
#include "platform/log.h"

namespace tc {

// The row is the depth group, min(roomCount / 3, 5), and the column is the number put at the end
// of the floor tile's name. Column 0 weighs 0, so the names start at 1.
const std::array<std::vector<float>, 6> Room::FLOOR_WEIGHTS{{
    {0, 20, 17, 1, 2, 2, 2, 1},
    {0, 20, 17, 1, 2, 2, 2, 1},
    {0, 20, 17, 1, 2, 2, 2, 1},
    {0, 20, 17, 1, 2, 2, 2, 1},
    {0, 20, 17, 1, 1, 2, 2, 2},
    {0, 20, 17, 1, 1, 2, 2, 2},
}};

// Read like the floor table. A row's length sets the highest wall number of its group: ten entries
// reach 9, the eight of the last row reach 7.
const std::array<std::vector<float>, 6> Room::WALL_WEIGHTS{{
    {0, 1, 1, 1, 1, 2, 2, 2, 2},
    {0, 1, 1, 1, 1, 2, 2, 2, 2},
    {0, 1, 1, 1, 1, 2, 2, 2, 2, 2},
    {0, 1, 1, 1, 1, 2, 2, 2, 2},
    {0, 1, 1, 1, 1, 2, 2, 2, 2, 2},
    {0, 1, 1, 1, 1, 2, 2, 2},
}};

namespace {

// ceil(ratio * count), the product taken in single precision.
int32_t CeilTimes(float ratio, size_t count) {
    // Storing the product as a float matters: 0.1f * 30 rounds to exactly 3 and gives 3, while the
    // same product in double is slightly above 3 and would give 4.
    const float product = ratio * static_cast<float>(count);
    return static_cast<int32_t>(std::ceil(product));
}

// An index drawn with GetInt(size), kept inside the list for the one top state.
size_t DrawIndex(size_t size) {
    // size must be at least 1; for an empty list size - 1 wraps around and the result would index
    // nothing. Callers whose lists shrink test for empty first.
    const int32_t i = Rng::GetInt(static_cast<int32_t>(size));
    return std::min(static_cast<size_t>(std::max(i, 0)), size - 1);
}

template <size_t N>
bool In(const std::array<std::string_view, N>& list, std::string_view name) {
    return std::find(list.begin(), list.end(), name) != list.end();
}

bool IsFriendLoot(std::string_view name) {
    return name == "Villager" || name == "Runner";
}

// A tile of a removed room is never played again: the map frees its animations, so a long run
// does not keep every room's.
void ReleaseAnims(Map& map, Tile& t) {
    // The pointers are dropped along with the release, because the dead tile itself stays in
    // memory until FreeRemoved and must not keep one to a freed animation.
    map.ReleaseAnim(t.anim);
    t.anim = nullptr;
    for (Anim* a : t.extraAnims) map.ReleaseAnim(a);
    t.extraAnims.clear();
}

}  // namespace

float& Room::WeaponDrop() {
    return Chest::weaponDrop;
}

// Leaves the weights empty, unlike the start of a run in Create, which refills them. rooms holds
// plain pointers to what roomStore owns, so the two are emptied together.
void Room::ResetClassState() {
    roomCount = 0;
    idsUsed = 0;
    bling = false;
    shoppingTime = false;
    threatWeights.clear();
    utilWeights.clear();
    lootWeights.clear();
    wallRatio = WALL_RATIO_INIT;
    threatRatio = THREAT_RATIO_INIT;
    threatTotal = THREAT_TOTAL_INIT;
    utilRatio = UTIL_RATIO_INIT;
    rooms.clear();
    fadeIns.clear();
    fadeOuts.clear();
    roomStore.clear();
    removedTiles.clear();
    WeaponDrop() = 0;
}

// --- the run ---

Room* Room::Create(Pos player, Pos entrance, Map::Layer& tiles, Dir dir, Room* current) {
    int32_t w = INIT_WIDTH;
    int32_t h = INIT_HEIGHT;
    if (current) {
        w = current->width;
        h = current->height;
        // One side changes per room: it grows by 2 while that stays under the maximum, else
        // shrinks by 1. With a maximum of 15, 12 becomes 14, but 13 becomes 12.
        if (Rng::CoinFlip()) {
            w = w + 2 < MAX_WIDTH ? w + 2 : w - 1;
        } else {
            h = h + 2 < MAX_HEIGHT ? h + 2 : h - 1;
        }
    }
    // The reset comes before the constructor, which reads rooms, idsUsed and the weights. current
    // is cleared because emptying roomStore has just destroyed the room it may have pointed to.
    if (dir == NONE) {
        roomCount = 0;
        idsUsed = 0;
        WeaponDrop() = WEAPON_DROP_INIT;
        rooms.clear();
        fadeIns.clear();
        fadeOuts.clear();
        roomStore.clear();
        removedTiles.clear();
        current = nullptr;
        threatWeights.assign(THREAT_WEIGHT_INIT.begin(), THREAT_WEIGHT_INIT.end());
        utilWeights.assign(UTIL_WEIGHT_INIT.begin(), UTIL_WEIGHT_INIT.end());
        lootWeights.assign(LOOT_WEIGHT_INIT.begin(), LOOT_WEIGHT_INIT.end());
        wallRatio = WALL_RATIO_INIT;
        threatRatio = THREAT_RATIO_INIT;
        threatTotal = THREAT_TOTAL_INIT;
        utilRatio = UTIL_RATIO_INIT;
    }
    auto room = std::make_unique<Room>(player, entrance, w, h, tiles, dir, current);
    Room* made = room.get();
    roomStore.push_back(std::move(room));
    // Listed after its constructor is done: during the build rooms still holds the older rooms
    // alone, which is why a size of 1 there means the second room of the run.
    rooms.push_back(made);
    return made;
}

void Room::IncrementRoom() {
    ++roomCount;
    if (seams.roomScored) seams.roomScored();
    // A weight below 0 acts as a wait, since PositiveArrayCopy reads it as 0. One that starts at
    // -3 reaches 0 after three rooms and 1, so drawable, after the fourth.
    for (float& v : threatWeights) v += 1;
    // Index 0 keeps its weight, so the share of LOOT[0] shrinks as the others grow.
    for (size_t i = 1; i < lootWeights.size(); ++i) lootWeights[i] += 1;
    for (float& v : utilWeights) v += 1;
    wallRatio = std::min(wallRatio + WALL_RATIO_INC, WALL_RATIO_MAX);
    threatRatio = std::min(threatRatio + THREAT_RATIO_INC, THREAT_RATIO_MAX);
    utilRatio = std::min(utilRatio + UTIL_RATIO_INC, UTIL_RATIO_MAX);
    // This one falls while the ratios rise: PlantThreats keeps a smaller share of the threat kinds
    // as the run goes on.
    threatTotal = std::max(threatTotal - THREAT_TOTAL_DEC, THREAT_TOTAL_MIN);
    bling = true;
    if (roomCount > 0 && roomCount % SHOP_INTERVAL == 0) shoppingTime = true;
    float& drop = WeaponDrop();
    // The test comes before the step, so the value can end above the maximum by less than one
    // step.
    if (drop < WEAPON_DROP_MAX) drop += WEAPON_DROP_INC;
    if (seams.roomAchievement && (roomCount == 3 || roomCount == 6 || roomCount == 9 || roomCount == 12))
        seams.roomAchievement(roomCount);
}

// --- building a room ---

Room::Room(Pos player, Pos entrance, int32_t w, int32_t h, Map::Layer& tiles, Dir dir, Room* current)
    : width(w), height(h) {
    const bool first = dir == NONE;
    // The previous rise is ended first, since its effects hold the sprites of tiles that may be
    // removed below.
    FinishFades();

    // Identity: the free bit of the three, and the bits of rooms that go.
    int32_t remove = 0;
    if (first) {
        id = 1;
        idsUsed |= 1;
        x = -(width / 2);
        y = -(height / 2);
    } else if (rooms.size() == 1) {
        id = 2;
        idsUsed |= 2;
    } else {
        // With a mask of 7 and bits 1 and 2 in use (3), the new id is 4. If the player stands on a
        // tile of room 2, used is 6 and remove is 1, so room 1 goes and its bit is free for the
        // next build.
        id = ~idsUsed & RANGE_MASK;
        int32_t playerBits = 0;
        auto it = tiles.find(player);
        if (it != tiles.end() && it->second) {
            playerBits = it->second->roomId;
        } else {
            platform::Log::Line("player floor tile not found:" + player.ToString());
        }
        const int32_t used = id | playerBits;
        remove = ~used & RANGE_MASK;
        idsUsed = used;
    }

    // Placement against the entrance: the gate cell lies on the new border, never on a corner.
    switch (dir) {
        // For width 11 and entrance.x 20 the draw of 0 to 8 puts x at 11 to 19, so the entrance
        // lies 9 down to 1 cells from the left edge; the corners would be 0 and 10.
        case UP:
            x = entrance.x - width + Rng::GetInt(width - 2) + 2;
            y = entrance.y - height + 1;
            break;
        case RIGHT:
            x = entrance.x;
            y = entrance.y - height + Rng::GetInt(height - 2) + 2;
            break;
        case DOWN:
            x = entrance.x - width + Rng::GetInt(width - 2) + 2;
            y = entrance.y;
            break;
        case LEFT:
            x = entrance.x - width + 1;
            y = entrance.y - height + Rng::GetInt(height - 2) + 2;
            break;
        default: break;
    }

    // Goes before LayTiles, so the new border cannot adopt a tile that is about to be killed.
    if (rooms.size() > 1) RemoveOldest(remove, current);

    // Counts 0 to 2 give group 0, 3 to 5 group 1, and from 15 on it stays at 5.
    const int32_t group = std::min(roomCount / 3, 5);
    Map::Layer newTiles;
    LayTiles(tiles, group, newTiles);
    // With no new tiles Rise starts no flood and uses no delay, so the first room is there at
    // once.
    if (first) newTiles.clear();
    LayExits(tiles, group, dir, entrance);

    const int32_t m = shoppingTime ? 3 : 2;
    plan = InitStringMap();

    // Inner walls.
    {
        std::vector<Pos> cells;
        cells.reserve(plan.size());
        for (const auto& [p, e] : plan.Cells()) cells.push_back(p);
        // An 11 x 9 room has 63 inner cells, so a ratio of 0.1 gives 6.3 and thus 7 walls. A drawn
        // cell leaves the list and is not hit twice, but the pits and paths that follow may
        // overwrite some walls.
        const int32_t n = CeilTimes(wallRatio, cells.size());
        const std::string prefix = "Wall" + std::string(GROUP_NAMES[size_t(group)]) + "Proc";
        for (int32_t k = 0; k < n && !cells.empty(); ++k) {
            const size_t i = DrawIndex(cells.size());
            const Pos c = cells[i];
            cells.erase(cells.begin() + static_cast<std::ptrdiff_t>(i));
            const int32_t wn = Rng::GetWeighted(WALL_WEIGHTS[size_t(group)]);
            plan.Set(c, prefix + std::to_string(wn));
        }
    }

    // Pits: 0 to 2 blocks of 2 to 4 by 2 to 3 cells.
    {
        const int32_t c = Rng::GetInt(3);
        for (int32_t k = 0; k < c; ++k) {
            // a and b are one less than the block's size, as the loops include both ends. With
            // width 11 and a = 3, px is at most x + 5 and the block ends at x + 8, which leaves
            // the last inner column x + 9 free of pits.
            const int32_t a = Rng::GetInt1(3);
            const int32_t b = Rng::GetInt1(2);
            const int32_t px = x + Rng::GetInt1(width - 3 - a);
            const int32_t py = y + Rng::GetInt1(height - 3 - b);
            for (int32_t yy = py; yy <= py + b; ++yy)
                for (int32_t xx = px; xx <= px + a; ++xx) plan.Set(Pos(xx, yy), std::nullopt);
        }
    }

    if (first) {
        junction = Pos(0, 0);
    } else {
        // A margin of at least 2 keeps the 3 x 3 square around the junction inside the border: at
        // x + 2 its left column is x + 1.
        const int32_t jx = x + m + Rng::GetInt(width - 2 * m);
        const int32_t jy = y + m + Rng::GetInt(height - 2 * m);
        junction = Pos(jx, jy);
    }
    // Comes after walls and pits because a path overwrites both; that is what joins the entrance,
    // the junction and the exits.
    CutPaths(entrance, m);

    // The junction square and two cells beside it.
    {
        const int32_t hw = first ? 2 : 1;
        for (int32_t yy = junction.y - hw; yy <= junction.y + hw; ++yy)
            for (int32_t xx = junction.x - hw; xx <= junction.x + hw; ++xx) plan.Set(Pos(xx, yy), std::string(RESERVED));
        // Two successive directions of DIRS, wrapping at the end. In the first room these cells
        // already lie in its 5 x 5 square. One that falls on the border does no harm, as
        // MakeEntities skips reserved cells.
        const size_t a = DrawIndex(DIRS.size());
        plan.Set(junction.Dir(DIRS[a], 2), std::string(RESERVED));
        plan.Set(junction.Dir(DIRS[(a + 1) % DIRS.size()], 2), std::string(RESERVED));
    }

    // Loot, threats and utilities draw from the same two lists in this order and take out the
    // cells they use, so when space is short the loot still gets its place.
    std::vector<Pos> walls;
    std::vector<Pos> free = GetFree(junction, plan, walls);
    PlantLoot(free, walls);
    std::vector<float> threatsLeft = PlantThreats(free, walls);
    PlantUtilities(free, walls);
    MakeEntities(tiles, newTiles, threatsLeft, first);
    Rise(tiles, newTiles, entrance, dir);
}

Room::~Room() = default;

// Does nothing while both lists are empty. Otherwise the fades are switched off and the inactive
// effects are swept out of the controller's list, including those that ended for another reason.
void Room::FinishFades() {
    Controller* gc = Tile::gc;
    if (!fadeIns.empty() || !fadeOuts.empty()) {
        for (auto& g : fadeIns)
            if (g) g->active = false;
        for (auto& g : fadeOuts)
            if (g) g->active = false;
        fadeIns.clear();
        fadeOuts.clear();
        if (!gc) return;
        auto& gfxs = gc->gfxs;
        // Backwards and with the bound checked again, because Kill may itself change the list. The
        // copied pointer keeps the effect alive until it is out of it.
        for (size_t i = gfxs.size(); i-- > 0;) {
            if (i >= gfxs.size()) continue;
            std::shared_ptr<Gfx> g = gfxs[i];
            if (g && g->active) continue;
            if (g) g->Kill(true);
            // Still where it was, unless its kill changed the list.
            if (i < gfxs.size() && gfxs[i] == g) {
                gfxs.erase(gfxs.begin() + static_cast<std::ptrdiff_t>(i));
                continue;
            }
            auto it = std::find(gfxs.begin(), gfxs.end(), g);
            if (it != gfxs.end()) gfxs.erase(it);
        }
    }
}

// The floor-layer tiles of the given rooms and their closets, in the layer's reading order, each
// once. The floor layer holds exactly the live rooms' tiles, so this walks the part of it that
// matters without visiting every cell the wandering board has ever covered.
std::vector<Tile*> Room::LayerTilesOf(const std::vector<Room*>& list) {
    std::vector<Tile*> out;
    std::unordered_set<const Tile*> seen;
    Map* map = Tile::map;
    // A room's own map can lag behind the layer, so a tile counts only while the layer still holds
    // it at that cell. seen drops the second mention of a shared wall, and the sort below makes
    // the result independent of hash order.
    auto add = [&](const std::unordered_map<Pos, Tile*>& tiles) {
        for (const auto& [p, t] : tiles)
            if (t && map && map->tiles.GetOr(p, nullptr) == t && seen.insert(t).second) out.push_back(t);
    };
    for (const Room* room : list) {
        add(room->roomTiles);
        if (room->closet) add(room->closet->roomTiles);
    }
    std::sort(out.begin(), out.end(), [](const Tile* a, const Tile* b) {
        return a->pos.y != b->pos.y ? a->pos.y < b->pos.y : a->pos.x < b->pos.x;
    });
    return out;
}

void Room::FreeRemoved(Map& map) {
    // Every gate a room makes is on its list, so a removed room whose gates all go is named by
    // no tile any more.
    const Tile::TileSet going(std::vector<const Tile*>(removedTiles.begin(), removedTiles.end()));
    auto goes = [&](const Tile* t) { return going.count(t) > 0; };
    // Lists that outlive the tiles are cleared of them before the free, or they would keep
    // dangling pointers. The set compares addresses and never looks into a tile.
    for (const auto& room : roomStore) {
        std::erase_if(room->gates, goes);
        if (room->closet) std::erase_if(room->closet->entities, goes);
    }
    map.FreeTiles(removedTiles);
    removedTiles.clear();
    // A room that has left rooms is still kept while one of its gates lives, since the gate was
    // created with a pointer to it.
    std::erase_if(roomStore, [&](const std::unique_ptr<Room>& room) {
        return room->gates.empty() && std::find(rooms.begin(), rooms.end(), room.get()) == rooms.end();
    });
}

// Takes the tiles that belong to the bits in r alone off the board, with what stands on them, and
// cuts rooms down to current. The dead tiles are just collected in removedTiles; the next call
// frees them through FreeRemoved, so they stay in memory for one more room.
void Room::RemoveOldest(int32_t r, Room* current) {
    if (Tile::map) FreeRemoved(*Tile::map);
    std::vector<Room*> leaving;
    for (Room* old : rooms)
        if (old != current) leaving.push_back(old);
    // A copy: killing a floor tile takes it out of the layer.
    const std::vector<Tile*> layer = LayerTilesOf(leaving);
    // Has to follow LayerTilesOf, which reads these maps.
    for (Room* old : leaving) {
        old->roomTiles.clear();
        if (old->closet) old->closet->roomTiles.clear();
    }
    rooms.clear();
    if (current) rooms.push_back(current);
    Map* map = Tile::map;
    if (!map || r == 0) return;

    std::unordered_set<Pos> cells;
    for (Tile* t : layer) {
        // With r = 1 a tile marked 1 dies, while a wall marked 3 is shared with room 2, loses the
        // 1 and stays as 2.
        if ((t->roomId & r) == 0) continue;
        if (t->roomId == r) {
            cells.insert(t->pos);
            t->fadeKill = true;
            t->Kill(true);
            ReleaseAnims(*map, *t);
            if (map->tiles.GetOr(t->pos, nullptr) == t) map->tiles.erase(t->pos);
        } else {
            t->roomId &= ~r;
        }
    }
    if (cells.empty()) return;
    // A copy, so kills that change the map's own list cannot upset the walk.
    const std::vector<Tile*> all = map->allTiles;
    Map::Layer& entities = map->layers["entity"];
    for (size_t i = all.size(); i-- > 0;) {
        Tile* t = all[i];
        if (!t || t->Killed() || !cells.count(t->pos) || t->HasProp(Tile::Prop::SURVIVE_ROOM)) continue;
        // Emptied before the kill, so the kill finds nothing held in the tile.
        t->spawned.clear();
        t->fadeKill = true;
        Anim* arrow = nullptr;
        if (auto* g = dynamic_cast<Gate*>(t)) arrow = g->arrow;
        t->Kill(true);
        map->ReleaseAnim(arrow);
        ReleaseAnims(*map, *t);
    }
    // Clears entries that are null or dead; an entity with SURVIVE_ROOM keeps its place in the
    // layer.
    for (const Pos& p : cells) {
        auto it = entities.find(p);
        if (it != entities.end() && (!it->second || it->second->Killed())) entities.erase(p);
    }
    // Everything dead on the removed cells or within a removed room's walls (the floors its pits
    // and entities replaced), whether this removal, the build or play killed it.
    std::vector<Oblong> areas;
    for (const Room* old : leaving) {
        if ((old->id & r) == 0) continue;
        areas.push_back(old->Rect());
        if (old->closet) areas.emplace_back(old->closet->x, old->closet->y, old->closet->width, old->closet->height);
    }
    map->ForEachTile([&](Tile& t) {
        if (!t.Killed()) return;
        if (cells.count(t.pos) || std::any_of(areas.begin(), areas.end(), [&](const Oblong& a) { return a.Contains(t.pos); }))
            removedTiles.push_back(&t);
    });
}

void Room::LayTiles(Map::Layer& tiles, int32_t group, Map::Layer& newTiles) {
    const std::string floorPrefix = "Floor" + std::string(GROUP_NAMES[size_t(group)]) + "Proc";
    Map* map = Tile::map;
    for (int32_t yy = y; yy < y + height; ++yy) {
        for (int32_t xx = x; xx < x + width; ++xx) {
            const Pos p(xx, yy);
            const bool top = yy == y, bottom = yy == y + height - 1;
            const bool left = xx == x, right = xx == x + width - 1;
            Tile* t = nullptr;
            bool made = false;
            if (top || bottom || left || right) {
                // Where the new border runs over an older room's wall, the tile there is reused
                // and becomes shared. It is not put in newTiles, so it does not rise a second
                // time.
                auto it = tiles.find(p);
                if (it != tiles.end()) t = it->second;
                if (!t) {
                    const char* digit = (top || bottom) && (left || right) ? "1" : (left || right) ? "4" : "3";
                    t = Tile::CreateTile ? Tile::CreateTile(std::string("WallBorder") + digit, xx, yy, "tile") : nullptr;
                    made = true;
                }
            } else {
                const int32_t n = Rng::GetWeighted(FLOOR_WEIGHTS[size_t(group)]);
                t = Tile::CreateTile ? Tile::CreateTile(floorPrefix + std::to_string(n), xx, yy, "tile") : nullptr;
                made = true;
            }
            if (!t) continue;
            tiles[p] = t;
            roomTiles[p] = t;
            // A wall of room 2 reused by room 4 becomes 6 and outlives whichever of the two goes
            // first.
            t->roomId |= id;
            if (made) newTiles[p] = t;
        }
    }
    (void)map;
}

void Room::LayExits(Map::Layer& tiles, int32_t group, Dir dir, Pos entrance) {
    std::vector<Dir> dirs(GATE_DIRS.begin(), GATE_DIRS.end());
    if (shoppingTime) dirs.push_back(UP);
    const int32_t m = shoppingTime ? 3 : 2;
    int32_t best = 0;
    int32_t shopDist = std::numeric_limits<int32_t>::max();
    Dir shopDir = NONE;
    exits.clear();
    farthest = -1;
    shopExit = -1;
    for (int32_t k = 0; k < m && !dirs.empty();) {
        const size_t i = DrawIndex(dirs.size());
        const Dir d = dirs[i];
        // The side the player comes in by gets no exit: for dir UP the entrance is on the bottom,
        // so DOWN is struck out without counting towards m.
        if (d == FLIP_DIR[dir]) {
            dirs.erase(dirs.begin() + static_cast<std::ptrdiff_t>(i));
            continue;
        }
        Pos e;
        switch (d) {
            // The margin m keeps exits off the corners: for width 11 and m = 2 the draw is 0 to 6,
            // giving x + 2 to x + 8.
            case UP: e = Pos(x + m + Rng::GetInt(width - 2 * m), y); break;
            case DOWN: e = Pos(x + m + Rng::GetInt(width - 2 * m), y + height - 1); break;
            case RIGHT: e = Pos(x + width - 1, y + m + Rng::GetInt(height - 2 * m)); break;
            default: e = Pos(x, y + m + Rng::GetInt(height - 2 * m)); break;
        }
        const int32_t dist = e.DistTo(entrance);
        const int32_t index = static_cast<int32_t>(exits.size());
        // Distances are measured from the entrance. The farthest exit gets the advanced gate and
        // the nearest becomes the shop; on a tie the one drawn first wins, as both tests are
        // strict.
        if (dist > best) {
            best = dist;
            farthest = index;
        }
        if (shoppingTime && dist < shopDist) {
            shopDist = dist;
            shopExit = index;
            shopDir = d;
        }
        exits.push_back(e);
        dirs.erase(dirs.begin() + static_cast<std::ptrdiff_t>(i));
        ++k;
    }
    // Every exit equally far: the first is both the farthest and the shop, and the run could not
    // go on; the farthest of the others advances instead.
    if (shopExit >= 0 && farthest == shopExit) {
        int32_t other = -1;
        int32_t otherDist = -1;
        for (size_t i = 0; i < exits.size(); ++i) {
            if (int32_t(i) == shopExit) continue;
            const int32_t dist = exits[i].DistTo(entrance);
            if (dist > otherDist) {
                otherDist = dist;
                other = int32_t(i);
            }
        }
        farthest = other;
    }

    for (size_t i = 0; i < exits.size(); ++i) {
        auto it = tiles.find(exits[i]);
        Tile* t = it != tiles.end() ? it->second : nullptr;
        if (!t) continue;
        if (shoppingTime && int32_t(i) == shopExit) {
            // This plans the shop but builds nothing yet; MakeEntities calls its Create after the
            // room's own entities.
            closet = std::make_unique<Closet>(Closet::Type::SHOP, exits[i], SHOP_WIDTH, SHOP_HEIGHT, tiles, shopDir,
                                              this, FLOOR_WEIGHTS[size_t(group)],
                                              std::string(GROUP_NAMES[size_t(group)]));
            // Cleared here and not earlier, so if the exit has no tile the shop stays due for the
            // next room.
            shoppingTime = false;
        } else {
            Gate* g = Gate::Create(t, this, Rect(), id, dir != NONE);
            if (g) {
                gates.push_back(g);
                if (int32_t(i) == farthest) g->SetAdvanced();
            }
        }
    }
}

// Reserves a way from the entrance to the junction and on to the exit, once per exit, the shop's
// included. PATH_STEPS bounds both walks, so neither can loop forever.
void Room::CutPaths(Pos entrance, int32_t /*m*/) {
    for (const Pos& exit : exits) {
        Pos walker = entrance;
        Dir cur = NONE;
        // The first heading points away from the side the entrance is on; from an entrance on no
        // side it stays NONE.
        if (entrance.y == y + height - 1) {
            cur = UP;
        } else if (entrance.x == x + width - 1) {
            cur = LEFT;
        } else if (entrance.y == y) {
            cur = DOWN;
        } else if (entrance.x == x) {
            cur = RIGHT;
        }
        // A random offset into DIRS, so ties in WalkTo fall differently from path to path.
        const int32_t s = Rng::GetInt(4);
        int32_t i = 0;
        for (; i < PATH_STEPS; ++i) {
            if (walker == junction) break;
            walker = WalkTo(walker, junction, s + i, cur);
            plan.Set(walker, std::string(RESERVED));
        }
        const int32_t t = s + i;
        for (int32_t k = 0; k < PATH_STEPS; ++k) {
            // Stops beside the exit, whose own cell lies in the border and already has its tile.
            if (walker.DistTo(exit) <= 1) break;
            walker = WalkTo(walker, exit, t + k, cur);
            plan.Set(walker, std::string(RESERVED));
        }
    }
}

void Room::PlantLoot(std::vector<Pos>& free, std::vector<Pos>& walls) {
    // Set by IncrementRoom and used up here, so a room built without a call to it in between gets
    // no loot.
    if (!bling) return;
    bling = false;
    std::vector<float> weights = PositiveArrayCopy(lootWeights);
    if (weights.empty()) return;
    const int32_t count = roomCount > 3 ? 2 : 1;
    auto plant = [&](std::string_view item) { PlantItem(In(WALL_ENTITY, item) ? walls : free, item, plan); };
    for (int32_t k = 0; k < count; ++k) {
        std::string_view item = LOOT[size_t(Rng::GetWeighted(weights))];
        plant(item);
        if (!IsFriendLoot(item)) continue;
        // A rescued friend always comes with another loot, never with a second friend.
        std::string_view extra = item;
        // The redraws are bounded; if they all give a friend, LOOT[0] is taken.
        for (int32_t tries = 0; IsFriendLoot(extra) && tries < ROLL_SPAWN_TRIES; ++tries)
            extra = LOOT[size_t(Rng::GetWeighted(weights))];
        if (IsFriendLoot(extra)) extra = LOOT[0];
        plant(extra);
    }
}

std::vector<float> Room::PlantThreats(std::vector<Pos>& free, std::vector<Pos>& walls) {
    const size_t freeCount = free.size();
    std::vector<float> weights = PositiveArrayCopy(threatWeights);
    std::vector<size_t> decaying;
    std::vector<size_t> steady;
    for (size_t i = 0; i < weights.size(); ++i) {
        // Kinds still waiting at 0 are left out, so they do not count towards the share kept
        // below.
        if (weights[i] <= 0) continue;
        (THREAT_WEIGHT_DECAY[i] > 0 ? decaying : steady).push_back(i);
    }
    const size_t p = decaying.size() + steady.size();
    // With 8 kinds and a threatTotal of 0.5, 4 are kept. A coin chooses the group to thin, and the
    // guards leave at least one decaying and two steady kinds where there were that many, even if
    // the limit is then missed.
    if (p >= 4) {
        const size_t limit = size_t(CeilTimes(threatTotal, p));
        while (decaying.size() + steady.size() > limit) {
            if (Rng::CoinFlip()) {
                if (decaying.size() > 1) {
                    Rng::Pluck(decaying);
                } else if (steady.size() >= 3) {
                    Rng::Pluck(steady);
                } else {
                    break;
                }
            } else {
                if (steady.size() > 2) {
                    Rng::Pluck(steady);
                } else if (decaying.size() > 1) {
                    Rng::Pluck(decaying);
                } else {
                    break;
                }
            }
        }
        for (size_t i = 0; i < weights.size(); ++i) {
            const bool kept = std::find(decaying.begin(), decaying.end(), i) != decaying.end() ||
                              std::find(steady.begin(), steady.end(), i) != steady.end();
            if (!kept) weights[i] = 0;
        }
    }
    // Counted by kind, so GetItem can stop one that reaches its THREAT_MAX.
    std::vector<int32_t> counts(threatWeights.size(), 0);
    const int32_t n = CeilTimes(threatRatio, freeCount);
    for (int32_t k = 0; k < n; ++k) {
        std::string_view name = GetItem(THREATS, weights, THREAT_WEIGHT_DECAY, counts, THREAT_MAX);
        PlantItem(In(WALL_ENTITY, name) ? walls : free, name, plan);
    }
    // Handed on to the spawners: a kind dropped above or used up in this room has weight 0 there
    // too.
    return weights;
}

void Room::PlantUtilities(std::vector<Pos>& free, std::vector<Pos>& walls) {
    const int32_t n = std::max(0, CeilTimes(utilRatio, free.size()));
    std::vector<float> weights = PositiveArrayCopy(utilWeights);
    for (int32_t k = 0; k < n; ++k) {
        std::string_view name = GetItem(UTILS, weights, UTIL_WEIGHT_DECAY);
        PlantItem(In(WALL_ENTITY, name) ? walls : free, name, plan);
    }
    if (roomCount > 4) {
        // Replaces some of the inner walls still in the list, meaning those that reachable floor
        // touches and no earlier item took.
        const int32_t breaks = CeilTimes(BREAK_WALL_RATIO, walls.size());
        for (int32_t k = 0; k < breaks; ++k) PlantItem(walls, "BreakWall", plan);
    }
}

void Room::MakeEntities(Map::Layer& tiles, Map::Layer& newTiles, std::vector<float>& threatWeightsLeft,
                        bool first) {
    Map* map = Tile::map;
    if (!map) return;
    std::vector<Tile*> made;
    for (const auto& [p, entry] : plan.Cells()) {
        auto it = tiles.find(p);
        Tile* floor = it != tiles.end() ? it->second : nullptr;
        if (!floor) continue;
        if (entry && *entry == RESERVED) continue;
        // A pit: the floor is taken out of the layer, the room and newTiles, so nothing looks for
        // it or makes it rise later.
        if (!entry) {
            floor->Kill(false);
            ReleaseAnims(*map, *floor);
            if (tiles.GetOr(p, nullptr) == floor) tiles.erase(p);
            roomTiles.erase(p);
            newTiles.erase(p);
            continue;
        }
        Tile* t = MakeEntity(*floor, p, *entry, threatWeightsLeft);
        if (!t) continue;
        if (!first) t->SetSpawn();
        made.push_back(t);
    }
    // A second pass, so RoomInit runs when the plan's entities are all in place.
    for (Tile* t : made)
        if (t->active) t->RoomInit(plan);
    if (closet) closet->Create();
}

void Room::Rise(Map::Layer& tiles, Map::Layer& newTiles, Pos entrance, Dir dir) {
    Map* map = Tile::map;
    if (!map) return;
    int32_t u = 0;
    if (!newTiles.empty()) {
        // The first cell beyond the entrance. The flood spreads from there, so tiles near the
        // player rise first, and its result plus 3 becomes the delay of the new tiles' shadows.
        const Pos start = entrance.Dir(dir);
        auto it = newTiles.find(start);
        if (it != newTiles.end() && it->second) {
            Tile* seed = it->second;
            u = map->FloodTiles(std::span<Tile* const>(&seed, 1), &Room::AddToSpawns, &newTiles) + 3;
        } else {
            platform::Log::Line("ERROR: new room inaccessible at " + start.ToString());
        }
    }
    // Every room, the first included, gets its wall shadows; the new room's fade in behind the rise.
    std::vector<Room*> live = rooms;
    // Added by hand, because Create lists the room after the constructor returns.
    live.push_back(this);
    (void)tiles;
    for (Tile* t : LayerTilesOf(live))
        if (t->HasProp(Tile::Prop::WALKABLE)) t->GetWallShadow(newTiles.count(t->pos) ? u : 0);
}

// --- the pieces ---

RoomPlan Room::InitStringMap() const {
    // The plan's code: empty text is a free inner cell, RESERVED one to keep clear, another text
    // the name of what to build, and no value a pit. Border cells have no entry at first.
    RoomPlan p;
    for (int32_t yy = y + 1; yy < y + height - 1; ++yy)
        for (int32_t xx = x + 1; xx < x + width - 1; ++xx) p.Set(Pos(xx, yy), std::string());
    return p;
}

std::vector<Pos> Room::GetFree(Pos start, const RoomPlan& p, std::vector<Pos>& walls) const {
    walls.clear();
    std::vector<Pos> free;
    // A breadth-first search over the plan. Pits and walls stop it, so a closed pocket is not
    // returned and nothing is planted where the player cannot get. Walls it touches are noted for
    // items that sit in walls, and reserved cells are crossed but not offered.
    std::unordered_set<Pos> visited{start};
    std::vector<Pos> queue{start};
    for (size_t q = 0; q < queue.size(); ++q) {
        const Pos c = queue[q];
        for (Dir d : DIRS) {
            const Pos n = c.Dir(d);
            const RoomPlan::Entry* e = p.Find(n);
            if (!e || !*e || visited.count(n)) continue;
            visited.insert(n);
            if ((*e)->find("Wall") == std::string::npos) {
                queue.push_back(n);
                if (**e != RESERVED) free.push_back(n);
            } else if (n.x > x && n.y > y && n.x < x + width && n.y < y + height) {
                walls.push_back(n);
            }
        }
    }
    return free;
}

Pos Room::WalkTo(Pos p, Pos dest, int32_t stepCount, Dir& currentDir) const {
    // One greedy step: the neighbour nearest to dest wins. stepCount must not be negative, as it
    // turns the order in which DIRS is tried; with no neighbour inside, p comes back unchanged.
    int32_t best = std::numeric_limits<int32_t>::max();
    Pos kept = p;
    Dir keptDir = currentDir;
    for (int32_t i = 0; i < 4; ++i) {
        const Dir d = DIRS[size_t((stepCount + i) % 4)];
        const Pos n = p.Dir(d);
        if (!Inside(n)) continue;
        const int32_t dist = n.DistTo(dest);
        // On a tie the current heading wins whatever its place in the order, which keeps paths
        // straight.
        if (dist < best || (dist == best && d == currentDir)) {
            best = dist;
            kept = n;
            keptDir = d;
        }
    }
    currentDir = keptDir;
    return kept;
}

void Room::PlantItem(std::vector<Pos>& spaces, std::string_view item, RoomPlan& p) {
    if (spaces.empty()) return;
    const size_t i = DrawIndex(spaces.size());
    const Pos c = spaces[i];
    // The cell is taken out of the list, so no two items land on it.
    spaces.erase(spaces.begin() + static_cast<std::ptrdiff_t>(i));
    p.Set(c, std::string(item));
}

std::string_view Room::GetItem(std::span<const std::string_view> names, std::span<float> weights,
                               std::span<const float> decay, std::span<int32_t> counts,
                               std::span<const int32_t> limits) {
    const int a = Rng::GetWeighted(weights);
    // A draw outside the table gives the last name and changes no weight or count.
    if (a < 0 || size_t(a) >= names.size()) return names.empty() ? std::string_view{} : names.back();
    const size_t i = size_t(a);
    // A weight of 5 with decay 2 goes 3, 1, 0 over three draws, so repeats get rarer and then
    // stop.
    if (!decay.empty()) weights[i] = std::max(0.f, weights[i] - decay[i]);
    if (!counts.empty()) {
        counts[i] += 1;
        // A limit of 0 means no cap; a limit of 2 rules the kind out after its second draw.
        if (!limits.empty() && limits[i] > 0 && counts[i] >= limits[i]) weights[i] = 0;
    }
    return names[i];
}

// Draws without decay or counts, so filling a spawner leaves the weights as they were. Slime is
// the answer when the tries bring up no legal kind.
std::string Room::RollSpawn(std::span<float> weights) {
    std::string_view name;
    for (int32_t k = 0; k < ROLL_SPAWN_TRIES; ++k) {
        if (In(SPAWNER_LEGAL, name)) return std::string(name);
        name = GetItem(THREATS, weights);
    }
    return "Slime";
}

std::vector<float> Room::PositiveArrayCopy(std::span<const float> source) {
    std::vector<float> out(source.begin(), source.end());
    for (float& v : out) v = std::max(v, 0.f);
    return out;
}

bool Room::AddToSpawns(Tile* t, int32_t dist) {
    Controller* gc = Tile::gc;
    if (!t || !gc || !t->spriteRender) return true;
    // The start is put off by 2 for each step from the entrance, so a tile 5 steps in gets 10. The
    // effect is also kept in fadeIns, which lets FinishFades end it early.
    auto rise = std::make_shared<RiseGfx>(t->spriteRender, t->depthSorter, 2 * dist, true);
    gc->gfxs.push_back(rise);
    fadeIns.push_back(rise);
    return true;
}

void Room::SpawnDelay(Tile& spawner, int32_t delay) {
    if (seams.spawnDelay) {
        seams.spawnDelay(spawner, delay);
    } else {
        platform::Log::Line("spawner delay not set (no spawner kind): " + spawner.ToString());
    }
}

Tile* Room::MakeEntity(Tile& floor, Pos p, const std::string& entry, std::span<float> threatWeights) {
    int32_t n = 0;
    const std::string kind = Tile::PrefixAndNumber(entry, n);
    // Inner walls are no entities: the floor tile itself becomes the wall, and null tells the
    // caller there is nothing to initialise. BreakWall has Wall in its name but stands on the
    // floor as an entity, hence the exception.
    if (kind.find("Wall") != std::string::npos && kind != "BreakWall") {
        floor.SetAsWall(entry);
        return nullptr;
    }
    Tile* t = Tile::CreateTile ? Tile::CreateTile(entry, p.x, p.y, "entity") : nullptr;
    if (!t) return nullptr;
    // Needs Tile::map to be set; both callers return early without it.
    Tile::map->layers["entity"][p] = t;
    if (kind == "Spawner" || kind == "BreakableTrap") {
        const std::string held = RollSpawn(threatWeights);
        t->SetSpawned(held);
        if (kind == "Spawner" && (held == "SkeletonPush" || held == "TurnerPush" || held == "TurnerTough"))
            SpawnDelay(*t, 6);
    }
    return t;
}

bool Room::Contains(Pos p) const {
    // The border counts as inside, the far edge is exclusive: x = 5 with width 3 covers 5, 6 and
    // 7.
    return x <= p.x && p.x < x + width && y <= p.y && p.y < y + height;
}

}  // namespace tc
