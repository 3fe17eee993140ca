#pragma once
// A cell of the board grid: x grows to the right, y grows downward. Positions may lie off the
// board; callers check bounds themselves.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "core/dirs.h"

namespace tc {

struct Pos {
    int32_t x = 0;
    int32_t y = 0;
    // A spare integer carried along but never compared; every operation that makes a new
    // position sets it to 0.
    int32_t d = 0;

    constexpr Pos() = default;
    constexpr Pos(int32_t x_, int32_t y_) : x(x_), y(y_) {}

    // A new position `step` cells away. A value that is not a single flag of the set (NONE
    // included) gives this position back unchanged, d included.
    Pos Dir(TileDirs::Dir dir, int32_t step = 1) const;
    Pos BDir(BishopDirs::BDir dir, int32_t step = 1) const;
    Pos KDir(KingDirs::KDir dir, int32_t step = 1) const;

    // The same moves, in place.
    void Step(TileDirs::Dir dir, int32_t step = 1) { *this = Moved(Dir(dir, step)); }
    void BStep(BishopDirs::BDir dir, int32_t step = 1) { *this = Moved(BDir(dir, step)); }
    void KStep(KingDirs::KDir dir, int32_t step = 1) { *this = Moved(KDir(dir, step)); }

    // The direction to p when p shares this row or column; NONE for the same cell or a
    // diagonal placement.
    TileDirs::Dir DirTo(Pos p) const;
    // Manhattan distance.
    int32_t DistTo(Pos p) const;
    // Closeness in [0, 1], 1 on this cell and 0 from distMax on; scales camera shakes by distance.
    float DistToModifier(Pos b, float distMax) const;

    // Clockwise from the cell above; the centre, when asked for, comes last.
    std::vector<Pos> GetNeighbours(bool eightWay = false, bool andCenter = false) const;

    friend constexpr bool operator==(Pos a, Pos b) { return a.x == b.x && a.y == b.y; }
    friend Pos operator+(Pos a, Pos b);
    friend Pos operator-(Pos a, Pos b);
    friend Pos operator*(Pos a, int32_t n);

    // "(x,y)", the storage form in the preference store and log lines.
    std::string ToString() const;
    // The inverse of ToString; a piece that does not read as a number leaves that coordinate 0.
    static Pos Deserialize(std::string_view str);
    // The points of a level-file path such as "[2,5]>[2,9]>[6,9]", in order.
    static std::vector<Pos> ParsePath(std::string_view pathStr);
    // The distance between the first two points of a path, 0 when it has fewer.
    static int32_t ParsePathDist(std::string_view pathStr);

  private:
    // In-place steps keep d; only the coordinates move.
    Pos Moved(Pos to) const {
        Pos p = to;
        p.d = d;
        return p;
    }
};

}  // namespace tc

template <>
struct std::hash<tc::Pos> {
    // Agrees with ==: x and y only.
    std::size_t operator()(const tc::Pos& p) const noexcept {
        uint64_t k = (uint64_t(uint32_t(p.x)) << 32) | uint32_t(p.y);
        k *= 0x9E3779B97F4A7C15ull;
        return std::size_t(k ^ (k >> 32));
    }
};
