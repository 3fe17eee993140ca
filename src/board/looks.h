#pragma once
// How a kind looks on the board: which sprite of the asset library its tile shows, at what depth,
// and whether a soft shadow lies under it. Every row of the tile catalogue carries its looks;
// Tile::GetSprite reads them.
#include "gfx/draw_consts.h"
#include "gfx/lib.h"

namespace tc {

struct Looks {
    // How the sprite is picked.
    enum class Pick {
        TEST,        // the library's test sprite (no looks of its own)
        FIRST,       // the first frame of a list
        ONE,         // a single sprite
        NTH,         // list[n - 1]
        FIRST_BY_N,  // the first frame of list when n is 1, else of list2
        ONE_BY_N,    // the sprite one when n is 1, else one2
        BLANK,       // the library's blank sprite
        WALL,        // walls[n - 1], animated for the variants the library animates
        FLOOR,       // floors[n - 1] with the checkerboard variants
        NOTHING,     // the kind is never seen
    };
    using ListField = Lib::Sprites Lib::*;
    using OneField = const platform::Sprite* Lib::*;

    Pick pick = Pick::TEST;
    float z = 0;
    bool shadow = false;
    ListField list = nullptr;
    ListField list2 = nullptr;
    OneField one = nullptr;
    OneField one2 = nullptr;

    static constexpr Looks First(ListField l, float z, bool shadow) { return {Pick::FIRST, z, shadow, l}; }
    static constexpr Looks One(OneField s, float z, bool shadow) {
        return {Pick::ONE, z, shadow, nullptr, nullptr, s};
    }
    static constexpr Looks Nth(ListField l, float z, bool shadow) { return {Pick::NTH, z, shadow, l}; }
    // Slimes, splitters and friends show the pose of the phase they start in.
    static constexpr Looks FirstByN(ListField l1, ListField l2) {
        return {Pick::FIRST_BY_N, DrawConsts::OBJ_Z, true, l1, l2};
    }
    static constexpr Looks OneByN(OneField s1, OneField s2, float z) {
        return {Pick::ONE_BY_N, z, false, nullptr, nullptr, s1, s2};
    }
    static constexpr Looks Blank(float z) { return {Pick::BLANK, z}; }
    static constexpr Looks Nothing() { return {Pick::NOTHING}; }
};

}  // namespace tc
