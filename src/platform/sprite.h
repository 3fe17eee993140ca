#pragma once
// A sprite is a named rectangle of the one texture atlas, with a pivot. One world unit is one art
// pixel; a board cell is 16.
#include <cstdint>
#include <string>

namespace platform {

struct Sprite {
    std::string name;  // "playerDown" for a one-frame sprite, "playerDown#2" for frame 2 of a sheet
    int x = 0, y = 0;  // top-left of the rectangle in the atlas, in texels
    int w = 0, h = 0;  // size in texels (= world units)
    // Pivot in texels from the rectangle's left edge and from its bottom edge; the node's position
    // is drawn at the pivot. Bottom-centre by default: (w / 2, 0).
    float pivotX = 0, pivotY = 0;
};

}  // namespace platform
