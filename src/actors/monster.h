#pragma once
// The skulls and slimes: enemies that walk toward the player over the walk-distance field one
// cell per turn and hit what they bump into. Gold, push and bomb skulls are variants: gold and
// push skulls are statues that shove (or crush) the player's side instead of hitting it, a gold
// one leaves a coin, a bomb skull explodes when hit. Slimes act every other turn. Turners,
// bulls and hoppers build on this class.
#include <cstdint>
#include <string_view>

#include "actors/actor.h"
#include "board/catalogue.h"

namespace tc {

class Monster : public Actor {
  public:
    enum class Race : int32_t { NONE = 0, SKULL = 1, SLIME = 2 };

    // addProp: GOLD (a gold statue), PUSH (a push statue), BOMB, or NONE.
    Monster(std::string_view name, int32_t x, int32_t y, Race race, Prop addProp);

    void BeginTurn() override;
    // A pushing monster also animates and settles what it pushed, since player-side actors are
    // not otherwise run during the enemies' half-turn.
    void Main() override;
    void EndTurn() override;
    // A slime threatens only on the turns it is about to act.
    void SetDanger() override;
    // Any hit kills, with the kind's debris and sound; a bomb skull explodes instead.
    void Hit(Tile* source, bool fatal) override;
    void OnMade() override;

    Race race = Race::NONE;

  protected:
    // A slime's two-turn beat: on the turn it waits it shows its attack pose and returns true;
    // on the next it shows its idle pose and acts. idN is the phase.
    bool WaitsOutItsBeat();
    // Chase (unless still sliding on), aim, step or hit, and settle: a marching monster's move.
    void March();
    // The outcome of a step toward `target`, given the cell the monster stood on before its
    // SetMove: a hit (ATTACK), a push or a step (WALK), or a bump (NOPE). Turners share it.
    void SettleMove(Pos before);
    // Drives the pushed target's frame and settle steps while this pushing monster walks.
    bool DrivesTarget() const;

  private:
    bool hitting_ = false;  // a bomb's own blast must not hit it a second time
};

}  // namespace tc
