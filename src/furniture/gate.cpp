/*
 * Runs a breakable door in a room's wall from creation to destruction. Create turns a wall tile
 * into floor and makes the gate on it, and OnMade claims the cell in map->occupied; SetAdvanced
 * can then add the gold look, the arrow and the number. Hit releases the cell, asks the room
 * generator through the seams for the next room and ends in Kill, which clears the extras. The
 * open flag, shared by Hit and Kill, marks a gate that has already been broken.
 */
#include "furniture/gate.h"

#include "audio/sound_manager.h"
#include "board/controller.h"
#include "gfx/anim.h"
#include "gfx/camera_control.h"
#include "gfx/depth_sorter.h"
#include "gfx/lib.h"
#include "gfx/score_gfx.h"

namespace tc {

namespace {

// An index past the end gives the test texture, or null when no library is loaded, so a short
// sprite list is never read out of bounds.
const platform::Sprite* Nth(const Lib::Sprites& list, size_t i) {
    return i < list.size() ? list[i] : (Lib::inst ? Lib::inst->texTest : nullptr);
}

}  // namespace

Gate::Gate(std::string_view name_, int32_t x, int32_t y, Room* room_, Oblong roomRect, int32_t roomId_)
    : Tile(name_, x, y, "entity"), room(room_), roomRect_(roomRect) {
    roomId = roomId_;
    prop |= Prop::GATE;
    // An empty rectangle, the default, skips the tests and leaves dir alone. A corner lies on two
    // sides and the first match wins: in a 5 by 4 room at (0, 0), cell (4, 0) gives UP, while (4,
    // 2) gives RIGHT because 0 + 5 - 1 = 4.
    if (roomRect.width > 0 && roomRect.height > 0) {
        if (y == roomRect.y) {
            dir = UP;
        } else if (x == roomRect.x) {
            dir = LEFT;
        } else if (x == roomRect.x + roomRect.width - 1) {
            dir = RIGHT;
        } else if (y == roomRect.y + roomRect.height - 1) {
            dir = DOWN;
        }
    }
}

void Gate::OnMade() {
    if (!map) return;
    map->occupied[pos] = this;
    const Lib* lib = Lib::inst;
    if (lib && spriteRender) spriteRender->sprite = dir == UP || dir == DOWN ? lib->gateFace : lib->gateSide;
    if (lib) FlankPassage(pos, dir, Nth(lib->procBorder, 1));
}

Gate* Gate::Create(Tile* t, Room* room, Oblong roomRect, int32_t roomId, bool spawn) {
    if (!t || !map) return nullptr;
    t->prop |= Prop::WALKABLE;
    t->zPos = 0;
    if (t->depthSorter) t->depthSorter->zPos = 0;
    if (Lib::inst && t->spriteRender) t->spriteRender->sprite = Nth(Lib::inst->procFloor, 0);
    Gate* g = map->Make<Gate>("Gate", t->pos.x, t->pos.y, room, roomRect, roomId);
    if (spawn && g) {
        g->SetSpawn();
        if (seams.fadeIn) seams.fadeIn(*g);
    }
    return g;
}

// Digits are counted by dividing by ten: n = 12 makes 2 digits, so a = 6 * 2 + 10 = 22 and a gate
// facing RIGHT gets (22, 0, 0). Zero counts as one digit.
platform::Vec3 Gate::NumberOffset(Dir facing, int32_t n) {
    int32_t digits = 1;
    for (int32_t v = n; v >= 10; v /= 10) ++digits;
    const float a = float(6 * digits + 10);
    switch (facing) {
        case UP: return {0, 32, 0};
        case DOWN: return {0, -16, 0};
        case RIGHT: return {a, 0, 0};
        case LEFT: return {-a, 0, 0};
        default: return {};
    }
}

void Gate::SetAdvanced() {
    advance = true;
    const Lib* lib = Lib::inst;
    if (!map || !lib) return;
    const std::string scene(DIR_TO_STRING[dir]);
    if (spriteRender) {
        // The earlier animation is switched off first, so that it does not go on driving the
        // renderer the gold one is about to use.
        if (anim) anim->active = false;
        anim = map->AddAnim(spriteRender, depthSorter, &lib->goldGateScenes, scene, false, 0);
    }
    if (gc) {
        // The arrow stands on the room's side of the gate.
        const Pos inside = pos.Dir(FLIP_DIR[dir]);
        platform::SpriteRenderer* r = gc->CreateSpriteObj(Nth(lib->arrowUp, 0), PointAtTile(inside), "tile",
                                                          "gateArrow", nullptr, true);
        if (DepthSorter* ds = DepthSorter::last) ds->zPos = ARROW_Z;
        arrow = map->AddAnim(r, DepthSorter::last, &lib->arrowScenes, scene, false, 0);
        const int32_t n = (seams.roomCount ? seams.roomCount() : 0) + 1;
        score = std::make_shared<ScoreGfx>(PointAtTile(pos) + NumberOffset(dir, n), lib->roomDigits, n, 3, 1, 1);
        gc->gfxs.push_back(score);
    }
}

void Gate::Hit(Tile* source, bool /*fatal*/) {
    if (!gc || !source || source != gc->player || open) return;
    if (gc->camControl) gc->camControl->ShakeDir(source->dir, 8);
    const Lib* lib = Lib::inst;
    if (lib) CreateDebris(advance ? &lib->goldGateDebris : &lib->gateDebris, advance ? lib->goldGateSetDebris : lib->gateSetDebris);
    SoundManager::QueueDistSound(advance ? "door_smash_gold" : "door_smash", DistTo(gc->player));
    if (map) {
        if (Tile* floor = map->TileAt(pos)) floor->prop = floor->prop & ~Prop::WALL;
        if (map->occupied.GetOr(pos, nullptr) == this) map->occupied.erase(pos);
    }
    // Set ahead of createRoom and Kill: a second Hit now returns early, and Kill skips the release
    // of the cell already done above.
    open = true;
    if (advance && seams.incrementRoom) seams.incrementRoom();
    if (map && seams.createRoom) seams.createRoom(gc->player->pos, pos, map->tiles, dir, room);
    hitKill = true;
    Kill(true);
}

void Gate::Kill(bool pool) {
    if (!Killed()) {
        if (!open && map && map->occupied.GetOr(pos, nullptr) == this) map->occupied.erase(pos);
        if (arrow) {
            if (gc && arrow->renderer) gc->DestroySpriteObj(arrow->renderer, arrow->depthSorter, true);
            arrow->active = false;
            arrow = nullptr;
        }
        // gc->gfxs holds a second shared owner, so the reset only drops the gate's share and the
        // number can fade out after the gate is gone.
        if (score) {
            score->fade = true;
            score.reset();
        }
    }
    Tile::Kill(pool);
}

}  // namespace tc
