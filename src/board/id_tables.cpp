/*
 * Constant tables for wall shadows, wide walls and layers, plus id tests that compare the whole,
 * case-sensitive id with one literal or a fixed list.
 */
#include "board/id_tables.h"

#include <array>

namespace tc {

const std::unordered_map<std::string, bool> notRotated{};

const std::map<std::string, int32_t, std::less<>> zLayer{
    {"background", 0}, {"tile", 1}, {"entity", 2}, {"levelControl", 3}};

// Looked up with idN - 1: wall 8 is found as 7 and casts nothing.
const std::unordered_set<int32_t> noCastShadow{-1, 7, 8, 9, 12, 13, 34, 35, 36, 55, 56, 57, 62, 63};

// Also looked up with idN - 1, so floor 5 is found as 4.
const std::unordered_set<int32_t> noGetShadow{4, 5, 6, 7, 8, 9, 10, 69, 70, 71, 72, 73, 74, 75};

// Variant 49 spans four cells: its own and three more.
const std::unordered_map<int32_t, int32_t> expanded{{11, 1}, {12, 1}, {22, 1}, {49, 3}, {59, 1},
                                                    {60, 1}, {69, 1}, {70, 1}, {71, 1}, {72, 1}};

namespace {

// N is deduced, so lists of different lengths share this scan; a longer id such as "WallProc2"
// does not match.
template <size_t N>
bool OneOf(std::string_view id, const std::array<std::string_view, N>& ids) {
    for (std::string_view s : ids)
        if (id == s) return true;
    return false;
}

// Plain "Wall" is absent, which keeps IsProcWallId false for hand-placed walls.
constexpr std::array<std::string_view, 9> kProcWalls{"WallProc",  "WallAProc",     "WallBProc",
                                                     "WallCProc", "WallDProc",     "WallEProc",
                                                     "WallFProc", "WallShortProc", "WallBorder"};
constexpr std::array<std::string_view, 8> kProcFloors{"FloorProc",  "FloorAProc", "FloorBProc", "FloorCProc",
                                                      "FloorDProc", "FloorEProc", "FloorFProc", "FloorShop"};

}  // namespace

bool IsLevelWallId(std::string_view id) {
    return id == "Wall";
}
bool IsProcWallId(std::string_view id) {
    return OneOf(id, kProcWalls);
}
bool IsLevelFloorId(std::string_view id) {
    return id == "Floor";
}
bool IsProcFloorId(std::string_view id) {
    return OneOf(id, kProcFloors);
}

}  // namespace tc
