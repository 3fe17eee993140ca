/*
 * Adds a knocked-out state to Monster, held in asleep and the PUSH flag together. Hit sets both,
 * BeginTurn counts down and lifts the flag, and Monster's own turn resumes at 0.
 */
#include "actors/mokujin.h"

#include "audio/sound_manager.h"
#include "board/controller.h"
#include "board/map.h"
#include "gfx/anim.h"
#include "gfx/lib.h"

namespace tc {

Mokujin::Mokujin(std::string_view name_, int32_t x, int32_t y) : Monster(name_, x, y, Race::NONE, Prop::NONE) {}

void Mokujin::OnMade() {
    Monster::OnMade();
    if (map && spriteRender && Lib::inst)
        anim = map->AddAnim(spriteRender, depthSorter, &Lib::inst->mokujinScenes, "idle", false, 0);
}

void Mokujin::BeginTurn() {
    if (asleep <= 0) {
        Monster::BeginTurn();
        return;
    }
    // Out cold it acts on nothing, so nothing of an earlier turn is driven along with it.
    target = nullptr;
    // The old value is tested, so four sleeping turns see 4, 3, 2 and 1, and the last leaves 0.
    const int32_t before = asleep--;
    if (before == 2) {
        if (anim) anim->SetScene("ready");
    } else if (before == 1) {
        if (anim) anim->SetScene("wake");
        SoundManager::QueueDistSound("check_mimic", DistToPlayer(), {}, 1.5f);
        // Must be gone before the next march, since Monster shoves instead of hitting while PUSH
        // is set.
        prop &= ~Prop::PUSH;
    }
}

void Mokujin::SetDanger() {
    if (asleep <= 0) Monster::SetDanger();
}

void Mokujin::Hit(Tile* source, bool fatal) {
    if (!active) return;
    const Lib* lib = Lib::inst;
    if (gc && lib) gc->CreateLeafDebris(ToMapPoint(NONE), lib->leaves, 8, 4);
    const int32_t dist = DistToPlayer();
    if (fatal) {
        if (lib) CreateDebris(&lib->mokujinDebris);
        SoundManager::QueueDistSound("wood-smash", dist);
        hitKill = true;
        Kill(true);
        return;
    }
    // A missing source counts as no fire. A further ordinary hit during sleep starts the count
    // again from 4.
    if (!source || !source->HasProp(Prop::FIRE)) {
        // Knocked out: an inert block until it wakes.
        if (anim) anim->SetScene("sleep");
        asleep = SLEEP;
        prop |= Prop::PUSH;
        return;
    }
    // Burnt by a blast or a fire weapon.
    if (map)
        map->TempAnim(ToPoint(NONE), "mokujinDeath", lib ? &lib->mokujinScenes : nullptr, "death", 0, true, FX_Z,
                      "tile");
    SoundManager::QueueDistSound("mokujin-burn", dist);
    hitKill = true;
    Kill(true);
}

}  // namespace tc
