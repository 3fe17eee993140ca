/*
 * Takes villagers, runners and fighters through one turn cycle. BeginTurn picks the behaviour by
 * type, and the step or attack leaves its outcome in `state`. FollowerMoves then reads that state
 * in BeginTurn, Main and EndTurn to decide whether the attached follower is driven along. The
 * friend moves first, because its follower steps to the cell held in the friend's oldPos. Hit
 * covers both death and rescue, the team of the source deciding which.
 */
#include "actors/friend.h"

#include <string>

#include "audio/sound_manager.h"
#include "board/controller.h"
#include "board/map.h"
#include "core/oblong.h"
#include "core/rng.h"
#include "gfx/anim.h"
#include "gfx/balloon.h"
#include "gfx/depth_sorter.h"
#include "gfx/lib.h"

namespace tc {

namespace {

using Prop = Tile::Prop;

}  // namespace

Friend::Friend(std::string_view name_, int32_t x, int32_t y, Type type_, bool key)
    : Actor(name_, x, y, true), type(type_) {
    team = Team::PLAYER;
    prop |= Prop::FRIEND | Prop::HEAVY;
    prop |= type == Type::FIGHTER ? Prop::SWAPPABLE : Prop::COLLECTIBLE;
    // A fighter gets no key here, even when `key` is set.
    if (key && type != Type::FIGHTER) spawned = "KeyItem";
}

void Friend::OnMade() {
    if (!map) return;
    map->playerActors.push_back(this);
    map->enemyTargets.push_back(this);
    if (!spriteRender) return;
    switch (type) {
        case Type::STILL:
            anim = map->AddAnim(spriteRender, depthSorter, Lib::Scenes(&Lib::villagerScenes), std::to_string(idN), false, 0);
            break;
        case Type::RUNNER:
            anim = map->AddAnim(spriteRender, depthSorter, Lib::Scenes(&Lib::runnerScenes), std::to_string(idN), false, 0);
            break;
        case Type::FIGHTER:
            anim = map->AddAnim(spriteRender, depthSorter, Lib::Scenes(&Lib::fighterScenes), "down", false, 0);
            break;
        default:
            break;
    }
}

bool Friend::FollowerMoves() const {
    // SWAP counts as well: an item taken by swapping is in no actor list, so its Main and EndTurn
    // run only if its leader calls them.
    return state == State::WALK || state == State::SLIDING || state == State::SWAP;
}

void Friend::Walk() {
    const Pos before = pos;
    SetMove(dir, !CanWalk(dir));
    // The outcome is read from the position, not from CanWalk: a step that leaves pos unchanged is
    // NOPE, and BeginTurn then leaves both fog and follower alone.
    state = pos == before ? State::NOPE : State::WALK;
}

void Friend::BeginTurn() {
    if (state == State::SWAP) {
        // Swapped with this half-turn: it has moved already.
        floor = FloorAt(pos);
        if (follower) follower->EndFollowing();
        return;
    }
    // Looked up before the move, because the fog is removed from the cell where the turn started,
    // not from the one entered.
    Tile* startFloor = FloorAt(pos);
    switch (type) {
        case Type::RUNNER:
            // A slide with an open cell ahead skips Flee, so it keeps its dir and Walk carries it
            // on.
            if (!(state == State::SLIDING && CanWalk(dir))) Flee();
            Walk();
            break;
        case Type::FIGHTER:
            FighterTurn();
            break;
        default:
            return;
    }
    if (state == State::NOPE) return;
    if (startFloor && startFloor->HasProp(Prop::FOG)) startFloor->RemoveFog();
    floor = FloorAt(pos);
    if (follower && FollowerMoves()) follower->BeginTurn();
}

void Friend::FighterTurn() {
    if (!(state == State::SLIDING && CanWalk(dir))) {
        // It repeats the player's step while it is near the player.
        const Tile* player = PlayerTile();
        const Dir facing = player ? player->dir : NONE;
        // The cell the step would lead to is tested, not the fighter's own, so a fighter at the
        // edge of awakeRect steps along or inward but not out. Having no map or no rect counts as
        // near.
        const bool near = !map || !map->awakeRect || map->awakeRect->Contains(pos.Dir(facing));
        dir = facing != NONE && near ? facing : NONE;
    }
    SetTarget(dir);
    if (dir != NONE && anim) anim->SetScene(DIR_TO_STRING[dir]);

    if (!target) {
        Walk();
        return;
    }
    if (target->HasProp(Prop::CRATE)) {
        PushCrateAhead();
        return;
    }
    // A key or a shield: the fighter takes it over. Two fighters never change places.
    if (auto* other = dynamic_cast<Actor*>(target);
        other && other->HasProp(Prop::SWAPPABLE) && other->team == team && other->id != id) {
        SetSwap(dir, other);
        return;
    }
    // A collectible of its own team passes this test and takes the hit below, which is how a
    // fighter rescues a villager: Friend::Hit sees a PLAYER source and calls Collect.
    if (target->team == team && !target->HasProp(Prop::COLLECTIBLE)) {
        Walk();  // another fighter, the player: a bump
        return;
    }
    const bool slash = !target->HasProp(Prop::GATE) && !target->HasProp(Prop::COLLECTIBLE);
    // Held in a local, so the hit and the slash go to the same tile even if the member `target`
    // changes in between.
    Tile* hit = target;
    SetMove(dir, true);
    hit->Hit(this, false);
    if (slash) AttackAnim(hit);
    state = State::ATTACK;
}

void Friend::Main() {
    Actor::Main();
    if (follower && FollowerMoves()) follower->Main();
}

void Friend::EndTurn() {
    Actor::EndTurn();
    // Runs before `state` is reset to IDLE below, since FollowerMoves would then answer false and
    // the follower would miss its EndTurn.
    if (follower && FollowerMoves()) follower->EndTurn();
    if (state != State::SLIDING) state = State::IDLE;
    // Settled: a friend that stands still does not enter its cell again next turn.
    oldPos = pos;
}

void Friend::AttackAnim(Tile* /*target*/) {
    if (map) {
        Anim* a = map->TempAnim(PointTileOffset(pos, 0, -0.25f), "playerSlash", Lib::Scenes(&Lib::slashScenes), "player",
                                0, false, 0, "tile");
        if (a && a->node) a->node->localRotation = DIR_TO_ROT[dir];
        if (a && a->renderer) a->renderer->sortingLayer = "fx";
    }
    SoundManager::QueueDistSound("punch-" + std::to_string(Rng::GetInt1(3)), DistToPlayer());
}

void Friend::Hit(Tile* source, bool /*fatal*/) {
    if (!active) return;
    if (follower) follower->EndFollowing();
    const Lib* lib = Lib::inst;
    // An enemy source kills with debris and sound, and a player-side source rescues a collectible.
    // A null source, or a player-side hit on a fighter, falls through to Kill with neither.
    if (source && source->team == Team::ENEMY) {
        const int32_t dist = DistToPlayer();
        if (type == Type::FIGHTER) {
            if (lib) CreateDebris(&lib->fighterDebris, lib->fighterSetDebris);
            if (seams.shakeDist) {
                const Tile* player = PlayerTile();
                seams.shakeDist(pos, player ? player->pos : pos, 10, 6);
            }
            SoundManager::QueueDistSound("double_death", dist);
        } else {
            if (lib) CreateDebris(&lib->villagerDebris, lib->villagerSetDebris);
            SoundManager::QueueDistSound("villager_death", dist);
        }
    } else if (source && source->team == Team::PLAYER && HasProp(Prop::COLLECTIBLE)) {
        Collect();
    }
    // Not a kill for the achievements: hitKill stays down.
    Kill(true);
}

void Friend::Collect() {
    const std::string n = std::to_string(idN);
    // For idN 2 the balloon is asked for with "2lift" and the body it returns is switched to
    // "2collect". Without a body the reward and the sounds still follow.
    if (Anim* body = FloatAway(n + "lift")) body->SetScene(n + "collect");
    // A key carrier already has "KeyItem" here, so the coin goes to the others. A friend killed by
    // an enemy skips Collect and gets no coin.
    if (spawned.empty()) spawned = "Coin";
    const int32_t dist = DistToPlayer();
    SoundManager::QueueDistSound("player_death_shock", dist);
    SoundManager::QueueDistDelaySound("escape_player", dist, 1, 30);
}

}  // namespace tc
