#pragma once
// The crab: it paces its row left and right, turning round at a wall, at a body of its own side
// and at the ends of its patrol, and hits what of the player's side stands in its way. It moves
// only while the walk field reaches the cells beside it.
#include <cstdint>
#include <string_view>
#include <vector>

#include "actors/monster.h"

namespace tc {

class Walker : public Monster {
  public:
    // A name numbered 1 starts facing right, any other left.
    Walker(std::string_view name, int32_t x, int32_t y);
    void OnMade() override;
    // A level's path: the first point is the crab's own cell; it patrols between the second
    // point and the third (or, with two points, the first).
    void ParsePath(std::string_view pts);

    void BeginTurn() override;
    // The cell it steps into next turn, or the one behind it when it will turn round.
    void SetDanger() override;
    void Hit(Tile* source, bool fatal) override;

    // The two ends of the patrol (none without a path) and which one it is heading for.
    std::vector<Pos> nodes;
    int32_t index = 0;
    Dir facing = RIGHT;

  private:
    void Face(Dir d);
    void TurnAround();
    // It stands on the end it was heading for: it turns round next turn.
    bool OnNode() const;
};

}  // namespace tc
