/*
 * Carries a switch from footstep to effect. A step trigger only records in covered whether a
 * qualifying tile is on the switch; CheckCovered later turns that flag into a press or release and
 * calls Activate or Deactivate. Those set power, pass it to the targets when SlaveCheck agrees,
 * and have a powered master with a complete group update its own targets. The group shares lookAt,
 * which holds a press back while the camera shows the targets.
 */
#include "board/switch.h"

#include <algorithm>

#include "audio/sound_manager.h"
#include "board/controller.h"
#include "gfx/anim.h"
#include "gfx/camera_control.h"
#include "gfx/gfx.h"
#include "gfx/lib.h"

namespace tc {

Switch::Switch(std::string_view name_, int32_t x, int32_t y) : Tile(name_, x, y, "entity") {
    // An id not matched here keeps the default soft mode and its press sound. No id selects TOGGLE
    // or TIMER; those need mode set after construction.
    if (id == "HardSwitch") {
        mode = Mode::HARD;
    } else if (id == "SecretSwitch") {
        mode = Mode::HARD;
        silent = true;
    } else if (id == "KillSwitch") {
        mode = Mode::KILL;
        silent = true;
    } else if (id == "AreaSwitch") {
        mode = Mode::AREA;
        silent = true;
    }
}

void Switch::OnMade() {
    if (!map) return;
    const SceneSet* scenes = nullptr;
    if (Lib::inst) {
        if (id == "SoftSwitch") scenes = &Lib::inst->softSwitchScenes;
        if (id == "HardSwitch") scenes = &Lib::inst->hardSwitchScenes;
    }
    if (scenes && spriteRender) anim = map->AddAnim(spriteRender, depthSorter, scenes, "up", false, 0);
    if (mode == Mode::KILL) return;
    if (mode == Mode::AREA) {
        AddTrigger(pos);
    } else {
        map->AddStepTrigger(pos, OwnTrigger());
    }
    map->coverable.push_back(this);
}

Map::StepTrigger Switch::OwnTrigger() {
    return Map::StepTrigger::Of<&Switch::StepTrigger>(this);
}

int32_t Switch::DistToPlayer() const {
    return gc ? DistTo(gc->player) : 0;
}

void Switch::StepTrigger(Tile* t, bool entering) {
    if (!t) return;
    bool qualifies = false;
    if (id == "AreaSwitch" || id == "SecretSwitch") {
        qualifies = gc && t == gc->player;
    } else if (id == "SoftSwitch") {
        qualifies = true;
    } else {
        qualifies = t->team == Team::PLAYER && !t->HasProp(Prop::COLLECTIBLE);
    }
    // All cells of an area switch write this one flag, so the last call wins: a move between two
    // of its cells keeps it covered only if the leaving call comes before the entering one.
    if (qualifies) covered = entering;
}

void Switch::AddTrigger(Pos p) {
    if (!map || triggers.contains(p)) return;
    const Map::StepTrigger call = OwnTrigger();
    map->AddStepTrigger(p, call);
    triggers.emplace(p, call);
}

void Switch::ForgetTiles(const TileSet& gone) {
    Tile::ForgetTiles(gone);
    // These are plain pointers to tiles about to be freed, so each must go now. A slaves list
    // emptied here still passes SlaveCheck.
    std::erase_if(targets, [&](const Tile* t) { return gone.count(t) > 0; });
    if (master && gone.count(master)) master = nullptr;
    if (slaves) std::erase_if(*slaves, [&](const Switch* s) { return gone.count(s) > 0; });
}

void Switch::CheckCovered() {
    // Power is not set yet, hence GroupPowered(true), which counts this switch as on. The early
    // return below leaves state UP, so the press is still pending when the callback runs.
    if (covered && lookAt && GroupPowered(true)) {
        const std::vector<Tile*>& look = targets.empty() && master ? master->targets : targets;
        CameraControl* camera = gc ? gc->camControl.get() : nullptr;
        if (camera && !CameraControl::LookedAt(look, 2)) {
            // The player's glide stops where it is while the camera looks; the press happens
            // when the camera is on the targets, with lookAt cleared for the group.
            if (gc->player && gc->player->gfx && gc->player->gfx->active) gc->player->gfx->active = false;
            camera->LookAt(look, [this] { CheckCovered(); });
            propagateLookAt(false);
            return;
        }
    }
    if (covered) {
        // Staying on the switch over several evaluations counts as one press.
        if (state == State::DOWN) return;
        state = State::DOWN;
        ++pressCount;
        // A press during the countdown only restarts it. With delay 3, the first evaluation after
        // stepping off already lowers count to 2, and the third one deactivates.
        if (mode == Mode::TIMER) {
            if (count == 0) Activate();
            count = delay;
        } else if (mode == Mode::TOGGLE && power) {
            Deactivate();
        } else {
            Activate();
        }
        return;
    }
    if (state == State::DOWN) {
        state = State::UP;
        // Only a soft switch loses power on release; hard and toggle switches keep it, and a timer
        // waits for its countdown.
        if (mode == Mode::SOFT) Deactivate();
        UpdateAnim();
    }
    if (mode == Mode::TIMER && count > 0) {
        --count;
        if (count == 0) Deactivate();
    }
}

void Switch::Activate() {
    power = true;
    if (mode == Mode::AREA) {
        active = false;
        if (map) {
            for (const auto& [p, call] : triggers) map->RemoveStepTrigger(p, call);
        }
        triggers.clear();
    } else if (mode == Mode::HARD) {
        // A held direction does not walk on over a switch it just pressed.
        if (gc) gc->PlayerTriggeredSwitch();
        active = false;
        if (map) map->RemoveStepTrigger(pos, OwnTrigger());
    }
    if (SlaveCheck()) ApplyPowerState(false);
    if (master && master->SlaveCheck() && master->power) master->ApplyPowerState(false);
    UpdateAnim();
    if (!silent) SoundManager::QueueDistSound("switch_press", DistToPlayer());
}

void Switch::Deactivate() {
    // Still counted as powered here, so a complete group lets go of the master's targets.
    if (master && master->SlaveCheck() && master->power) master->ApplyPowerState(true);
    power = false;
    // False means no override here, not power off: power itself is false by now, and that is what
    // the targets receive.
    if (SlaveCheck()) ApplyPowerState(false);
    UpdateAnim();
    if (!silent) SoundManager::QueueDistSound("switch_press", DistToPlayer());
}

void Switch::ApplyPowerState(bool forcePowerOff) {
    // By index: a target's change may make further tiles, never new targets of this switch.
    for (size_t i = 0; i < targets.size(); ++i) {
        Tile* t = targets[i];
        // A target that is gone (a surprise already revealed) takes no more power.
        if (t && t->active) t->ApplyPower(power && !forcePowerOff);
    }
}

bool Switch::SlaveCheck() const {
    if (!slaves) return true;
    return std::all_of(slaves->begin(), slaves->end(), [](const Switch* s) { return s->power; });
}

bool Switch::GroupPowered(bool activating) const {
    if (!activating && !power) return false;
    if (master) {
        if (!master->power) return false;
        if (!master->slaves) return true;
        for (const Switch* s : *master->slaves) {
            // This switch's own power may still be false while it is being pressed, so it is
            // skipped. With slave A on and slave B being pressed, B gets true if the master is on.
            if (activating && s == this) continue;
            if (!s->power) return false;
        }
        return true;
    }
    if (!slaves) return true;
    return SlaveCheck();
}

void Switch::Enslave(Switch* m) {
    if (!m) return;
    master = m;
    if (!m->slaves) m->slaves.emplace();
    m->slaves->push_back(this);
    if (m->lookAt) {
        lookAt = true;
    } else if (lookAt) {
        m->lookAt = true;
        for (Switch* s : *m->slaves) s->lookAt = true;
    }
}

void Switch::propagateLookAt(bool value) {
    lookAt = value;
    if (master) {
        master->lookAt = value;
        if (master->slaves) {
            for (Switch* s : *master->slaves) s->lookAt = value;
        }
    } else if (slaves) {
        for (Switch* s : *slaves) s->lookAt = value;
    }
}

void Switch::UpdateAnim() {
    if (!anim) return;
    if (mode == Mode::SOFT || mode == Mode::HARD) {
        anim->SetScene(state == State::DOWN ? "down" : "up");
    } else if (mode == Mode::TOGGLE) {
        // A toggle shows power rather than state, so it stays down after the tile steps off, until
        // another press turns it off.
        anim->SetScene(power ? "down" : "up");
    }
}

}  // namespace tc
