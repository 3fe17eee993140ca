/*
 * Ties an item to the actor carrying it through two pointers, `leader` here and `follower` on the
 * other side, and derives the item's step from the leader's. BeginFollowing and EndFollowing write
 * both ends of the link. BeginTurn reads the leader's pos, oldPos and state, so it has to run
 * after the leader has moved. Hit spends the item: it detaches first, then picks the effect by
 * type and by whether fire did it.
 */
#include "actors/follower.h"

#include "audio/sound_manager.h"
#include "board/controller.h"
#include "board/map.h"
#include "gfx/anim.h"
#include "gfx/lib.h"
#include "platform/log.h"

namespace tc {

namespace {

using Prop = Tile::Prop;
using Type = Follower::Type;

// Taking a member pointer lets callers name a scene set without touching Lib::inst, which may be
// null; the result is then null too.
const SceneSet* LibScenes(const SceneSet Lib::*set) {
    return Lib::inst ? &(Lib::inst->*set) : nullptr;
}

}  // namespace

Type Follower::TypeOf(std::string_view id) {
    if (id == "KeyItem") return Type::KEY;
    if (id == "KeyItemWood") return Type::KEY_WOOD;
    if (id == "Shield") return Type::SHIELD;
    if (id == "ShieldWood") return Type::SHIELD_WOOD;
    return Type::NONE;
}

Follower::Follower(std::string_view name_, int32_t x, int32_t y, Type type_)
    : Actor(name_, x, y, true), type(type_) {
    team = Team::PLAYER;
    prop |= Prop::ENEMY_IGNORE | Prop::SWAPPABLE | Prop::HEAVY;
    // Hit tests this flag: a non-fatal fire hit returns early for metal and burns wood.
    if (type == Type::KEY || type == Type::SHIELD) prop |= Prop::FIRE_PROOF;
}

const SceneSet* Follower::Scenes() const {
    switch (type) {
        case Type::KEY:
            return LibScenes(&Lib::keyScenes);
        case Type::KEY_WOOD:
            return LibScenes(&Lib::keyWoodScenes);
        case Type::SHIELD:
            return LibScenes(&Lib::shieldScenes);
        case Type::SHIELD_WOOD:
            return LibScenes(&Lib::shieldWoodScenes);
        case Type::NONE:
            break;
    }
    return nullptr;
}

void Follower::OnMade() {
    if (map && spriteRender && Scenes()) anim = map->AddAnim(spriteRender, depthSorter, Scenes(), "down", false, 0);
}

void Follower::BeginFollowing(Actor* newLeader) {
    // Both old links are cut before the new ones are written. Done afterwards, newLeader->follower
    // would already be this item, and EndFollowing would undo the pair just made.
    if (!newLeader || newLeader == leader) return;
    if (leader) EndFollowing();
    if (newLeader->follower) newLeader->follower->EndFollowing();
    leader = newLeader;
    newLeader->follower = this;
    if (anim) anim->SetScene("up");
    const char* sound = IsKey() ? "key_collect" : type == Type::SHIELD ? "shield-pickup" : "wood-shield-pickup";
    SoundManager::QueueDistSound(sound, DistToPlayer());
}

void Follower::EndFollowing() {
    // The leader's pointer is cleared only while it still names this item, so another follower
    // found there stays attached.
    if (leader && leader->follower == this) leader->follower = nullptr;
    leader = nullptr;
    if (anim) anim->SetScene("toDown");
    if (!used) {
        const char* sound = IsKey() ? "key_drop" : type == Type::SHIELD ? "shield-drop" : "wood-shield-drop";
        SoundManager::QueueDistSound(sound, DistToPlayer());
    }
    state = State::IDLE;
}

void Follower::BeginTurn() {
    // Swapped into following this very turn: it has moved already.
    if (state == State::SWAP || !leader) return;
    if (leader->state == State::SWAP) {
        EndFollowing();
        return;
    }
    // Example on one row: the leader went from x 4 to x 5, so d is 1; a follower at x 3 is 1 away
    // from oldPos and steps to x 4. At d 0 it waits, still attached.
    const int32_t d = leader->pos.DistTo(leader->oldPos);
    if (d == 0) {
        state = State::IDLE;
        return;
    }
    // Carried off more than a cell, or the cell it would step into is no neighbour of its own
    // (the leader arrived from a teleport pad and then walked): following ends here, for the
    // step would skip the walk test into a cell it cannot reach.
    if (d >= 2 || pos.DistTo(leader->oldPos) != 1) {
        EndFollowing();
        return;
    }
    dir = pos.DirTo(leader->oldPos);
    state = State::WALK;
    // The cell the leader has just left is free: no walk test.
    SetMove(dir, false);
    floor = FloorAt(pos);
}

void Follower::ForgetTiles(const TileSet& gone) {
    Actor::ForgetTiles(gone);
    // The pointer is dropped directly, without EndFollowing, which would write to the leader, one
    // of the tiles being forgotten.
    if (leader && gone.count(leader)) leader = nullptr;
}

void Follower::EndTurn() {
    Actor::EndTurn();
    state = State::IDLE;
}

void Follower::Hit(Tile* source, bool fatal) {
    platform::Log::Line("hit " + ToString(), platform::LogLevel::Info);
    if (!active) return;
    const bool fire = source && source->HasProp(Prop::FIRE);
    // Past this point a hit is either fatal, for whichever type, or fire on an item that is not
    // fire-proof. Other hits leave it as it was, still following.
    if (!fatal && (HasProp(Prop::FIRE_PROOF) || !fire)) return;
    // Set before EndFollowing, which reads it to leave out the drop sound.
    used = true;
    if (leader) EndFollowing();

    const char* name = nullptr;
    const SceneSet* set = nullptr;
    const char* scene = nullptr;
    const char* sound = nullptr;
    bool leaves = false;
    switch (type) {
        case Type::KEY:
            name = "keyUnlock", set = LibScenes(&Lib::keyScenes), scene = "unlock", sound = "keyUsed";
            break;
        case Type::KEY_WOOD:
            if (fire) {
                name = "keyBurn", set = LibScenes(&Lib::keyWoodScenes), scene = "burn", sound = "mokujin-burn";
            } else {
                name = "keyUnlock", set = LibScenes(&Lib::keyScenes), scene = "unlock", sound = "keyUsed";
                leaves = true;
            }
            break;
        case Type::SHIELD_WOOD:
            if (fire) name = "shieldBurn", set = LibScenes(&Lib::shieldWoodScenes), scene = "burn",
                      sound = "mokujin-burn";
            break;
        // With `name` and `sound` left null a metal shield goes without effect, as does a wooden
        // one killed by something other than fire.
        case Type::SHIELD:
        case Type::NONE:
            break;
    }
    if (name && map) map->TempAnim(ToPoint(NONE), name, set, scene, 0, true, FX_Z, "tile");
    if (sound) SoundManager::QueueDistSound(sound, DistToPlayer());
    if (leaves && gc && Lib::inst) gc->CreateLeafDebris(ToMapPoint(NONE), Lib::inst->leaves, 8, 2);
    hitKill = true;
    Kill(true);
}

}  // namespace tc
