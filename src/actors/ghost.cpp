/*
 * Drives a body whose place on the board is its entry in map->reserved, which must change whenever
 * pos does: OnMade enters it, BeginTurn moves it and Kill removes it. BeginTurn takes a direction
 * from Chase, then waits, attacks from its cell or drifts on. A second sprite follows the body in
 * Main, which fades between the two by comparing the present cell with `hidden_`, stored at the
 * last EndTurn.
 */
#include "actors/ghost.h"

#include <climits>

#include "audio/sound_manager.h"
#include "board/controller.h"
#include "board/map.h"
#include "gfx/anim.h"
#include "gfx/depth_sorter.h"
#include "gfx/lib.h"

namespace tc {

namespace {

using Prop = Tile::Prop;

void SetColour(platform::SpriteRenderer* r, const Actor::FadeTable& table, int32_t framesLeft) {
    if (!r) return;
    // A frame with no entry in the table keeps the colour set before.
    if (const platform::Color* c = table.Find(framesLeft)) r->color = *c;
}

}  // namespace

Ghost::Ghost(std::string_view name_, int32_t x, int32_t y) : Actor(name_, x, y, false) {
    prop |= Prop::MONSTER | Prop::SURVIVE_ROOM;
}

void Ghost::OnMade() {
    if (!map) return;
    map->enemyActors.push_back(this);
    map->playerTargets.push_back(this);
    map->reserved[pos] = this;
    const Lib* lib = Lib::inst;
    if (spriteRender && lib) anim = map->AddAnim(spriteRender, depthSorter, &lib->ghostScenes, "idle", false, 0);
    if (!gc) return;
    const platform::Sprite* look = lib ? (lib->ghostHide.empty() ? lib->texTest : lib->ghostHide.front()) : nullptr;
    hideRender = gc->CreateSpriteObj(look, PointAtTile(pos), "tile", "hide", nullptr, true);
    // `last` is shared, so it is read right after CreateSpriteObj, with no other sprite made in
    // between.
    hideDepthSorter = DepthSorter::last;
    if (hideDepthSorter) hideDepthSorter->zPos = FX_Z;
    if (hideRender) {
        // The peeking sprite starts as if its fade-out had one frame left.
        SetColour(hideRender, FADE_OUT, 1);
        hideAnim = map->AddAnim(hideRender, hideDepthSorter, lib ? &lib->ghostScenes : nullptr, "hide", false, 0);
    }
}

void Ghost::Chase() {
    const Tile* player = PlayerTile();
    const auto* playerActor = dynamic_cast<const Actor*>(player);
    Dir best = NONE;
    if (map && player && !(playerActor && playerActor->stealthed > 0)) {
        int32_t bestDist = INT32_MAX;
        for (const Dir d : TurnOrder()) {
            const Pos p = pos.Dir(d);
            if (ReservedAt(p)) continue;
            // A body of the player's side does not rule the cell out, so that BeginTurn can attack
            // it there.
            if (const Tile* occ = OccupantAt(p); occ && (occ->team == team || occ->HasProp(Prop::ENEMY_IGNORE)))
                continue;
            // Walls and pits are no obstacle; cover and the floors the chase avoids are.
            if (const Tile* f = FloorAt(p);
                f && (f->HasProp(Prop::STEALTH) || f->HasProp(Prop::FOG) || f->HasProp(Prop::NO_AI_FLOOD)))
                continue;
            const int32_t dist = p.DistTo(player->pos);
            // On a tie the current heading wins, otherwise the first in TurnOrder. With the player
            // 2 right and 2 down, both steps leave 3, and a ghost already heading down keeps going
            // down.
            if (dist < bestDist || (dist == bestDist && d == dir)) {
                best = d;
                bestDist = dist;
            }
        }
    }
    dir = best;
}

void Ghost::BeginTurn() {
    Chase();
    SetTarget(dir);
    // With dir NONE this is the ghost's own cell, held by its own reservation, so a ghost with
    // nowhere to go waits here too.
    if (ReservedAt(pos.Dir(dir))) {
        state = State::IDLE;
    } else if (target && target->team != team) {
        // The true makes this a bump: pos stays, and so the reservation needs no change.
        SetMove(dir, true);
        Tile* prey = target;
        prey->Hit(this, false);
        AttackAnim(prey);
        state = State::ATTACK;
    } else {
        // The reservation moves with the ghost; being no solid body it leaves `occupied` alone.
        if (map && ReservedAt(pos) == this) map->reserved.erase(pos);
        // SetMove changes pos, the key of both map writes, so the old entry is erased before it
        // and the new one made after.
        SetMove(dir, false);
        state = State::WALK;
        if (map) map->reserved[pos] = this;
    }
    floor = FloorAt(pos);
}

void Ghost::Main() {
    Actor::Main();
    if (hideRender && hideRender->node && spriteObj) hideRender->node->localPosition = spriteObj->localPosition;
    if (!map) return;
    const bool hiddenNow = map->Hidden(pos);
    const int32_t left = MoveCount();
    // `hidden_` keeps last turn's answer until EndTurn, so the frames of one move go on with the
    // same fade, each taking its colour from the frames left.
    if (hiddenNow && !hidden_) {
        SetColour(hideRender, FADE_IN, left);
        SetColour(spriteRender, FADE_OUT, left);
    } else if (!hiddenNow && hidden_) {
        SetColour(hideRender, FADE_OUT, left);
        SetColour(spriteRender, FADE_IN, left);
    }
}

void Ghost::EndTurn() {
    Actor::EndTurn();
    state = State::IDLE;
    hidden_ = map && map->Hidden(pos);
    if (hidden_) shadowHidden = true;
}

void Ghost::Hit(Tile* /*source*/, bool /*fatal*/) {
    if (!active) return;
    if (map)
        map->TempAnim(ToPoint(NONE), "ghostDeath", Lib::inst ? &Lib::inst->ghostScenes : nullptr, "death", 0, true,
                      FX_Z, "tile");
    SoundManager::QueueDistSound("kill_ghost", DistToPlayer());
    hitKill = true;
    Kill(true);
}

void Ghost::Kill(bool pool) {
    // Guards against a second Kill destroying the peeking sprite twice. The pointers are nulled
    // because Main tests hideRender before using it.
    if (!Killed()) {
        if (hideAnim) hideAnim->active = false;
        if (map && ReservedAt(pos) == this) map->reserved.erase(pos);
        if (gc && hideRender) gc->DestroySpriteObj(hideRender, hideDepthSorter, pool);
        hideRender = nullptr;
        hideDepthSorter = nullptr;
        hideAnim = nullptr;
    }
    Actor::Kill(pool);
}

}  // namespace tc
