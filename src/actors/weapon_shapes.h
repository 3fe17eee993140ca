#pragma once
// The weapons the player can hold and the shape of the attack each one makes: which tiles a turn
// facing one way hits, whether a push statue ahead is smashed (spending a charge) or blown up,
// and when the player just walks instead.
#include <cstdint>
#include <string_view>
#include <vector>

#include "board/tile.h"
#include "core/pos.h"

namespace tc {

class Player;

// The held weapon; NONE is the bare sword the player starts with.
enum class WeaponType : int32_t {
    NONE = 0,
    AXE = 1,
    BOW = 2,
    BOW_BOMB = 3,
    DAGGERS = 4,
    HAMMER = 5,
    SPEAR = 6,
    SWORD_FIRE = 7,
    WAND_FIRE = 8,
};

// The prefix of the player's slash scene set and of the weapon's equip and break animations
// ("player" for the bare sword, "bowBomb", "hammer", ...); "player" for a value outside the table.
std::string_view WeaponSlash(WeaponType type);

// What the player's turn does with the held weapon, decided before anything moves.
struct AttackPlan {
    enum class Action {
        WALK,     // nothing to hit: walk (or bump) in the facing
        ATTACK,   // bump toward `target` and hit it
        AXE,      // bump and hit every tile of `axeTargets`
        NOTHING,  // the weapon makes no move at all: the turn ends as it is
    };
    Action action = Action::WALK;
    Tile* target = nullptr;
    // charge: the hit is fatal and spends a charge (statues); blast: the target explodes.
    bool charge = false;
    bool blast = false;
    // Daggers: the tile behind the player, hit before the attack ahead.
    Tile* behind = nullptr;
    // The axe's targets: ahead-left, ahead, ahead-right, those that are there.
    std::vector<Tile*> axeTargets;
};

// The plan for a player facing its `dir` with its held weapon. target is what stands ahead
// (after the player's SetTarget); blocked says there is a target, hittable that it may be hit.
// Reads the board only; the player carries the plan out.
AttackPlan PlanAttack(const Player& player, Tile* target, bool blocked, bool hittable);

}  // namespace tc
