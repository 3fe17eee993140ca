/*
 * Runs a monster whose facing and wanted direction are kept apart: Chase writes dir, and BeginTurn
 * moves or attacks only when it equals facing, otherwise spending the turn in TurnToDir. The kind
 * id picks armour, flags and a suffix, which SetSpriteDir adds to each scene name. Hit wears the
 * armour down and rewrites that suffix, so the look follows the armour left.
 */
#include "actors/turner.h"

#include <climits>

#include "actors/hopper.h"
#include "actors/turner_charge.h"
#include "audio/sound_manager.h"
#include "board/map.h"
#include "core/rng.h"
#include "gfx/anim.h"
#include "gfx/lib.h"

namespace tc {

namespace {

using Prop = Tile::Prop;

void Debris(Tile& t, const Lib::Sprites Lib::*list, const Lib::Sprites Lib::*setPieces = nullptr) {
    const Lib* lib = Lib::inst;
    if (!lib) return;
    const Lib::Sprites& l = lib->*list;
    // Static, so the fallback is a lasting object that can be passed by reference when no set
    // pieces are named.
    static const Lib::Sprites kNone;
    t.CreateDebris(l.empty() ? nullptr : &l, setPieces ? lib->*setPieces : kNone);
}

}  // namespace

Turner::Turner(std::string_view name_, int32_t x, int32_t y, Dir dir_)
    : Monster(name_, x, y, Race::NONE, Prop::NONE), facing(dir_) {
    dir = dir_;
    if (id == "TurnerGold") {
        prop |= Prop::GOLD | Prop::PUSH | Prop::FIRE_PROOF;
        suffix = "Gold";
        spawned = "Coin";
    } else if (id == "TurnerPush") {
        prop |= Prop::PUSH | Prop::FIRE_PROOF;
        suffix = "Push";
    } else if (id == "TurnerTough") {
        armour = 1;
        suffix = "Tough";
    } else if (id == "TurnerTougher") {
        // Two layers mean three ordinary hits: 2 to 1 shows "Tough", 1 to 0 shows the plain look,
        // and the third kills. A fatal hit kills at once.
        armour = 2;
        suffix = "Tougher";
    } else if (id == "TurnerCharge") {
        suffix = "Charge";
    }
}

void Turner::OnMade() {
    Monster::OnMade();
    if (map && spriteRender && Lib::inst)
        anim = map->AddAnim(spriteRender, depthSorter, &Lib::inst->pigScenes, std::nullopt, false, 0);
    // Equal directions select the still scene, which the animation was created without.
    SetSpriteDir(dir, dir);
}

void Turner::SetSpriteDir(Dir oldDir, Dir newDir) {
    if (!anim) return;
    std::string scene;
    if (oldDir != NONE && newDir != NONE && oldDir != newDir) {
        scene = std::string(DIR_TO_STRING[oldDir]) + "to" + std::string(DIR_TO_STRING[newDir]) + suffix;
    } else {
        // The still scene comes from dir, not from newDir, so a caller must set dir first, as Hit
        // does before passing NONE twice.
        scene = std::string(DIR_TO_STRING[dir]) + suffix;
    }
    anim->SetScene(scene);
}

void Turner::Chase() {
    ChaseOrFlee(false, false);
    if (dir == NONE || dir != FLIP_DIR[facing]) return;
    // Never about-face on the spot: a quarter turn first, its side set by the turn's parity.
    size_t k = 0;
    while (DIRS[k] != dir) ++k;
    // DIRS is used as a ring, where one step either way is a quarter turn. If the wanted direction
    // has index 0, an odd turnCount picks index 3 and an even one index 1. The result differs from
    // facing, so BeginTurn turns instead of moving.
    dir = (turnCount % 2 != 0) ? DIRS[(k + 3) % 4] : DIRS[(k + 1) % 4];
}

void Turner::TurnToDir() {
    state = State::TURN;
    // When Chase found no way, the turn is still spent, but facing and the scene stay as they
    // were.
    if (dir != NONE) {
        SetSpriteDir(facing, dir);
        facing = dir;
    }
}

void Turner::BeginTurn() {
    // A slide that can go on keeps its direction; a blocked one ends here and the pig chooses
    // again.
    if (!(state == State::SLIDING && CanWalk(dir))) {
        state = State::IDLE;
        Chase();
    }
    if (dir == facing) {
        SetTarget(dir);
        // The starting cell is saved before SetMove, for SettleMove to compare with where the move
        // ended.
        const Pos before = pos;
        SetMove(dir, !CanWalk(dir));
        SettleMove(before);
    } else {
        TurnToDir();
    }
    floor = FloorAt(pos);
}

void Turner::SetDanger() {
    if (map && facing != NONE) map->dangerMap[pos.Dir(facing)] = true;
}

void Turner::Hit(Tile* /*source*/, bool fatal) {
    if (!active) return;
    const int32_t dist = DistToPlayer();
    if (armour == 0 || fatal) {
        if (HasProp(Prop::GOLD)) {
            Debris(*this, &Lib::goldDebris);
            SoundManager::QueueDistSound("kill_statue_gold", dist);
        } else if (HasProp(Prop::PUSH)) {
            Debris(*this, &Lib::stoneDebris);
            SoundManager::QueueDistSound("kill_statue", dist);
        } else {
            Debris(*this, &Lib::pigDebris, &Lib::pigSetDebris);
            SoundManager::QueueDistSound("kill_pig_" + std::to_string(Rng::GetInt1(2)), dist);
        }
        hitKill = true;
        Kill(true);
        return;
    }
    // One layer of armour comes off, in pieces of the layer lost.
    --armour;
    if (armour == 0) {
        suffix.clear();
        Debris(*this, &Lib::pigToughDebris);
    } else if (armour == 1) {
        suffix = "Tough";
        Debris(*this, &Lib::pigTougherDebris);
    }
    // dir may hold a direction it has not turned to, or NONE. Going back to facing keeps the
    // redrawn still scene on the side it shows.
    dir = facing;
    SetSpriteDir(NONE, NONE);
    SoundManager::QueueDistSound("armour_remove", dist);
}

std::string Turner::IdString() const {
    // The facing rather than `dir`: a pig that found no way keeps the look it shows.
    return id + std::to_string(DIR_TO_INT[facing] + 1);
}

}  // namespace tc
