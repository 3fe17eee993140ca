#pragma once
// The player's side of the board besides the player: villagers that wait to be rescued, runners
// that keep away from the enemies, and fighters that repeat the player's steps and fight what
// stands in their way. Walking into a villager or runner rescues it: it floats off on a balloon
// and leaves the key it carried, or a coin. Enemies kill friends; a killed one leaves only its
// key. Friends act in the player's half-turn, after the player, nearest first.
#include <cstdint>
#include <string_view>

#include "actors/actor.h"

namespace tc {

class Friend : public Actor {
  public:
    enum class Type : int32_t { NONE = 0, STILL = 1, RUNNER = 2, FIGHTER = 3 };

    // key: it carries a key, left on its cell when it dies or is rescued.
    Friend(std::string_view name, int32_t x, int32_t y, Type type, bool key);
    void OnMade() override;

    void BeginTurn() override;
    void Main() override;
    void EndTurn() override;
    // The player's slash and a punch.
    void AttackAnim(Tile* target) override;
    // An enemy's hit kills it with debris; the player's side rescues a villager or runner.
    void Hit(Tile* source, bool fatal) override;
    // Floats away on a balloon, leaving a coin unless it carried a key.
    void Collect();

    Type type = Type::NONE;

  private:
    // The one-cell step toward `dir`, or a bump.
    void Walk();
    // A fighter's turn: repeat the player's step, push a crate, take a key or shield, or fight.
    void FighterTurn();
    bool FollowerMoves() const;
};

}  // namespace tc
