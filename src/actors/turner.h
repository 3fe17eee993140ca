#pragma once
// Armoured pigs: monsters that show a facing and move and attack only that way. Changing the
// facing costs a turn, and a pig never turns round on the spot: a reversal takes two quarter
// turns. Tough pigs shed a layer of armour per hit before a hit kills them; gold and push pigs
// are statues that shove the player's side instead of hitting it.
#include <cstdint>
#include <string>
#include <string_view>

#include "actors/monster.h"
#include "board/catalogue.h"

namespace tc {

class Turner : public Monster {
  public:
    // The armour, look and flags come from the kind id of name ("TurnerTougher", "TurnerGold").
    Turner(std::string_view name, int32_t x, int32_t y, Dir dir);

    void OnMade() override;
    void BeginTurn() override;
    // Only the cell in front.
    void SetDanger() override;
    // The scene of a quarter turn from oldDir to newDir, or the still facing of `dir`.
    void SetSpriteDir(Dir oldDir, Dir newDir) override;
    // A non-fatal hit on an armoured pig only takes a layer of armour off.
    void Hit(Tile* source, bool fatal) override;
    // The base chase (no checkpoint test), with a reversal replaced by a quarter turn.
    void Chase() override;
    // The id followed by the facing as the catalogue reads it ("Turner3" faces down).
    std::string IdString() const override;

    int32_t armour = 0;
    Dir facing = NONE;
    // Appended to every scene name: "", "Tough", "Tougher", "Gold", "Push", "Charge".
    std::string suffix;

  protected:
    // Spends the turn turning toward `dir`.
    void TurnToDir();
};

}  // namespace tc
