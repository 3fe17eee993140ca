#pragma once
// A small room hung on one exit of a generated room. The only kind in use is the shop: a 7 x 7
// closet with a patterned floor, a shop keeper and three different wares taken from the list
// chests drop from. The room generator places it while it lays out its exits and has it build
// itself once the room's own entities exist. Enemies' walk-distance floods never enter it.
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "board/map.h"
#include "board/room_plan.h"
#include "board/tile.h"

namespace tc {

class Room;

class Closet : public TileDirs {
  public:
    enum class Type { NONE = 0, SHOP = 1 };

    // Places the closet against entrance, facing dir from the parent room, and fills its plan
    // (for a shop: the keeper and three wares, three draws).
    Closet(Type type, Pos entrance, int32_t width, int32_t height, Map::Layer& tiles, Dir dir, Room* parent,
           std::vector<float> procWeights, std::string procGroup);
    // Builds the closet's tiles and entities; nothing (and one log line) when the parent has no
    // tile on the entrance cell.
    void Create();

    Type type = Type::NONE;
    Pos entrance;
    Dir dir = NONE;
    int32_t id = 0;
    int32_t x = 0;
    int32_t y = 0;
    int32_t width = 0;
    int32_t height = 0;
    Room* parent = nullptr;
    std::vector<float> procWeights;
    std::string procGroup;
    Map::Layer& tiles;
    std::unordered_map<Pos, Tile*> roomTiles;
    RoomPlan plan;
    // The entities Create made, in order.
    std::vector<Tile*> entities;

  private:
    // The name of the shop's floor tile at p of the interior.
    std::string ShopFloor(Pos p, bool& mirrored) const;
};

}  // namespace tc
