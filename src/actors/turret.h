#pragma once
// The turret: an indestructible block that shoots a fireball along its facing every `delay`
// turns, the first on its first turn. The floor under it becomes a wall to every flood and walk
// test, and the player neither attacks nor pushes it. A turret with no facing does nothing.
#include <cstdint>
#include <string_view>

#include "actors/actor.h"

namespace tc {

class Turret : public Actor {
  public:
    Turret(std::string_view name, int32_t x, int32_t y, Dir facing);
    void OnMade() override;

    // In a generated room it faces its longest open line and fires as often as that line is
    // long, at least every 4 turns.
    void RoomInit(const RoomPlan& plan) override;
    // Fires every value turns (never less than 1), starting next turn.
    void SetDelay(int32_t value);

    void BeginTurn() override;
    void EndTurn() override;
    // The cell in front of it, the turn before it fires.
    void SetDanger() override;

    // Turns until the next shot, and turns between shots.
    int32_t count = 0;
    int32_t delay = 0;
    // The delay last asked of SetDelay before it was kept at 1 or more; 0 when none was asked.
    int32_t delayAsked = 0;

    // The longest line a room turret measures, and its least delay.
    static constexpr int32_t MAX_LINE = 30;
    static constexpr int32_t MIN_ROOM_DELAY = 4;

  private:
    void SetDir(Dir d);
};

}  // namespace tc
