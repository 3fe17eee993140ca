#pragma once
// A fireball: it flies one cell a turn along its facing, raised above the floor, for at most
// LIFE turns. It bursts on a wall ahead and on a fire-proof body; a player-side body ahead is
// burnt, and a body it flies into is burnt at the end of the turn. A body that steps into it
// head-on burns with it. It holds no cell, so bodies and the fireball pass into each other.
#include <cstdint>
#include <string_view>

#include "actors/actor.h"

namespace tc {

class FireBall : public Actor {
  public:
    static constexpr float Y_OFFSET = 11.0f;
    static constexpr float Y_OFFSET_UP = 13.0f;
    static constexpr int32_t LIFE = 30;

    FireBall(std::string_view name, int32_t x, int32_t y, Dir facing);
    void OnMade() override;

    // The sprite is turned to face back along its flight.
    void SetSpriteDir(Dir oldDir, Dir newDir) override;
    void BeginTurn() override;
    // A two-frame fade-in, then the glide.
    void Main() override;
    void EndTurn() override;
    void PlayerDeathPauseBegin() override {}
    void PlayerDeathPauseEnd() override {}
    // The cell ahead, and its own cell when the player stands ahead (a head-on step burns too).
    void SetDanger() override;
    // Put out: killed with no burst.
    void Hit(Tile* source, bool fatal) override;
    void Kill(bool pool) override;
    // Cell anchors raised to the height it flies at.
    using Tile::ToPoint;
    platform::Vec3 ToPoint(Dir d) const override;

    // Not yet through its first turn.
    bool spawning = true;
    float alpha = 0;
    int32_t life = LIFE;
    // It burnt a body ahead: it bursts at the end of the turn.
    bool dead = false;

  private:
    void Bang();
    void BurstAndDie();
};

}  // namespace tc
