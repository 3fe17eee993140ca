/*
 * Runs the monster's turn in three steps that share state and target. BeginTurn picks a direction,
 * moves and records the outcome; Main and EndTurn read it back to see whether a shoved actor must
 * be run as well. EndTurn then resets state to IDLE, except for a slide, which carries over into
 * the next March. The flags set at construction choose between hitting and shoving, and later the
 * way the monster dies.
 */
#include "actors/monster.h"

#include <string>

#include "audio/sound_manager.h"
#include "board/controller.h"
#include "board/map.h"
#include "core/rng.h"
#include "gfx/anim.h"
#include "gfx/lib.h"

namespace tc {

namespace {

using Prop = Tile::Prop;

}  // namespace

Monster::Monster(std::string_view name_, int32_t x, int32_t y, Race race_, Prop addProp)
    : Actor(name_, x, y, true), race(race_) {
    prop |= Prop::MONSTER | Prop::HEAVY;
    // Gold wins over push and push over bomb, so GOLD with BOMB gives a statue that does not
    // explode. BOMB is ignored for anything but a skull.
    if ((addProp & Prop::GOLD) != Prop::NONE) {
        // A gold statue: it shoves instead of hitting and leaves a coin.
        prop |= Prop::GOLD | Prop::PUSH | Prop::FIRE_PROOF;
        spawned = "Coin";
    } else if ((addProp & Prop::PUSH) != Prop::NONE) {
        prop |= Prop::PUSH | Prop::FIRE_PROOF;
    } else if (race == Race::SKULL && (addProp & Prop::BOMB) != Prop::NONE) {
        prop |= Prop::BOMB;
    }
}

void Monster::OnMade() {
    if (map) {
        map->enemyActors.push_back(this);
        map->playerTargets.push_back(this);
    }
    // Statues show the still sprite of their id.
    if (HasProp(Prop::GOLD) || HasProp(Prop::PUSH)) return;
    if (!map || !spriteRender) return;
    // Race::NONE matches neither branch, so derived kinds add their own animation after this call.
    if (race == Race::SLIME) {
        anim = map->AddAnim(spriteRender, depthSorter, Lib::Scenes(&Lib::slimeScenes),
                            idN == 1 ? "attack" : "idle", false, 0);
    } else if (race == Race::SKULL) {
        const SceneSet* set =
            HasProp(Prop::BOMB) ? Lib::Scenes(&Lib::skeletonBombScenes) : Lib::Scenes(&Lib::skeletonScenes);
        anim = map->AddAnim(spriteRender, depthSorter, set, "idle", false, 0);
    }
}

void Monster::BeginTurn() {
    // Slimes act every other turn, the attack pose warning of the next.
    if (race == Race::SLIME && WaitsOutItsBeat()) return;
    March();
}

bool Monster::WaitsOutItsBeat() {
    // A slime numbered 1 acts on its first turn, while one numbered 0 warns first and acts on the
    // second.
    if (idN != 1) {
        if (anim) anim->SetScene("attack");
        idN = 1;
        return true;
    }
    if (anim) anim->SetScene("idle");
    idN = 0;
    return false;
}

void Monster::March() {
    // A slide that has run into something falls back to chasing.
    if (!(state == State::SLIDING && CanWalk(dir))) Chase();
    SetTarget(dir);
    // SetMove may change pos, so the old cell is kept for SettleMove to compare.
    const Pos before = pos;
    SetMove(dir, !CanWalk(dir));
    SettleMove(before);
    floor = FloorAt(pos);
}

void Monster::SettleMove(Pos before) {
    // A teammate in the way is no prey: without a change of cell the outcome is NOPE.
    const bool prey = target && target->team != team;
    if (prey && !HasProp(Prop::PUSH)) {
        target->Hit(this, false);
        AttackAnim(target);
        state = State::ATTACK;
        return;
    }
    // A pusher has shoved or crushed its prey inside SetMove already; a shove that turned into a
    // bump (the prey was shoved once this half-turn) leaves it where it was.
    state = pos == before ? State::NOPE : State::WALK;
}

bool Monster::DrivesTarget() const {
    return HasProp(Prop::PUSH) && target && (state == State::WALK || state == State::SLIDING);
}

void Monster::Main() {
    Actor::Main();
    if (DrivesTarget())
        if (auto* pushed = dynamic_cast<Actor*>(target)) pushed->Main();
}

void Monster::EndTurn() {
    Actor::EndTurn();
    // A pushed player collects what it was pushed onto.
    if (DrivesTarget())
        if (auto* pushed = dynamic_cast<Actor*>(target)) pushed->EndTurn();
    if (state != State::SLIDING) state = State::IDLE;
}

void Monster::SetDanger() {
    if (race == Race::SLIME && idN != 1) return;
    Actor::SetDanger();
}

void Monster::Hit(Tile* source, bool /*fatal*/) {
    if (hitting_ || !active) return;
    hitting_ = true;
    const Lib* lib = Lib::inst;
    auto debris = [&](const Lib::Sprites Lib::*list) {
        if (!lib) return;
        const Lib::Sprites& l = lib->*list;
        CreateDebris(l.empty() ? nullptr : &l);
    };
    const int32_t dist = DistToPlayer();
    // Gold statues carry PUSH too, so GOLD must be tested first.
    if (HasProp(Prop::GOLD)) {
        debris(&Lib::goldDebris);
        SoundManager::QueueDistSound("kill_statue_gold", dist);
    } else if (HasProp(Prop::PUSH)) {
        debris(&Lib::stoneDebris);
        SoundManager::QueueDistSound("kill_statue", dist);
    } else if (HasProp(Prop::BOMB)) {
        // Without a source the blast starts on the monster's own cell and has no direction.
        if (seams.explode) seams.explode(source ? source->pos : pos, pos, source ? source->dir : NONE);
    } else if (race == Race::SLIME) {
        debris(&Lib::slimeDebris);
        SoundManager::QueueDistSound("kill_blob_" + std::to_string(Rng::GetInt1(3)), dist);
    } else if (race == Race::SKULL) {
        debris(&Lib::skeletonDebris);
        SoundManager::QueueDistSound("kill_skull", dist);
    }
    hitKill = true;
    Kill(true);
    hitting_ = false;
}

}  // namespace tc
