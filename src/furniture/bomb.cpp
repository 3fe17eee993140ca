/*
 * Turns a hit on a bomb into a blast that claims the cells around it, hits what stands there, and
 * re-enters Hit and Explode when that is another bomb. The chain runs as plain recursion and
 * shares the static hitMap. The outermost Explode creates that map and clears it at the end, and
 * its presence tells an inner call that it is part of a chain.
 */
#include "furniture/bomb.h"

#include "actors/actor.h"
#include "audio/sound_manager.h"
#include "board/controller.h"
#include "board/map.h"
#include "gfx/anim.h"
#include "gfx/lib.h"

namespace tc {

namespace {

// A bang on a cell, delayed by some frames.
void Bang(Pos p, int32_t delay) {
    if (!Tile::map) return;
    Tile::map->TempAnim(Tile::PointAtTile(p), "bang", Lib::inst ? &Lib::inst->bangScenes : nullptr, "idle",
                        delay, true, Tile::FX_Z, "tile");
}

}  // namespace

Bomb::Bomb(std::string_view name_, int32_t x, int32_t y, bool solid_)
    : Tile(name_, x, y, "entity"), solid(solid_) {
    prop |= Prop::BOMB | Prop::FIRE;
}

void Bomb::OnMade() {
    if (!map || !solid) return;
    map->occupied[pos] = this;
    map->playerTargets.push_back(this);
    if (spriteRender && Lib::inst)
        anim = map->AddAnim(spriteRender, depthSorter, &Lib::inst->bombScenes, "idle", false, 0);
}

// With a source, its cell and facing shape the sweep; with none, the bomb's own cell and NONE give
// a burst on the whole ring.
void Bomb::Hit(Tile* source, bool /*fatal*/) {
    // The blast's own centre may reach the bomb that set it off: it is going already.
    if (!active || exploding_) return;
    // The bomb stays active and on its cell until Kill below, so this flag is what stops the
    // recursion from entering it again.
    exploding_ = true;
    Explode(source ? source->pos : pos, pos, source ? source->dir : NONE);
    exploding_ = false;
    hitKill = true;
    Kill(true);
}

void Bomb::Kill(bool pool) {
    // The cell is freed only if it still holds this bomb, so a tile that has taken the cell since
    // is left in place.
    if (map && map->occupied.GetOr(pos, nullptr) == this) map->occupied.erase(pos);
    Tile::Kill(pool);
}

int32_t Bomb::SweepStart(Dir dir) {
    switch (dir) {
        case UP:
            return 5;
        case RIGHT:
            return 7;
        case DOWN:
            return 1;
        case LEFT:
            return 3;
        default:
            return 0;
    }
}

Tile* Bomb::BombSource() {
    if (!bombSource_) {
        bombSource_ = std::make_unique<Tile>("BombSource", 0, 0, std::nullopt);
        bombSource_->prop |= Prop::BOMB | Prop::FIRE;
    }
    return bombSource_.get();
}

void Bomb::ResetClassState() {
    hitMap.reset();
    bombSource_.reset();
}

void Bomb::Explode(Pos source, Pos pos, Dir dir) {
    Map* m = map;
    if (!m) return;
    const bool owner = !hitMap;
    if (owner) {
        hitMap.emplace();
        (*hitMap)[pos] = 1;
    }
    Tile* blast = BombSource();
    auto claimed = [](Pos p) {
        const auto it = hitMap->find(p);
        return it == hitMap->end() ? 0 : it->second;
    };
    const bool directional = dir != NONE;
    // The first blast runs at level 1, the level its centre was given. A bomb on a cell claimed at
    // level 1 runs at 2, and one it sets off in a cell of its own runs at 3.
    const int32_t level = owner ? claimed(pos) : claimed(pos) + 1;

    std::vector<Pos> ring = pos.GetNeighbours(true, !directional);
    // The whole ring is claimed before anything is hit, because a hit can start another blast at
    // once. try_emplace leaves earlier claims as they are. The attacker's cell stays unclaimed by
    // this blast.
    for (const Pos& p : ring) {
        if (directional && p == source) continue;
        hitMap->try_emplace(p, level);
    }

    // The bang on the centre waits longer the deeper the blast is in the chain: 0 for level 1, 1
    // for level 2.
    Bang(pos, level - 1);

    if (!directional && claimed(pos) == level) {
        Tile* first = m->GetEntity(pos);
        if (first) first->Hit(blast, false);
        // The first hit may empty the cell and let another entity show up there, hence the second
        // lookup. Comparing the pointers keeps one entity from being hit twice.
        Tile* second = m->GetEntity(pos);
        if (second && second != first) second->Hit(blast, false);
    }

    const int32_t start = SweepStart(dir);
    // Facing UP starts at index 5 (down-left) and passes left and up-left to reach up at i = 3. At
    // level 1 the bang delays are 7, 5, 3, 1, then 3, 5, 7 on the right-hand side. The last step,
    // index 4, is the attacker's cell and is skipped.
    for (int32_t i = 0; i < 8; ++i) {
        const Pos p = ring[size_t((start + i) % 8)];
        if (directional && p == source) continue;
        if (claimed(p) != level) continue;
        if (Tile* t = m->GetEntity(p)) t->Hit(blast, false);
        const Tile* floor = m->TileAt(p);
        // The entity has been hit by now whatever the floor is; a wall or a missing floor tile
        // only goes without the bang.
        if (floor && !floor->HasProp(Prop::WALL)) Bang(p, directional ? level + 2 * Stagger(i) : 0);
    }

    const Tile* player = gc ? gc->player : nullptr;
    const Pos playerCell = player ? player->pos : pos;
    if (Actor::seams.shakeDist) Actor::seams.shakeDist(pos, playerCell, 10, 6);
    SoundManager::QueueDistSound("bomb_explode", playerCell.DistTo(pos));

    if (owner) hitMap.reset();
}

}  // namespace tc
