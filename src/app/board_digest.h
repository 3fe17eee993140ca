#pragma once
// A digest of what the turn engine reads of a board: the solver tells boards apart by it, and a
// replay compares it turn by turn with the recorded one. It comes as named fields, so a board
// that differs can say where it differs first.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tc {

class GameController;

struct DigestField {
    std::string name;
    std::string text;
};

// What the turn engine reads of a board waiting for input, field by field:
//   controller  the controller's state, the checkpoint and the run's coins
//   player      the player tile, with its weapon, charges and last cells
//   tiles       every other live tile (kind, name, cell, facing, properties, team, spawn name,
//               number) with its kind's own state (an actor's turn state, cover count and turn
//               phase; a switch's, door's and lock's state; a turret's count; a walker's route;
//               a flame's phase; a follower's leader ...), in the order they were made
//   occupied, air, reserved, danger   the cell tables
//   rooms       on an endless board: the rooms counted, the shop due and every live room
//   rng         the generator's state (only when withRng)
std::vector<DigestField> BoardDigestFields(const GameController& gc, bool withRng);
// The fields' texts, one after the other.
std::string BoardDigestText(const GameController& gc, bool withRng);
// The 64-bit digest of that text.
uint64_t BoardDigest(const GameController& gc, bool withRng);
// The 64-bit digest of any text (FNV-1a, finished with a 64-bit mix).
uint64_t DigestOf(std::string_view text);

}  // namespace tc
