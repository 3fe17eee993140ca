#pragma once
// A bomb: hit, it explodes in a ring that hits everything around it and sets off the bombs in
// the ring, which explode in turn. A chain of explosions hits every cell at most once: each cell
// belongs to the first blast of the chain that reaches it, and a chained blast takes only the
// cells no earlier blast took.
//
// A blast set off by an attack bursts first on the cell straight beyond the bomb and sweeps back
// round both sides towards the attacker, whose own cell it never takes; a blast with no
// direction (a chained bomb, the player's revival) bursts on its whole ring, and its centre, at
// once.
#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>
#include <unordered_map>

#include "board/tile.h"

namespace tc {

class Bomb : public Tile {
  public:
    // The start of the sweep by the attacker's facing, as an index into the eight neighbours
    // (up, up-right, right, ... up-left): beside the attacker's cell, on its left-hand side.
    static int32_t SweepStart(Dir dir);
    // The stagger of the sweep's step i (0 to 7): 3, 2, 1, 0, 1, 2, 3, 4.
    static constexpr int32_t Stagger(int32_t i) { return i <= 3 ? 3 - i : i - 3; }

    Bomb(std::string_view name, int32_t x, int32_t y, bool solid);
    // A solid bomb blocks its cell and is a target for the player's side.
    void OnMade() override;

    // Explodes away from the source, then dies (a hit kill).
    void Hit(Tile* source, bool fatal) override;
    // Leaves its cell, then the base kill.
    void Kill(bool pool) override;

    // The explosion on cell pos, set off from cell source (the attacker's) in direction dir;
    // NONE bursts on the ring and the centre at once. A call made while no chain runs owns the
    // chain that follows.
    static void Explode(Pos source, Pos pos, Dir dir);
    // The tile every blast hits with: an invisible "BombSource" with BOMB and FIRE, on no layer
    // of any map, made by the first explosion and kept until the process state is reset.
    static Tile* BombSource();
    // Forgets the chain and the blast's source tile (the process reset).
    static void ResetClassState();

    bool solid = true;

    // During a chain, the cells claimed so far and the level of the blast that claimed each;
    // none between chains.
    static inline std::optional<std::unordered_map<Pos, int32_t>> hitMap;

  private:
    static inline std::unique_ptr<Tile> bombSource_;
    bool exploding_ = false;
};

}  // namespace tc
