/*
 * Plans and builds a side room that hangs on one exit of a parent room. The constructor works out
 * where the closet lies and fills a plan with what stands in it; no tile is touched until Create
 * runs. Create then lays border and floor into the tile layer shared with the parent, turns the
 * plan into entities through Room::MakeEntity and lets them initialise. The tiles carry the
 * parent's room bit, so they leave the board with the parent unless another room shares them.
 */
#include "dungeon/closet.h"

#include <array>

#include "core/rng.h"
#include "dungeon/room.h"
#include "furniture/chest.h"
#include "furniture/purchasable.h"
#include "gfx/lib.h"
#include "platform/log.h"

namespace tc {

namespace {

const platform::Sprite* Nth(const Lib::Sprites& list, size_t i) {
    return i < list.size() ? list[i] : (Lib::inst ? Lib::inst->texTest : nullptr);
}

}  // namespace

Closet::Closet(Type type_, Pos entrance_, int32_t width_, int32_t height_, Map::Layer& tiles_, Dir dir_,
               Room* parent_, std::vector<float> procWeights_, std::string procGroup_)
    : type(type_),
      entrance(entrance_),
      dir(dir_),
      id(parent_ ? parent_->id : 0),
      width(width_),
      height(height_),
      parent(parent_),
      procWeights(std::move(procWeights_)),
      procGroup(std::move(procGroup_)),
      tiles(tiles_) {
    // Places the rectangle so that the entrance is the middle of the border side facing the
    // parent. For a 7 x 7 closet facing UP from entrance (10,4), x is 7 and y is -2: rows -2 to 4,
    // with the entrance on the bottom one.
    const int32_t hw = width / 2;
    const int32_t hh = height / 2;
    switch (dir) {
        case UP:
            x = entrance.x - hw;
            y = entrance.y - height + 1;
            break;
        case RIGHT:
            x = entrance.x;
            y = entrance.y - hh;
            break;
        case DOWN:
            x = entrance.x - hw;
            y = entrance.y;
            break;
        default:
            x = entrance.x - width + 1;
            y = entrance.y - hh;
            break;
    }
    for (int32_t yy = y + 1; yy < y + height - 1; ++yy)
        for (int32_t xx = x + 1; xx < x + width - 1; ++xx) plan.Set(Pos(xx, yy), std::string());
    if (type != Type::SHOP) return;
    // The offsets fit a 7 x 7 closet with the wares on row y + 3. Facing DOWN the entrance is on
    // the top row, so the keeper stands below the wares; facing UP it stands above them. Either
    // way the wares lie between door and keeper.
    if (dir == DOWN) {
        plan.Set(Pos(x + 3, y + 5), std::string("ShopKeeper2"));
    } else {
        plan.Set(Pos(x + 3, y + 2), std::string("ShopKeeper1"));
    }
    // A local copy, because Pluck takes the drawn name out: the three wares differ and the chests'
    // list stays whole.
    std::vector<std::string_view> merch(Chest::MERCH.begin(), Chest::MERCH.end());
    for (int32_t i = 0; i < 3; ++i) plan.Set(Pos(x + 2 + i, y + 3), std::string(Rng::Pluck(merch)));
}

std::string Closet::ShopFloor(Pos p, bool& mirrored) const {
    mirrored = false;
    const bool top = p.y == y + 1, bottom = p.y == y + height - 2;
    if (p.x == x + 1 || p.x == x + 5) {
        mirrored = p.x == x + 5;
        return top ? "FloorShop1" : bottom ? "FloorShop3" : "FloorShop2";
    }
    if (p.x >= x + 2 && p.x <= x + 4) {
        if (top) return "FloorShop4";
        if (bottom) return "FloorShop5";
        // The parity of x ^ y is that of x + y, so the middle 3 x 3 is a checkerboard: (4,2) gives
        // 6, FloorShop6, and its neighbour (5,2) gives 7, FloorShop7.
        if (p.y >= y + 2 && p.y <= y + 4) return ((p.x ^ p.y) & 1) ? "FloorShop7" : "FloorShop6";
    }
    return "Floor" + procGroup + "Proc" + std::to_string(Rng::GetWeighted(procWeights));
}

void Closet::Create() {
    Map* map = Tile::map;
    if (!map) return;
    auto at = tiles.find(entrance);
    Tile* door = at != tiles.end() ? at->second : nullptr;
    if (!door) {
        platform::Log::Line("shop not built: no tile at its entrance " + entrance.ToString());
        return;
    }
    const Lib* lib = Lib::inst;
    door->SetStealth(lib ? Nth(lib->procFloor, 0) : nullptr);
    Tile::FlankPassage(entrance, dir, lib ? Nth(lib->procBorder, 1) : nullptr);

    const bool shop = type == Type::SHOP && width == 7 && height == 7;
    for (int32_t yy = y; yy < y + height; ++yy) {
        for (int32_t xx = x; xx < x + width; ++xx) {
            const Pos p(xx, yy);
            const bool rowEdge = yy == y || yy == y + height - 1;
            const bool colEdge = xx == x || xx == x + width - 1;
            Tile* t = nullptr;
            if (rowEdge || colEdge) {
                const bool corner = rowEdge && colEdge;
                // The side at the entrance overlaps the parent's wall. A tile already there is
                // kept and shared, since the parent still uses it.
                auto it = tiles.find(p);
                t = it != tiles.end() ? it->second : nullptr;
                if (t) {
                    if (corner && t->spriteRender && lib) t->spriteRender->sprite = Nth(lib->procBorder, 0);
                } else if (Tile::CreateTile) {
                    t = Tile::CreateTile(corner ? "WallBorder1" : "WallShortProc1", xx, yy, "tile");
                }
            } else if (Tile::CreateTile) {
                bool mirrored = false;
                const std::string name = shop ? ShopFloor(p, mirrored)
                                              : "Floor" + procGroup + "Proc" +
                                                    std::to_string(Rng::GetWeighted(procWeights));
                t = Tile::CreateTile(name, xx, yy, "tile");
                if (t && mirrored && t->spriteObj)
                    t->spriteObj->localRotation = t->spriteObj->localRotation * Tile::FLIPPEDX;
            }
            if (!t) continue;
            tiles[p] = t;
            roomTiles[p] = t;
            // Added with OR, because a shared border tile may already carry other rooms' bits.
            t->roomId |= id;
        }
    }

    std::vector<float> weights = Room::PositiveArrayCopy(Room::threatWeights);
    for (const auto& [p, entry] : plan.Cells()) {
        auto it = tiles.find(p);
        Tile* floor = it != tiles.end() ? it->second : nullptr;
        if (!floor) continue;
        if (!entry) {
            floor->Kill(false);
            if (tiles.GetOr(p, nullptr) == floor) tiles.erase(p);
            roomTiles.erase(p);
            continue;
        }
        Tile* t = Room::MakeEntity(*floor, p, *entry, weights);
        if (!t) continue;
        if (dir != NONE) t->SetSpawn();
        if (type == Type::SHOP) {
            if (auto* ware = dynamic_cast<Purchasable*>(t)) ware->AddPrice(dir == DOWN ? UP : DOWN);
            floor->prop |= Tile::Prop::NO_AI_FLOOD;
        }
        entities.push_back(t);
    }
    // A second pass, so RoomInit runs once the whole closet is built; entities no longer active by
    // then are passed over.
    for (Tile* t : entities)
        if (t->active) t->RoomInit(plan);
}

}  // namespace tc
