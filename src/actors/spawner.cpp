/*
 * Counts down turns and makes a tile of the spawned kind beside itself when the count runs out.
 * OnMade lists it with the map and builds the icon and sign sprites, SetDelay and SetSpawned
 * configure it, and BeginTurn drives the cycle through ShowIcon and Chase. Chase leaves its choice
 * in dir, which BeginTurn reads at once. The sprites are optional: without them the countdown and
 * the spawning still run.
 */
#include "actors/spawner.h"

#include <algorithm>
#include <climits>

#include "audio/sound_manager.h"
#include "board/controller.h"
#include "board/map.h"
#include "gfx/anim.h"
#include "gfx/depth_sorter.h"
#include "gfx/lib.h"
#include "platform/log.h"

namespace tc {

Spawner::Spawner(std::string_view name_, int32_t x, int32_t y) : Actor(name_, x, y, true) {
    prop |= Prop::MONSTER;
}

void Spawner::OnMade() {
    if (!map) return;
    map->enemyActors.push_back(this);
    map->playerTargets.push_back(this);
    const Lib* lib = Lib::inst;
    if (!lib) return;
    if (spriteRender) anim = map->AddAnim(spriteRender, depthSorter, &lib->spawnerScenes, "idle", false, 0);
    if (!gc) return;
    iconRender_ = gc->CreateSpriteObj(lib->blank, ToPoint(NONE) + platform::Vec3{8, 0, 0}, "tile", "spawnerIcon",
                                      nullptr, true);
    // DepthSorter::last must be read before the next CreateSpriteObj, or the icon would be given
    // the sign's sorter.
    iconDepthSorter_ = DepthSorter::last;
    if (iconDepthSorter_) iconDepthSorter_->zPos = OBJ_Z - 0.01f;
    if (iconRender_)
        iconAnim_ = map->AddAnim(iconRender_, iconDepthSorter_, &lib->spawnerIconScenes, "hidden", false, 0);
    signRender_ = gc->CreateSpriteObj(lib->blank, ToPoint(NONE), "tile", "spawnerSign", nullptr, true);
    signDepthSorter_ = DepthSorter::last;
    if (signDepthSorter_) signDepthSorter_->zPos = OBJ_Z - 0.02f;
    if (signRender_)
        signAnim_ = map->AddAnim(signRender_, signDepthSorter_, &lib->spawnerSignScenes, "hidden", false, 0);
}

void Spawner::SetDelay(int32_t value) {
    askedDelay = value;
    // A delay of 0 would never come round again.
    delay = std::max(value, 1);
    // The countdown restarts as well, so changing the delay mid-cycle drops the turns already
    // counted. A value of 0 leaves askedDelay at 0 but delay and count at 1.
    count = delay;
}

void Spawner::SetSpawned(std::string_view name_) {
    spawned = std::string(name_);
    iconStr_ = spawned.empty() ? std::string() : PrefixAndNumber(spawned, idN);
}

void Spawner::Chase() {
    const Tile* player = PlayerTile();
    int32_t best = INT32_MAX;
    Dir bestDir = NONE;
    if (map && player) {
        // An equal distance wins only for the current dir, so the spawner keeps its side;
        // otherwise the first such cell in TurnOrder stays. With no free cell or no player, dir
        // becomes NONE and BeginTurn skips the spawn.
        for (const Dir d : TurnOrder()) {
            const Pos p = pos.Dir(d);
            if (!FloorAt(p) || !map->walkDist.Get(p) || map->reserved.GetOr(p, nullptr) || OccupantAt(p)) continue;
            const int32_t dist = p.DistTo(player->pos);
            if (dist < best || (dist == best && d == dir)) {
                best = dist;
                bestDir = d;
            }
        }
    }
    dir = bestDir;
}

void Spawner::ShowIcon() {
    if (iconStr_.empty() || !iconAnim_) return;
    const std::string scene = "in" + iconStr_;
    if (iconAnim_->scenes && iconAnim_->scenes->contains(scene)) {
        iconAnim_->SetScene(scene);
        // Set only when a scene really played, so BeginTurn plays "out" only on an icon that came
        // in.
        iconShown_ = true;
        return;
    }
    if (!iconMissingLogged_)
        platform::Log::Line("spawner has no icon for: " + iconStr_, platform::LogLevel::Warning);
    iconMissingLogged_ = true;
}

void Spawner::BeginTurn() {
    // The old count is tested. With delay 4 the turns see 4, 3, 2, 1: the warning rises on the
    // third and the spawn comes on the fourth. With delay 1 the value 2 never comes up, so there
    // is no warning.
    const int32_t c = count--;
    if (c == 2) {
        ShowIcon();
        if (signAnim_) signAnim_->SetScene("in");
    }
    if (c != 1) return;
    Chase();
    if (dir != NONE && !spawned.empty() && CreateTile) {
        const Pos p = pos.Dir(dir);
        if (Tile* t = CreateTile(spawned, p.x, p.y, "entity")) {
            t->SetSpawn();
            if (anim) anim->SetScene("create");
        }
    }
    if (iconShown_ && iconAnim_) iconAnim_->SetScene("out");
    iconShown_ = false;
    if (signAnim_) signAnim_->SetScene("out");
    // The count restarts even when nothing was made, so a blocked spawner waits a whole delay
    // before trying again.
    count = delay;
}

void Spawner::EndTurn() {
    Actor::EndTurn();
    state = State::IDLE;
}

void Spawner::Hit(Tile* /*source*/, bool /*fatal*/) {
    if (!active) return;
    if (const Lib* lib = Lib::inst) CreateDebris(&lib->spawnerDebris);
    SoundManager::QueueDistSound("brain_death", DistToPlayer());
    hitKill = true;
    Kill(true);
}

void Spawner::Kill(bool pool) {
    // The cleanup runs once; a repeated Kill goes straight to the base. The kind is cleared before
    // Actor::Kill, so the base finds nothing to release.
    if (!Killed()) {
        spawned.clear();
        // Only a claim of its own: the cell may be another's landing.
        if (map && map->reserved.GetOr(pos, nullptr) == this) map->reserved.erase(pos);
        // The animations are switched off before the renderers they draw on are destroyed, and the
        // pointers are then nulled so that ShowIcon and BeginTurn skip them.
        for (Anim* a : {iconAnim_, signAnim_})
            if (a) a->active = false;
        if (gc) {
            if (iconRender_) gc->DestroySpriteObj(iconRender_, iconDepthSorter_, true);
            if (signRender_) gc->DestroySpriteObj(signRender_, signDepthSorter_, true);
        }
        iconRender_ = signRender_ = nullptr;
        iconAnim_ = signAnim_ = nullptr;
        iconDepthSorter_ = signDepthSorter_ = nullptr;
        iconAnim_ = signAnim_ = nullptr;
    }
    Actor::Kill(pool);
}

}  // namespace tc
