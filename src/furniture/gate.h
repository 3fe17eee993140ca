#pragma once
// The door of an endless room: the player breaks it by attacking it, which builds the next room
// behind it. One gate of every room is the advancing gate, drawn gold with an arrow and the
// number of the room it leads to. The room generator owns the rooms; the gate reaches it through
// Gate::seams (a side gate leads to a side room at the same difficulty, the advancing gate
// counts the room first).
#include <cstdint>
#include <string_view>

#include "board/map.h"
#include "board/tile.h"
#include "core/oblong.h"

namespace tc {

class Anim;
class Room;
class ScoreGfx;

// What a gate asks of the room generator.
struct GateSeams {
    // The rooms reached so far in this run (the advancing gate shows the next one's number).
    int32_t (*roomCount)() = nullptr;
    // Counts a new room (the advancing gate, before the room behind it is built).
    void (*incrementRoom)() = nullptr;
    // Builds the room behind the gate: from the player's cell, through the gate's cell, on the
    // floor layer, the way the gate faces, from the gate's room.
    void (*createRoom)(Pos player, Pos gate, Map::Layer& tiles, Tile::Dir facing, Room* from) = nullptr;
    // A spawn effect to finish off when the next room is built.
    void (*fadeIn)(Tile& gate) = nullptr;
};

class Gate : public Tile {
  public:
    // The gate faces the side of the room's rectangle its cell lies on (top, left, right, bottom,
    // tested in that order); on none it keeps its facing.
    Gate(std::string_view name, int32_t x, int32_t y, Room* room = nullptr, Oblong roomRect = {}, int32_t roomId = 0);
    // Occupies its cell and dresses the wall beside the passage.
    void OnMade() override;

    // Turns the wall tile t into a passage and builds a gate on it; with spawn the gate hops in.
    static Gate* Create(Tile* t, Room* room, Oblong roomRect, int32_t roomId, bool spawn);
    // Makes this the advancing gate: gold, an arrow inside the room, the next room's number.
    void SetAdvanced();
    // Only the player's attack breaks a gate; anything else leaves it standing.
    void Hit(Tile* source, bool fatal) override;
    void Kill(bool pool) override;

    // The number's offset from the gate's cell for n: up 32, down 16, sideways 6 per digit + 10.
    static platform::Vec3 NumberOffset(Dir facing, int32_t n);

    Room* room = nullptr;
    bool open = false;
    bool advance = false;
    Anim* arrow = nullptr;
    std::shared_ptr<ScoreGfx> score;

    static inline GateSeams seams;

  private:
    Oblong roomRect_;
};

}  // namespace tc
