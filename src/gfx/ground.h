#pragma once
// What falling debris and leaves ask of the board under them. The map answers (board/map.h);
// effects see the current one through Ground::current, null between boards.
#include "core/pos.h"

namespace tc {

class Ground {
  public:
    // Map pixels per cell.
    static constexpr float SCALE = 16;

    // The board's height in map pixels (map points grow downward, the world upward).
    virtual float PixelHeight() const = 0;
    // A wall or a body stands on the cell: debris bounces off it.
    virtual bool Solid(Pos cell) const = 0;
    // Open floor that nothing stands on: debris lands and bounces.
    virtual bool OpenFloor(Pos cell) const = 0;
    // The cell has a floor-layer tile at all; without one it is a pit.
    virtual bool HasFloor(Pos cell) const = 0;

    static inline Ground* current = nullptr;

  protected:
    ~Ground() = default;
};

}  // namespace tc
