#pragma once
// A rectangle of cells covering x <= column < x + width and y <= row < y + height. It is
// mutable and shared: the map keeps one as its awake area and moves it as the player goes, so
// holders share it by pointer rather than copying it.
#include <cstdint>

#include "core/pos.h"

namespace tc {

struct Oblong {
    int32_t x = 0;
    int32_t y = 0;
    int32_t width = 0;
    int32_t height = 0;

    constexpr Oblong() = default;
    constexpr Oblong(int32_t x_, int32_t y_, int32_t width_, int32_t height_)
        : x(x_), y(y_), width(width_), height(height_) {}

    // Puts the corner at (x + offset, y + offset); the size stays.
    void MoveTo(int32_t x_, int32_t y_, int32_t offset = 0) {
        x = static_cast<int32_t>(int64_t(x_) + offset);
        y = static_cast<int32_t>(int64_t(y_) + offset);
    }
    void MoveTo(Pos p, int32_t offset = 0) { MoveTo(p.x, p.y, offset); }

    // Edges are summed in 64 bits so a rectangle near the integer limits does not wrap round.
    constexpr bool Contains(int32_t col, int32_t row) const {
        return x <= col && int64_t(col) < int64_t(x) + width && y <= row &&
               int64_t(row) < int64_t(y) + height;
    }
    constexpr bool Contains(Pos p) const { return Contains(p.x, p.y); }

    constexpr bool Intersects(const Oblong& o) const {
        return o.x < int64_t(x) + width && x < int64_t(o.x) + o.width && o.y < int64_t(y) + height &&
               y < int64_t(o.y) + o.height;
    }
};

}  // namespace tc
