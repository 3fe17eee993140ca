/*
 * Flies a burning body one cell per turn along a fixed direction until it meets something or its
 * life runs out. BeginTurn settles what can be known before the move, such as a wall or a body
 * ahead, and EndTurn settles what the other actors' moves brought about. `dead` links the two: it
 * is set when a body ahead was already hit, so that the ball still glides in and bursts on
 * arrival.
 */
#include "actors/fireball.h"

#include "audio/sound_manager.h"
#include "board/map.h"
#include "gfx/anim.h"
#include "gfx/depth_sorter.h"
#include "gfx/lib.h"

namespace tc {

// Not solid, so it takes no cell in `occupied`, and OccupantAt(pos) finds some other body sharing
// its cell.
FireBall::FireBall(std::string_view name_, int32_t x, int32_t y, Dir facing) : Actor(name_, x, y, false) {
    dir = facing;
    prop |= Prop::FIRE;
    state = State::WALK;
    stealthDanger = true;
}

void FireBall::OnMade() {
    if (!map) return;
    map->enemyActors.push_back(this);
    if (spriteObj) spriteObj->localPosition = ToPoint(NONE);
    if (depthSorter) depthSorter->zPos += dir == UP ? Y_OFFSET_UP : Y_OFFSET;
    if (spriteRender && Lib::inst)
        anim = map->AddAnim(spriteRender, depthSorter, &Lib::inst->fireBallScenes, "idle", false, 0);
    SetSpriteDir(NONE, dir);
    alpha = 0;
    if (spriteRender) spriteRender->color.a = 0;
}

platform::Vec3 FireBall::ToPoint(Dir d) const {
    return Tile::ToPoint(d) + platform::Vec3{0, d == UP ? Y_OFFSET_UP : Y_OFFSET, 0};
}

void FireBall::SetSpriteDir(Dir /*oldDir*/, Dir newDir) {
    rotation = DIR_TO_ROT[FLIP_DIR[newDir]];
    if (spriteObj) spriteObj->localRotation = rotation;
}

void FireBall::Bang() {
    SoundManager::QueueDistSound("fireball", DistToPlayer());
    if (map)
        map->TempAnim(PointAtTile(pos), "bang", Lib::inst ? &Lib::inst->bangScenes : nullptr, "idle", 0, true, FX_Z,
                      "tile");
}

void FireBall::BurstAndDie() {
    Bang();
    Kill(true);
}

void FireBall::BeginTurn() {
    // The first turn skips the head-on test but still checks the cell ahead and moves.
    if (spawning) {
        spawning = false;
    } else if (Tile* here = OccupantAt(pos); here && here->dir == FLIP_DIR[dir]) {
        // It walked into the fireball head-on.
        if (!here->HasProp(Prop::FIRE_PROOF)) here->Hit(this, false);
        BurstAndDie();
        return;
    }
    const Pos ahead = pos.Dir(dir);
    if (const Tile* f = FloorAt(ahead); f && f->HasProp(Prop::WALL)) {
        BurstAndDie();
        return;
    }
    if (Tile* body = OccupantAt(ahead)) {
        if (body->HasProp(Prop::FIRE_PROOF)) {
            BurstAndDie();
            return;
        }
        // The other side burns now; its own side is flown into and burns at the end of the turn.
        if (body->team != team) {
            body->Hit(this, false);
            dead = true;
        }
    }
    SetMove(dir, false);
}

void FireBall::Main() {
    if (alpha < 1) {
        // Fades in over two frames, 0 to 0.5 to 1, within the first turn's three.
        alpha += 0.5f;
        if (spriteRender) spriteRender->color.a = alpha;
    }
    Actor::Main();
}

void FireBall::EndTurn() {
    if (dead) {
        BurstAndDie();
        return;
    }
    // Say the ball flew right from cell 2 to 3 while a body walked left from 3 to 2: that body now
    // stands on oldPos facing the ball. The ball is put back first because the burst is drawn at
    // pos.
    if (Tile* back = OccupantAt(oldPos);
        oldPos != pos && back && !back->HasProp(Prop::FIRE_PROOF) && back->dir == FLIP_DIR[dir]) {
        // The two passed through each other.
        back->Hit(this, false);
        pos = oldPos;
        if (spriteObj) spriteObj->localPosition = ToPoint(NONE);
        BurstAndDie();
        return;
    }
    if (Tile* here = OccupantAt(pos)) {
        if (!here->HasProp(Prop::FIRE_PROOF)) here->Hit(this, false);
        BurstAndDie();
        return;
    }
    // Counts down once per turn survived: a life of 2 lasts through this turn and ends on the
    // next, fading without a burst.
    if (--life <= 0) {
        fadeKill = true;
        Kill(true);
    }
    ++turnCount;
}

void FireBall::SetDanger() {
    if (!map) return;
    const Pos ahead = pos.Dir(dir);
    map->dangerMap[ahead] = true;
    // A player straight ahead who steps toward the ball would meet it head-on, so the ball's own
    // cell is a threat too.
    if (const Tile* player = PlayerTile(); player && player->pos == ahead) map->dangerMap[pos] = true;
}

void FireBall::Hit(Tile* /*source*/, bool /*fatal*/) {
    Kill(true);
}

void FireBall::Kill(bool pool) {
    if (active) Actor::Kill(pool);
}

}  // namespace tc
