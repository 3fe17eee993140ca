/*
 * Decides what a player's move becomes with the weapon in hand: a step, an attack or nothing.
 * PlanAttack reads the player's cell and facing, looks up floors and occupants on the shared map,
 * and returns an AttackPlan without carrying it out. The small builders above it make the plans,
 * and Shot traces the line for both bows. A caller must pass a non-null target whenever hittable
 * is true, because the plans use it untested.
 */
#include "actors/weapon_shapes.h"

#include "actors/player.h"
#include "board/map.h"

namespace tc {

namespace {

using Prop = Tile::Prop;
using Action = AttackPlan::Action;

Tile* OccupantAt(Pos p) {
    // Without a map each cell reads as empty, and FloorAt likewise finds no floor.
    if (!Tile::map) return nullptr;
    Tile* const* o = Tile::map->occupied.Get(p);
    return o ? *o : nullptr;
}

Tile* FloorAt(Pos p) {
    return Tile::map ? Tile::map->TileAt(p) : nullptr;
}

AttackPlan Attack(Tile* target, bool charge = false, bool blast = false) {
    AttackPlan plan;
    plan.action = Action::ATTACK;
    plan.target = target;
    plan.charge = charge;
    plan.blast = blast;
    return plan;
}

AttackPlan Walk() {
    // Relies on a default AttackPlan meaning a step.
    return AttackPlan{};
}

// The bare sword: the target ahead when it may be hit, else a step.
AttackPlan Sword(Tile* target, bool hittable) {
    return hittable ? Attack(target) : Walk();
}

// A shot down the facing over free cells: for n = 1 to 3 the cell n ahead must be clear (no
// wall, no occupant with a flag of stops), and the first attackable tile on cell n + 1 is hit.
Tile* Shot(const Player& player, Prop stops, Prop hitProp) {
    for (int32_t n = 1; n <= 3; ++n) {
        const Pos p = player.pos.Dir(player.dir, n);
        const Tile* f = FloorAt(p);
        if (f && f->HasProp(Prop::WALL)) return nullptr;
        const Tile* occ = OccupantAt(p);
        if (occ && (occ->prop & stops) != Prop::NONE) return nullptr;
        // With the player at x 0 facing right, cell 1 is checked and cell 2 tried, and so on until
        // cell 3 is checked and cell 4 tried. The reach is thus cells 2 to 4; a body on cell 1 can
        // stop the shot but is never its target.
        if (Tile* t = player.GetAttackable(player.pos.Dir(player.dir, n + 1), hitProp)) return t;
    }
    return nullptr;
}

}  // namespace

std::string_view WeaponSlash(WeaponType type) {
    switch (type) {
        case WeaponType::NONE:
            return "player";
        case WeaponType::AXE:
            return "axe";
        case WeaponType::BOW:
            return "bow";
        case WeaponType::BOW_BOMB:
            return "bowBomb";
        case WeaponType::DAGGERS:
            return "daggers";
        case WeaponType::HAMMER:
            return "hammer";
        case WeaponType::SPEAR:
            return "spear";
        case WeaponType::SWORD_FIRE:
            return "swordFire";
        case WeaponType::WAND_FIRE:
            return "wandFire";
    }
    // Reached only by a value outside the listed weapons, which gets the same name as bare hands.
    return "player";
}

AttackPlan PlanAttack(const Player& player, Tile* target, bool blocked, bool hittable) {
    const Tile::Dir dir = player.dir;
    const Pos ahead = player.pos.Dir(dir);
    Tile* occAhead = OccupantAt(ahead);
    // Worked out apart from hittable, because the bomb bow, hammer and fire sword can strike a
    // statue that the plain attack may not.
    const bool statueAhead = occAhead && occAhead->HasProp(Prop::PUSH);

    switch (player.weaponType) {
        case WeaponType::NONE:
            return Sword(target, hittable);

        case WeaponType::AXE: {
            AttackPlan plan;
            // The axe sweeps the row ahead, gathering targets from left to right. One enemy on
            // either front diagonal is enough to swing, even with nothing straight ahead; only an
            // empty list lets the player step.
            if (Tile* t = player.GetAttackable(ahead.Dir(Tile::DIR_LEFT[dir]), Prop::NONE))
                plan.axeTargets.push_back(t);
            if (hittable) plan.axeTargets.push_back(target);
            if (Tile* t = player.GetAttackable(ahead.Dir(Tile::DIR_RIGHT[dir]), Prop::NONE))
                plan.axeTargets.push_back(t);
            plan.action = plan.axeTargets.empty() ? Action::WALK : Action::AXE;
            return plan;
        }

        case WeaponType::BOW: {
            if (blocked) return Sword(target, hittable);
            constexpr Prop stops =
                Prop::CRATE | Prop::PUSH | Prop::FRIEND | Prop::FOLLOWER | Prop::PLAYER_IGNORE;
            // PUSH is among the stops here, so a statue on a checked cell ends the arrow's flight.
            Tile* t = Shot(player, stops, Prop::NONE);
            return t ? Attack(t) : Walk();
        }

        case WeaponType::BOW_BOMB: {
            if (blocked) return Sword(target, hittable);
            // A statue right ahead, or one down the line, is blown up.
            if (statueAhead) return Attack(occAhead, true, true);
            constexpr Prop stops = Prop::CRATE | Prop::FRIEND | Prop::FOLLOWER | Prop::PLAYER_IGNORE;
            Tile* t = Shot(player, stops, Prop::PUSH);
            if (!t) return Walk();
            const bool statue = t->HasProp(Prop::PUSH);
            // charge and blast are set only when the thing hit is a statue; other targets get an
            // ordinary attack.
            return Attack(t, statue, statue);
        }

        case WeaponType::DAGGERS: {
            // The cell behind matters only once the front can be hit: an enemy at the back alone
            // leaves a plain step. behind may be null.
            if (!hittable) return Walk();
            AttackPlan plan = Attack(target);
            plan.behind = player.GetAttackable(player.pos.Dir(Tile::FLIP_DIR[dir]), Prop::NONE);
            return plan;
        }

        case WeaponType::HAMMER:
            if (hittable) return Attack(target);
            // A statue is charged but not blasted, unlike with the fire sword, which sets both.
            return statueAhead ? Attack(occAhead, true, false) : Walk();

        case WeaponType::SPEAR: {
            if (blocked) return Sword(target, hittable);
            const Tile* f = FloorAt(ahead);
            constexpr Prop stops = Prop::PUSH | Prop::FRIEND | Prop::FOLLOWER | Prop::PLAYER_IGNORE;
            // The near cell must let the spear through before the second is tried. CRATE is not in
            // this list, though both bows have it, so a crate there does not by itself stop the
            // thrust.
            if ((f && f->HasProp(Prop::WALL)) || (occAhead && (occAhead->prop & stops) != Prop::NONE))
                return Walk();
            Tile* t = player.GetAttackable(player.pos.Dir(dir, 2), Prop::NONE);
            return t ? Attack(t) : Walk();
        }

        case WeaponType::SWORD_FIRE:
            if (hittable) return Attack(target);
            return statueAhead ? Attack(occAhead, true, true) : Walk();

        case WeaponType::WAND_FIRE: {
            AttackPlan plan;
            // Neither a step nor an attack is planned, whatever lies ahead.
            plan.action = Action::NOTHING;
            return plan;
        }
    }
    return Walk();
}

}  // namespace tc
