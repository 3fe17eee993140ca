#pragma once
// The chess pieces: enemies that move one cell per turn over their own set of directions, the
// bishop on the four diagonals, the king to any of its eight neighbours. They never walk: a
// piece blinks out of its cell, leaving a fading echo, and shows up in the chosen neighbour in
// the same turn, killing whatever of the other side stands there. They choose that neighbour
// over the walk-distance field like the marching monsters, among their own directions.
#include <array>
#include <cstdint>
#include <span>
#include <string_view>

#include "actors/actor.h"
#include "core/dirs.h"
#include "gfx/anim.h"
#include "gfx/lib.h"

namespace tc {

// The one design both pieces share; a piece differs only in what it is given here.
class ChessPiece : public Actor {
  public:
    // What tells one piece from another.
    struct Design {
        // The directions it may move in, in the order its chase walks them.
        std::span<const KingDirs::KDir> dirs;
        const SceneSet Lib::*scenes = nullptr;
        // The name of the fading echo it leaves on the cell it blinks out of.
        std::string_view echo;
        const Lib::Sprites Lib::*debris = nullptr;
        // Set pieces of its debris; none when null.
        const Lib::Sprites Lib::*setDebris = nullptr;
        std::string_view deathSound;
    };

    void OnMade() override;
    // The neighbour in the piece's own direction toward the lowest walk distance, ties kept on
    // its current direction. No checkpoint test and no walk test: a blink needs neither.
    void Chase() override;
    // The argument is ignored: the target is the occupant of the neighbour in the piece's own
    // direction.
    bool SetTarget(Dir d) override;
    // Chase, kill what of the other side stands in the chosen cell, and blink into it.
    void BeginTurn() override;
    // A piece never slides: it rests IDLE even on oil.
    void EndTurn() override;
    // A piece arriving on the player's cell is seen only when the death pause ends.
    void PlayerDeathPauseBegin() override;
    // Every neighbour of its direction set, walls included, but no cover.
    void SetDanger() override;
    // Any hit kills.
    void Hit(Tile* source, bool fatal) override;

    // The direction of its own set it last chose; NONE when it found no way.
    KingDirs::KDir pieceDir = KingDirs::NONE;

  protected:
    ChessPiece(std::string_view name, int32_t x, int32_t y, const Design& design);

  private:
    const Design& design_;
};

class Bishop : public ChessPiece, public BishopDirs {
  public:
    Bishop(std::string_view name, int32_t x, int32_t y);
    // The diagonal it last moved along (or chose).
    BDir bDir() const { return BDir(pieceDir); }
};

}  // namespace tc
