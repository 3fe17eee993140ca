#pragma once
// The king: a chess piece that blinks to any of its eight neighbours (actors/bishop.h).
#include <cstdint>
#include <string_view>

#include "actors/bishop.h"
#include "core/dirs.h"

namespace tc {

class King : public ChessPiece, public KingDirs {
  public:
    King(std::string_view name, int32_t x, int32_t y);
    // The neighbour direction it last moved in (or chose).
    KDir kDir() const { return pieceDir; }
};

}  // namespace tc
