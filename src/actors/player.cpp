/*
 * Turns input into the player's move and handles death and revival. LoadInput merges keys and
 * swipes into one direction, and Stupid can refuse a held key that leads into danger. BeginTurn
 * spends the direction on a push, a swap, an attack or a walk, and WrapUp records the outcome,
 * which the next LoadInput uses to stop repeated bumps. Main and EndTurn carry the follower along
 * when the player changed cell. Death switches active off and Revive switches it on again, while
 * UpdateDangerMap fades the warning crosses in as the controller idles.
 */
#include "actors/player.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <string>

#include "audio/sound_manager.h"
#include "board/controller.h"
#include "board/map.h"
#include "core/rng.h"
#include "gfx/anim.h"
#include "gfx/balloon.h"
#include "gfx/depth_sorter.h"
#include "gfx/lib.h"
#include "platform/input.h"
#include "platform/log.h"

namespace tc {

namespace {

using Prop = Tile::Prop;

// Directions are bits that may be combined. Two keys held at once, or none, match no case and give
// false.
bool Single(Tile::Dir d) {
    return d == Tile::UP || d == Tile::RIGHT || d == Tile::DOWN || d == Tile::LEFT;
}

// An empty list yields the test texture, so a missing sprite shows up on screen; null is returned
// just when there is no Lib.
const platform::Sprite* FirstOf(const Lib::Sprites Lib::*list) {
    if (!Lib::inst) return nullptr;
    const Lib::Sprites& l = Lib::inst->*list;
    return l.empty() ? Lib::inst->texTest : l.front();
}


bool ControllerIdle() {
    return Tile::gc && Tile::gc->state == Controller::State::IDLE;
}

void SetColor(Anim* a, platform::Color c) {
    if (a && a->renderer) a->renderer->color = c;
}

}  // namespace

// A start without a direction faces DOWN, because OnMade looks up the first scene by dir.
Player::Player(std::string_view name_, int32_t x, int32_t y, Dir dir_) : Actor(name_, x, y, true) {
    team = Team::PLAYER;
    prop |= Prop::HEAVY;
    dir = dir_ == NONE ? DOWN : dir_;
}

void Player::OnMade() {
    if (map) map->enemyTargets.push_back(this);
    targets.clear();
    trail.clear();
    if (map && spriteRender)
        anim =
            map->AddAnim(spriteRender, depthSorter, Lib::Scenes(&Lib::playerScenes), DIR_TO_STRING[dir], false, 0);

    dangerCount = DANGER_DELAY;
    for (int32_t i = 0; i < 5; ++i) {
        const Dir key = kCrossKeys[i];
        dangerFade[key] = 0;
        // The fade is reset above even when no sprites can be made. SetColor and EndTurn both
        // accept a null cross.
        if (!gc || !map) continue;
        const std::string n = std::to_string(i);
        platform::SpriteRenderer* cross = gc->CreateSpriteObj(FirstOf(&Lib::dangerCross), ToPoint(key),
                                                              "tile", "dangerCross" + n, nullptr, true);
        // DepthSorter::last is shared, so it is read straight after the cross is created and
        // before the outline is.
        DepthSorter* ds = DepthSorter::last;
        if (ds) ds->zPos = DANGER_Z;
        cross->color = HIDE_COL;
        danger[key] = map->AddAnim(cross, ds, Lib::Scenes(&Lib::dangerCrossScenes), "idle", false, 0);
        platform::SpriteRenderer* outline =
            gc->CreateSpriteObj(FirstOf(&Lib::dangerCrossOutline), ToPoint(key), "overlay",
                                "dangerCrossOutline" + n, nullptr, false);
        outline->color = HIDE_COL;
        dangerOutline[key] =
            map->AddAnim(outline, nullptr, Lib::Scenes(&Lib::dangerCrossScenes), "outline", false, 0);
    }
    // Bare hands are set through Equip too, so that slashString, which AttackAnim builds its scene
    // name from, matches the weapon.
    Equip(WeaponType::NONE, 0, false, WeaponType::NONE);
}

// --- input ---

void Player::LoadInput() {
    const bool idle = ControllerIdle();
    // On oil the player keeps sliding without a key. The slide is no choice of the player's, so
    // the held-key guard must not veto it: a held key counts again from the slide's end (else a
    // slide toward a threatened cell would be refused on every idle frame for ever).
    if (idle && state == State::SLIDING && CanWalk(dir)) {
        input = dir;
        keyRepeat = 0;
        return;
    }
    // Nothing to walk to, push, swap with or hit: the player is trapped.
    if (active && weaponType != WeaponType::HAMMER && idle && CanMove(false) == 0) {
        // False means the body stays in sight: DeathAnim then shakes the view without hiding
        // sprites or throwing debris.
        Death(false);
        if (seams.shake) seams.shake(0, 4);
        return;
    }

    // Rebuilt from nothing on each call. The keyboard and the swipe are merged by bits, so UP from
    // one and LEFT from the other make a pair that Single rejects below.
    input = NONE;
    LoadKeyboard();
    if (swipeSource) input = Dir(input | *swipeSource);

    if (!Single(input)) {
        input = NONE;
        keyDown = false;
        keyRepeat = 0;
        justTriggeredSwitch = false;
    } else if (keyDown && input == lastDir && lastState == State::NOPE) {
        // Still pressing into the wall it just bumped: one bump per press.
        input = NONE;
        // keyDown stays true here, so the same held key is dropped on later calls too, until it is
        // released or the direction changes.
        keyRepeat = 0;
        justTriggeredSwitch = false;
    } else {
        keyDown = true;
        // dirRepeat is the input of the previous call. A new press counts 0 and each further call
        // adds one, so the sixth call in a row reaches 5, where Stupid starts to judge. Going
        // straight from one direction to another does not restart the count.
        if (dirRepeat != NONE) {
            ++keyRepeat;
        } else {
            keyRepeat = 0;
            justTriggeredSwitch = false;
        }
    }
    dirRepeat = input;
}

// A slide is spared because LoadInput chose its direction, not a key.
void Player::DropKeys() {
    if (state == State::SLIDING) return;
    input = NONE;
    keyDown = false;
    keyRepeat = 0;
    dirRepeat = NONE;
}

// Bits are added to what input already holds, so the caller clears it first. Opposite buttons can
// both be set here; LoadInput throws such pairs out afterwards.
void Player::LoadKeyboard() {
    if (!inputSource) return;
    int in = input;
    const float h = inputSource->GetAxisRaw("Horizontal");
    const float v = inputSource->GetAxisRaw("Vertical");
    if (h < 0) in |= LEFT;
    if (h > 0) in |= RIGHT;
    if (v < 0) in |= DOWN;
    if (v > 0) in |= UP;
    if (inputSource->GetButton(4)) in |= UP;
    if (inputSource->GetButton(5)) in |= RIGHT;
    if (inputSource->GetButton(6)) in |= DOWN;
    if (inputSource->GetButton(7)) in |= LEFT;
    input = Dir(in);
}

bool Player::Stupid() {
    // A fresh press is always obeyed.
    if (keyRepeat < 5) return false;
    bool refuse = false;
    if (justTriggeredSwitch) {
        refuse = true;
    } else if (map && map->dangerMap.GetOr(pos.Dir(input), false)) {
        refuse = true;
    } else if (!map || !map->dangerMap.GetOr(pos, false)) {
        refuse = false;
    } else {
        // Standing in danger already: a held key may still walk out of it.
        refuse = !CanWalk(input);
    }
    // Zero skips the waiting time in UpdateDangerMap, so the crosses begin to fade in at once and
    // show why the key was refused.
    if (refuse) dangerCount = 0;
    return refuse;
}

// --- the turn ---

void Player::BeginTurn() {
    // No WrapUp on a turn without input: lastState and lastDir keep the values of the last real
    // move, and the follower does not begin a turn.
    if (input == NONE) {
        state = State::IDLE;
        return;
    }
    // Taken before the move, since WrapUp has to clear the fog of the cell the turn began on, not
    // of the one it ended on.
    Tile* startFloor = FloorAt(pos);
    dir = input;
    SetTarget(dir);
    if (anim) anim->SetScene(DIR_TO_STRING[dir]);
    targets.clear();

    // A crate ahead is pushed; the player follows it into the freed cell, or bumps.
    if (target && target->HasProp(Prop::CRATE)) {
        PushCrateAhead();
        WrapUp(startFloor);
        return;
    }

    // A friendly actor ahead changes places with the player.
    if (auto* friendly = dynamic_cast<Actor*>(target);
        friendly && friendly->HasProp(Prop::SWAPPABLE) && friendly->team == Team::PLAYER) {
        SetSwap(dir, friendly);
        WrapUp(startFloor);
        return;
    }

    // A teammate that is neither swappable nor collectible blocks the way without being hittable.
    const bool blocked = target != nullptr;
    const bool hittable = target && (target->team != team || target->HasProp(Prop::COLLECTIBLE));
    AttackPlan plan = PlanAttack(*this, target, blocked, hittable);
    // The debug hand smashes and blows up a statue ahead that nothing else would hit.
    if (plan.action == AttackPlan::Action::WALK && gc && gc->godHand) {
        Tile* ahead = OccupantAt(pos.Dir(dir));
        if (ahead && ahead->HasProp(Prop::PUSH)) {
            plan.action = AttackPlan::Action::ATTACK;
            plan.target = ahead;
            plan.charge = true;
            plan.blast = true;
        }
    }

    switch (plan.action) {
        case AttackPlan::Action::NOTHING:
            break;
        case AttackPlan::Action::AXE:
            targets = plan.axeTargets;
            SetMove(dir, true);
            // One hit can take out a later target, as a bomb skull's blast may, so active is
            // checked again right before each.
            for (Tile* t : targets)
                if (t->active) t->Hit(this, false);
            AttackAnim(target);
            if (seams.shakeDir) seams.shakeDir(dir, 4);
            state = State::ATTACK;
            break;
        case AttackPlan::Action::ATTACK:
            // The one behind is struck first, and with an ordinary hit, whatever the charge does
            // to the main target.
            if (plan.behind) plan.behind->Hit(this, false);
            Attack(plan.target, plan.charge, plan.blast);
            break;
        case AttackPlan::Action::WALK:
            Walk();
            break;
    }
    WrapUp(startFloor);
}

void Player::Attack(Tile* hitTarget, bool charge, bool blast) {
    target = hitTarget;
    SetMove(dir, true);
    if (hitTarget && hitTarget->active) {
        // The cell, the team and the bomb flag are read before Hit, which may kill the target or
        // change it.
        const Pos at = hitTarget->pos;
        const bool otherTeam = hitTarget->team != team;
        const bool bomb = hitTarget->HasProp(Prop::BOMB);
        hitTarget->Hit(this, charge);
        // The blast comes from the player's side of the target. A bomb is left out because its own
        // Hit already explodes it.
        if (blast && !bomb && seams.explode) seams.explode(at.Dir(FLIP_DIR[dir]), at, dir);
        if (otherTeam) {
            AttackAnim(hitTarget);
            if (charge) {
                // Charges are spent on the other team alone, so striking a collectible costs
                // nothing. Going from 2 to 1 just updates the display; going from 1 to 0 breaks
                // the weapon.
                --weaponCharges;
                if (hud.setWeaponCharge) hud.setWeaponCharge(weaponCharges, true);
                if (weaponCharges <= 0) {
                    weaponCharges = 0;
                    // Built before Equip below replaces weaponType, or the wrong weapon would be
                    // shown breaking.
                    const std::string broken = std::string(WeaponSlash(weaponType)) + "Break";
                    if (map)
                        map->TempAnim(ToPoint(NONE), broken, Lib::Scenes(&Lib::weaponEquipScenes), broken, 0, true,
                                      FX_Z, "tile");
                    SoundManager::QueueSound("weapon-break");
                    Equip(weaponBreakType, 0, true, WeaponType::NONE);
                }
            }
        }
    }
    // Reached for a null or inactive target as well: a swing at nothing still shakes the view and
    // counts as an attack.
    if (seams.shakeDir) seams.shakeDir(dir, 4);
    state = State::ATTACK;
}

void Player::Walk() {
    const Pos before = pos;
    SetMove(dir, !CanWalk(dir));
    // The cell itself tells whether the step happened. A bump leaves here and adds nothing to the
    // trail.
    if (pos == before) {
        state = State::NOPE;
        return;
    }
    state = State::WALK;
    // The newest cell is at the back; the oldest ones drop off the front once the trail exceeds
    // AI_TRAIL_PLAYER.
    trail.push_back(pos);
    while (trail.size() > size_t(Map::AI_TRAIL_PLAYER)) trail.pop_front();
}

void Player::WrapUp(Tile* startFloor) {
    lastState = state;
    lastDir = dir;
    if (state == State::NOPE) {
        SoundManager::QueueSound("thud_" + std::to_string(Rng::GetInt1(3)));
    } else {
        // Anything but a bump clears the fog, so an attack made on the spot does too.
        if (startFloor && startFloor->HasProp(Prop::FOG)) startFloor->RemoveFog();
        if (state == State::WALK || state == State::SWAP) {
            // stepSound flips between 0 and 1, so step1 and step2 alternate.
            SoundManager::QueueDistSound("step" + std::to_string(stepSound + 1), 0);
            stepSound = 1 - stepSound;
            const Tile* left = FloorAt(oldPos);
            if (left && !left->HasProp(Prop::OIL) && map)
                map->TempAnim(PointAtTile(oldPos), "stepDust", Lib::Scenes(&Lib::stepDustScenes), "idle", 0, true,
                              DUST_Z, "tile");
        }
    }
    floor = FloorAt(pos);
    // Comes last, when the player's own move and floor are settled.
    if (follower && FollowerMoves()) follower->BeginTurn();
}

// WrapUp, Main and EndTurn each ask this, so a bump or an attack leaves the follower where it is.
bool Player::FollowerMoves() const {
    return state == State::WALK || state == State::SLIDING || state == State::SWAP;
}

void Player::Main() {
    Actor::Main();
    if (follower && FollowerMoves()) follower->Main();
}

// targets holds plain pointers left from the last attack, which would dangle once their tiles are
// gone.
void Player::ForgetTiles(const TileSet& gone) {
    Actor::ForgetTiles(gone);
    std::erase_if(targets, [&](const Tile* t) { return gone.count(t) > 0; });
}

void Player::EndTurn() {
    Actor::EndTurn();
    if (follower && FollowerMoves()) follower->EndTurn();
    if (seams.cameraTarget) seams.cameraTarget(ToCam(NONE));
    // The crosses are separate sprites, so each must be moved along to its place around the
    // player's new cell.
    for (Dir key : kCrossKeys) {
        for (Anim* a : {danger[key], dangerOutline[key]})
            if (a && a->node) a->node->localPosition = ToPoint(key);
    }
}

// --- attacks ---

Tile* Player::GetAttackable(Pos p, Prop hitProp) const {
    if (!map) return nullptr;
    // These flags forbid an attack unless hitProp lifts them. With hitProp NONE a push statue is
    // refused; with PUSH it is allowed, while a crate is still refused.
    constexpr Prop M = Prop::CRATE | Prop::PUSH | Prop::PLAYER_IGNORE;
    auto allowed = [&](const Tile* t) { return ((t->prop & M) & ~hitProp) == Prop::NONE; };
    // Reservations come first, but one counts only for a monster whose pos is already this cell.
    if (Tile* const* r = map->reserved.Get(p); r && *r) {
        Tile* t = *r;
        if (t->pos == p && t->HasProp(Prop::MONSTER) && allowed(t)) return t;
    }
    if (Tile* const* o = map->occupied.Get(p); o && *o) {
        Tile* t = *o;
        // A collectible passes whatever its flags or team.
        if (t->HasProp(Prop::COLLECTIBLE) || (allowed(t) && t->team != Team::PLAYER)) return t;
    }
    return nullptr;
}

void Player::AttackAnim(Tile* hitTarget) {
    std::string suffix;
    switch (weaponType) {
        case WeaponType::BOW:
        case WeaponType::BOW_BOMB:
        case WeaponType::SPEAR:
            // Reaching weapons have a scene per distance: a target two cells away adds "2" to the
            // slash name.
            suffix = std::to_string(DistTo(hitTarget));
            break;
        case WeaponType::HAMMER:
            if (hitTarget && hitTarget->HasProp(Prop::PUSH)) suffix = "Big";
            break;
        default:
            break;
    }
    if (map) {
        Anim* a = map->TempAnim(PointTileOffset(pos, 0, -0.25f), "playerSlash", Lib::Scenes(&Lib::slashScenes),
                                slashString + suffix, 0, false, 0, "tile");
        if (a && a->node) a->node->localRotation = DIR_TO_ROT[dir];
        if (a && a->renderer) a->renderer->sortingLayer = "fx";
    }
    SoundManager::QueueSound("punch-" + std::to_string(Rng::GetInt1(3)));
}

// --- death and revival ---

void Player::Hit(Tile* source, bool /*fatal*/) {
    // The follower is let go before the player dies.
    if (follower) follower->EndFollowing();
    deathDir = source ? source->dir : NONE;
    Death(true);
}

void Player::Death(bool hide) {
    // A second death is ignored, so the sound and GameOver are not triggered twice.
    if (!active) return;
    deathHide = hide;
    if (map) {
        // The killer may already have taken the cell, and its entry must stay.
        if (OccupantAt(pos) == this) map->occupied.erase(pos);
        map->walkDist[pos] = INT32_MAX;
    }
    platform::Log::Line("DEATH", platform::LogLevel::Info);
    if (Map::procedural) {
        Map::camStart = ToCam(NONE);
    } else if (gc) {
        Map::camStart = gc->stage.camera.position;
    }
    if (anim) anim->SetScene("surprise");
    SoundManager::QueueDistSound("player_death_shock", 0);
    if (gc) gc->GameOver();
    active = false;
}

// Kept apart from Death, which shows the surprise first. The hiding done here, lockCol included,
// is undone by Revive.
void Player::DeathAnim() {
    if (deathHide) {
        if (spriteRender) spriteRender->color = HIDE_COL;
        if (shadowRender) shadowRender->color = HIDE_COL;
        if (depthSorter) depthSorter->lockCol = true;
        if (Lib::inst) {
            const Lib& lib = *Lib::inst;
            CreateDebris(lib.playerDebris.empty() ? nullptr : &lib.playerDebris, lib.playerSetDebris);
        }
        SoundManager::QueueDistSound("player_death_explode", 0);
    }
    if (seams.shakeDir) seams.shakeDir(deathDir, 8);
}

void Player::CreateRespawnAnim() {
    if (!gc || !map) return;
    platform::SpriteRenderer* r = gc->CreateSpriteObj(Lib::inst ? Lib::inst->blank : nullptr, ToPoint(NONE),
                                                      "overlay", "respawn", nullptr, false);
    // Kept so that Revive can find the marker and remove it.
    respawnAnim = map->AddAnim(r, nullptr, Lib::Scenes(&Lib::respawnMarkerScenes), "idle", false, 0);
}

void Player::Revive() {
    if (map) {
        // Nothing the blast leaves behind may land on the player's own cell.
        map->reserved[pos] = this;
        if (seams.explode) seams.explode(pos, pos, NONE);
        // The reservation is needed just for the blast; occupied claims the cell further down.
        map->reserved.erase(pos);
        // What stepped onto the player's cell and outlived the blast (an armoured pig keeps its
        // life through one blast) goes: two bodies never share a cell.
        if (Tile* occ = map->occupied.GetOr(pos, nullptr); occ && occ != this && occ->active) occ->Hit(this, true);
    }
    // With no last direction, the first press after revival cannot be taken for a repeated bump.
    lastDir = NONE;
    dir = NONE;
    input = NONE;
    oldPos = pos;
    if (map) {
        map->occupied[pos] = this;
        auto& targetsList = map->enemyTargets;
        // The search prevents a second entry when the player is still listed.
        if (std::find(targetsList.begin(), targetsList.end(), this) == targetsList.end())
            targetsList.push_back(this);
    }
    if (anim) anim->SetScene("down");
    if (spriteRender) spriteRender->color = SHOW_COL;
    if (shadowRender) shadowRender->color = SHOW_COL;
    if (depthSorter) depthSorter->lockCol = false;
    deathHide = false;
    if (respawnAnim) {
        if (gc && respawnAnim->renderer) gc->DestroySpriteObj(respawnAnim->renderer, nullptr, true);
        respawnAnim->active = false;
        respawnAnim = nullptr;
    }
    SoundManager::PlaySound("continue");
    if (seams.shake) seams.shake(0, 6);
    // Set last: while active is false Death returns early, so the blast above cannot kill the
    // player again.
    active = true;
}

void Player::Equip(WeaponType type, int32_t charges, bool flash, WeaponType breakType) {
    weaponType = type;
    weaponCharges = charges;
    weaponBreakType = breakType;
    slashString = std::string(WeaponSlash(type));
    if (hud.selectWeapon) hud.selectWeapon(type, charges, flash);
    if (flash && hud.weaponPanelFlash) hud.weaponPanelFlash();
}

// --- the danger crosses ---

void Player::UpdateDangerMap() {
    const int open = CanMove(true);
    if (ControllerIdle() && active) {
        // Crosses wait for DANGER_DELAY idle calls, so they do not flicker between quick moves.
        if (dangerCount > 0) {
            --dangerCount;
            return;
        }
        for (Dir key : kCrossKeys) {
            if (!map || !map->dangerMap.GetOr(pos.Dir(key), false)) continue;
            // A threatened neighbour gets a cross only if the player could move there. The
            // player's own cell, key NONE, has no bit in the mask and is exempt.
            if (!(open & key) && key != NONE) continue;
            if (dangerFade[key] >= 1) continue;
            // Ten steps of a tenth reach full opacity exactly.
            dangerFade[key] = std::min(1.0f, std::round((dangerFade[key] + DANGER_FADE_STEP) * 10) / 10);
            const platform::Color c{1, 1, 1, dangerFade[key]};
            SetColor(danger[key], c);
            SetColor(dangerOutline[key], c);
        }
        return;
    }
    // A full count means no idle time has passed since the last reset, so the crosses are hidden
    // already.
    if (dangerCount > DANGER_DELAY - 1) return;
    dangerCount = DANGER_DELAY;
    for (Dir key : kCrossKeys) {
        SetColor(danger[key], HIDE_COL);
        SetColor(dangerOutline[key], HIDE_COL);
        dangerFade[key] = 0;
    }
}

// --- leaving the level ---

void Player::ExitLevel() {
    if (follower) follower->EndFollowing();
    // The balloon takes the body away; its effect gives the sprites back when it ends.
    FloatAway("exit");
    SoundManager::QueueSound("player_death_shock");
    SoundManager::QueueDelaySound("escape_player", 1, 30);
    if (shadowRender && gc) gc->DestroySpriteObj(shadowRender, shadowDepthSorter, true);
    // With both pointers cleared, the null checks in DeathAnim and Revive skip the destroyed
    // shadow.
    shadowRender = nullptr;
    shadowDepthSorter = nullptr;
}

}  // namespace tc
