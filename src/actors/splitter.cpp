#include "actors/splitter.h"

#include <string>

#include "actors/flame.h"
#include "audio/sound_manager.h"
#include "board/map.h"
#include "core/rng.h"
#include "gfx/anim.h"
#include "gfx/lib.h"

namespace tc {

Splitter::Splitter(std::string_view name_, int32_t x, int32_t y, Prop addProp)
    : Monster(name_, x, y, Race::NONE, Prop::NONE) {
    prop |= addProp;
    if (HasProp(Prop::GOLD)) spawned = "Coin";
}

void Splitter::OnMade() {
    // A gold splitter is no statue: it is listed like any monster and animated below.
    if (map) {
        map->enemyActors.push_back(this);
        map->playerTargets.push_back(this);
    }
    if (!map || !spriteRender || !Lib::inst) return;
    const SceneSet* set = HasProp(Prop::GOLD) ? &Lib::inst->splitterGoldScenes : &Lib::inst->splitterScenes;
    anim = map->AddAnim(spriteRender, depthSorter, set, idN == 1 ? "attack" : "idle", false, 0);
}

void Splitter::BeginTurn() {
    // It keeps a slime's beat: one turn in its attack pose, then it acts.
    if (WaitsOutItsBeat()) return;
    March();
}

void Splitter::SetDanger() {
    if (idN == 1) Actor::SetDanger();
}

void Splitter::Hit(Tile* source, bool /*fatal*/) {
    if (!active) return;
    const int32_t n = idN == 1 ? 1 : 2;
    // The side the blow came from stays clear.
    const Dir from = source ? FLIP_DIR[source->dir] : NONE;
    const bool byFire = dynamic_cast<const Flame*>(source) != nullptr;
    for (const Dir d : DIRS) {
        if (d == from || !map || !CreateTile) continue;
        const Pos p = pos.Dir(d);
        const Tile* f = FloorAt(p);
        if (!f || !f->HasProp(Prop::WALKABLE) || OccupantAt(p) || map->reserved.GetOr(p, nullptr)) continue;
        Tile* slime = CreateTile("Slime" + std::to_string(n), p.x, p.y, "entity");
        if (!slime) continue;
        slime->SetSpawn();
        // Split by a flame, the slimes act at once.
        if (byFire)
            if (auto* a = dynamic_cast<Actor*>(slime)) a->state = State::IDLE;
    }
    SoundManager::QueueDistSound("kill_blob_" + std::to_string(Rng::GetInt1(3)), DistToPlayer());
    if (const Lib* lib = Lib::inst) CreateDebris(&lib->slimeDebris);
    hitKill = true;
    Kill(true);
}

}  // namespace tc
