#pragma once
// Direction flags and the lookup tables every board rule reads directions from. Grid y grows
// downward: UP is y - 1. The tables live in small base structs so the board classes that own
// them (tiles, bishops, kings) inherit them as their own class-level members.
#include <array>
#include <string_view>

#include "platform/math.h"

namespace tc {

// A lookup keyed by a direction flag. Any value that is not one cardinal flag (NONE, a diagonal,
// garbage) reads the NONE entry, so a stray value never indexes out of the table.
template <typename T>
struct DirTable {
    std::array<T, 5> v{};  // NONE, UP, RIGHT, DOWN, LEFT

    constexpr DirTable() = default;
    constexpr DirTable(T none, T up, T right, T down, T left) : v{none, up, right, down, left} {}

    static constexpr int Slot(int dir) {
        switch (dir) {
            case 1:
                return 1;
            case 2:
                return 2;
            case 4:
                return 3;
            case 8:
                return 4;
            default:
                return 0;
        }
    }
    constexpr const T& operator[](int dir) const { return v[Slot(dir)]; }
    constexpr T& operator[](int dir) { return v[Slot(dir)]; }
};

struct TileDirs {
    enum Dir : int { NONE = 0, UP = 1, RIGHT = 2, DOWN = 4, LEFT = 8 };

    // The directions numbered 0..3, the numbering DIR_TO_INT and INT_TO_DIR use.
    static constexpr int I_UP = 0;
    static constexpr int I_RIGHT = 1;
    static constexpr int I_DOWN = 2;
    static constexpr int I_LEFT = 3;

    // Every four-way loop walks the directions in this order.
    static constexpr std::array<Dir, 4> DIRS{UP, RIGHT, DOWN, LEFT};
    // A generated room never puts its exit gate on its top side.
    static constexpr std::array<Dir, 3> GATE_DIRS{RIGHT, DOWN, LEFT};
    static constexpr int ALL_DIRS = UP | RIGHT | DOWN | LEFT;

    static constexpr DirTable<Dir> FLIP_DIR{NONE, DOWN, LEFT, UP, RIGHT};
    // A quarter turn clockwise.
    static constexpr DirTable<Dir> DIR_RIGHT{NONE, RIGHT, DOWN, LEFT, UP};
    // A quarter turn anticlockwise.
    static constexpr DirTable<Dir> DIR_LEFT{NONE, LEFT, UP, RIGHT, DOWN};
    static constexpr DirTable<int> DIR_TO_INT{-1, I_UP, I_RIGHT, I_DOWN, I_LEFT};

    // -1 and anything outside 0..3 give NONE.
    struct IntToDirTable {
        constexpr Dir operator[](int i) const {
            switch (i) {
                case 0:
                    return UP;
                case 1:
                    return RIGHT;
                case 2:
                    return DOWN;
                case 3:
                    return LEFT;
                default:
                    return NONE;
            }
        }
    };
    static constexpr IntToDirTable INT_TO_DIR{};

    // These words double as animation scene names ("up", "upReady") for tiles that show a facing.
    static constexpr DirTable<std::string_view> DIR_TO_STRING{"none", "up", "right", "down", "left"};
    // World space has y up, so UP is +y here.
    static constexpr DirTable<platform::Vec3> DIR_TO_STEP{
        {0, 0, 0}, {0, 1, 0}, {1, 0, 0}, {0, -1, 0}, {-1, 0, 0}};

    // Sprites are drawn facing up; DIR_TO_ROT turns them to face a direction. Index 1 is a
    // quarter turn clockwise on screen, which is -90 degrees with world y up.
    static constexpr std::array<platform::Rotation, 4> ROT{platform::Rotation::Identity(), platform::Rotation::Z(-90),
                                                           platform::Rotation::Z(180), platform::Rotation::Z(90)};
    static constexpr DirTable<platform::Rotation> DIR_TO_ROT{ROT[0], ROT[0], ROT[1], ROT[2], ROT[3]};
    // Mirrors a sprite left to right.
    static constexpr platform::Rotation FLIPPEDX = platform::Rotation::MirrorX();
};

// The diagonals, each the union of two cardinal flags (NE has an UP part and a RIGHT part).
struct BishopDirs {
    enum BDir : int { NONE = 0, NE = 3, SE = 6, SW = 12, NW = 9 };
    // Clockwise from north-east.
    static constexpr std::array<BDir, 4> BDIRS{NE, SE, SW, NW};
};

// All eight neighbours; the cardinals share the values of the tile flags.
struct KingDirs {
    enum KDir : int { NONE = 0, N = 1, E = 2, S = 4, W = 8, NE = 3, SE = 6, SW = 12, NW = 9 };
    // Clockwise from north.
    static constexpr std::array<KDir, 8> KDIRS{N, NE, E, SE, S, SW, W, NW};
};

}  // namespace tc
