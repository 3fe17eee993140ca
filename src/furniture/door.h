#pragma once
// A door in the floor: raised it blocks its cell, lowered it lets anything pass. Every change of
// the power its switches hand it flips it, so a door numbered 1 (starting raised) opens while
// powered and a door numbered 2 (starting lowered) closes while powered. A door told to rise while
// something stands in it rises at the first evaluation after the cell is free.
#include <cstdint>
#include <string_view>

#include "board/tile.h"

namespace tc {

class Door : public Tile {
  public:
    enum class State { UP = 0, DOWN = 1 };

    Door(std::string_view name, int32_t x, int32_t y);
    // Its animation, its step trigger, the coverable list and its starting state.
    void OnMade() override;

    // Anything entering the doorway covers it; leaving uncovers it.
    void StepTrigger(Tile* t, bool entering);
    // A door that should be up rises once nothing stands in it.
    void CheckCovered() override;
    // Flips the door on every change of power.
    void ApplyPower(bool power) override;
    void SetState(State s, bool init);
    // Blocks the cell: a fireball about to fly in is destroyed.
    void Raise(bool init);

    State state = State::UP;
    bool powered = false;  // the last power applied
    bool covered = false;  // something stands in the doorway
    bool raised = false;   // the door blocks its cell now

  private:
    void SetDepth(float z);
};

}  // namespace tc
