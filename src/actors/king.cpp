/*
 * Gives ChessPiece the king's fixed design, holding directions, scenes, debris and sound; the
 * behaviour stays in ChessPiece.
 */
#include "actors/king.h"

namespace tc {

namespace {

const ChessPiece::Design kKing{KingDirs::KDIRS, &Lib::kingScenes, "kingEcho", &Lib::kingDebris, &Lib::kingSetDebris,
                               "kill_king"};

}  // namespace

King::King(std::string_view name_, int32_t x, int32_t y) : ChessPiece(name_, x, y, kKing) {}

}  // namespace tc
