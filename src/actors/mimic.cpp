/*
 * Puts a dormant state in front of Monster's behaviour. BeginTurn and SetDanger pass on to Monster
 * once awake is set, and nothing here clears it again. Hit works in either state.
 */
#include "actors/mimic.h"

#include "audio/sound_manager.h"
#include "board/map.h"
#include "core/rng.h"
#include "gfx/anim.h"
#include "gfx/lib.h"

namespace tc {

namespace {

// The distance at which the player wakes a mimic.
constexpr int32_t kWakeDistance = 2;

}  // namespace

// Race::NONE keeps Monster::OnMade from adding a skull or slime animation, which leaves the sprite
// free for the chest's own.
Mimic::Mimic(std::string_view name_, int32_t x, int32_t y) : Monster(name_, x, y, Race::NONE, Prop::NONE) {
    spawned = "Coin";
}

void Mimic::OnMade() {
    Monster::OnMade();
    if (map && spriteRender && Lib::inst)
        anim = map->AddAnim(spriteRender, depthSorter, &Lib::inst->mimicScenes, "wait", false, 0);
}

void Mimic::BeginTurn() {
    if (awake) {
        Monster::BeginTurn();
        return;
    }
    const Tile* player = PlayerTile();
    // The limit is inclusive: at distance 2 it wakes, at 3 it stays shut.
    if (!player || !player->active || DistTo(player) > kWakeDistance) return;
    // The waking turn is spent opening.
    if (anim) anim->SetScene("open");
    SoundManager::QueueDistSound("check_mimic", DistToPlayer(), {}, 1.5f);
    awake = true;
}

void Mimic::SetDanger() {
    if (awake) Monster::SetDanger();
}

void Mimic::Hit(Tile* /*source*/, bool /*fatal*/) {
    if (!active) return;
    const float u = Rng::GetFloat(1);
    if (dropFor) {
        if (std::string drop = dropFor(u); !drop.empty()) spawned = std::move(drop);
    }
    SoundManager::QueueDistSound("wood-smash", DistToPlayer());
    if (const Lib* lib = Lib::inst) CreateDebris(&lib->mimicDebris, lib->mimicSetDebris);
    hitKill = true;
    Kill(true);
}

}  // namespace tc
