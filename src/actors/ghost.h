#pragma once
// The ghost: it drifts one cell a turn straight toward the player by Manhattan distance, through
// walls and over pits, and waits while the player hides. It holds no cell in `occupied`; its cell
// is in `reserved` instead, so the player's side treats it as blocked and attacks it there, and
// enemies never step into it. While it overlaps a wall or a body it cross-fades into a second
// sprite that shows it peeking out.
#include <cstdint>
#include <string_view>

#include "actors/actor.h"

namespace tc {

class Ghost : public Actor {
  public:
    Ghost(std::string_view name, int32_t x, int32_t y);
    void OnMade() override;

    // The neighbour nearest the player by Manhattan distance, walls and pits included; NONE
    // while the player is hidden.
    void Chase() override;
    void BeginTurn() override;
    // The body's frame, with the cross-fade into or out of the peeking look.
    void Main() override;
    void EndTurn() override;
    // Any hit kills.
    void Hit(Tile* source, bool fatal) override;
    void Kill(bool pool) override;

    // The peeking look: its sprite, depth entry and animation.
    platform::SpriteRenderer* hideRender = nullptr;
    DepthSorter* hideDepthSorter = nullptr;
    Anim* hideAnim = nullptr;

  private:
    // It overlapped a wall or a body at the end of its last turn.
    bool hidden_ = false;
};

}  // namespace tc
