#pragma once
// The class-level id tables of tiles: which wall and floor variants cast or receive the soft
// wall shadow, which wide walls cover cells to their right, the order of the level layers, and
// which kind ids are walls and floors.
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

namespace tc {

// Reserved names that would keep their sprite unrotated; nothing reads it and no name is listed.
extern const std::unordered_map<std::string, bool> notRotated;
// The order of the level layers; the game itself does not read it.
extern const std::map<std::string, int32_t, std::less<>> zLayer;
// Walls whose variant minus one is listed cast no shadow on the floor beside them. -1 is a wall
// object, whose number is 0.
extern const std::unordered_set<int32_t> noCastShadow;
// Floors whose variant minus one is listed take no wall shadow unless they are oiled.
extern const std::unordered_set<int32_t> noGetShadow;
// Wide wall sprites: wall variant -> how many more cells to its right the sprite covers.
extern const std::unordered_map<int32_t, int32_t> expanded;

// "Wall": a hand-placed wall.
bool IsLevelWallId(std::string_view id);
// The generated walls and borders ("WallProc", "WallAProc" ... "WallFProc", "WallShortProc",
// "WallBorder").
bool IsProcWallId(std::string_view id);
// "Floor": a hand-placed floor.
bool IsLevelFloorId(std::string_view id);
// The generated and shop floors ("FloorProc", "FloorAProc" ... "FloorFProc", "FloorShop").
bool IsProcFloorId(std::string_view id);

}  // namespace tc
