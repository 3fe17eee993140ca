#pragma once
// The hopper: a bat that jumps two cells toward the player in two turns. It takes off over the
// cell between, reserving the cell it will land on, and comes down on the next turn, hitting
// what stands there. Landing on one of its own side crushes it; landing over a pit drops it.
#include <cstdint>
#include <string_view>

#include "actors/monster.h"
#include "board/catalogue.h"

namespace tc {

class Hopper : public Monster {
  public:
    Hopper(std::string_view name, int32_t x, int32_t y);

    void OnMade() override;
    void BeginTurn() override;
    // Settles a landing; the hopper has no sliding, cover or step-trigger handling.
    void EndTurn() override;
    void PlayerDeathPauseBegin() override;
    void PlayerDeathPauseEnd() override;
    // In the air its landing cell; on the ground its own cell.
    void SetDanger() override;
    // The landing cell two away nearest the player, by straight-line steps.
    void Chase() override;
    void Hit(Tile* source, bool fatal) override;
    // One taken away in mid-air gives back its landing cell and its place in the air.
    void Kill(bool pool) override;

    // The current turn brings it down.
    bool landing = false;

  private:
    void ShowShadow(bool air);
    void Scene(std::string_view suffix);
};

}  // namespace tc
