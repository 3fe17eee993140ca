// The actor kinds of the tile catalogue: one row per level-file id, naming the class, the
// factory (with the kind's own arguments bound in), how the name is read and the looks.
#include "actors/bishop.h"
#include "actors/crate.h"
#include "actors/fireball.h"
#include "actors/flame.h"
#include "actors/follower.h"
#include "actors/friend.h"
#include "actors/ghost.h"
#include "actors/hopper.h"
#include "actors/kinds.h"
#include "actors/king.h"
#include "actors/mimic.h"
#include "actors/mokujin.h"
#include "actors/monster.h"
#include "actors/player.h"
#include "actors/player_push.h"
#include "actors/puddler.h"
#include "actors/shroomer.h"
#include "actors/snake.h"
#include "actors/spawner.h"
#include "actors/splitter.h"
#include "actors/turner.h"
#include "actors/turner_charge.h"
#include "actors/turret.h"
#include "actors/walker.h"
#include "board/catalogue.h"
#include "board/map.h"

namespace tc {

namespace {

using L = Looks;
using Prop = Tile::Prop;
using Race = Monster::Race;
// OBJ serves most rows, COIN the fireball and FLAT the flame. Two rows step outside these three:
// the hopper takes HOVER_Z, and the ghost has a literal depth of its own.
constexpr float OBJ = DrawConsts::OBJ_Z;
constexpr float COIN = DrawConsts::COIN_Z;
constexpr float FLAT = DrawConsts::FLAT_Z;

// The race and the extra property are template arguments, so each combination becomes a plain
// function whose address can sit in a row. The request then brings just what differs per placed
// tile. MakeMonster<Race::SKULL, Prop::BOMB>, for instance, hands BOMB to Monster's constructor as
// addProp, which turns it into the flag that makes the skull explode when hit.
template <Race R, Prop P = Prop::NONE>
Tile* MakeMonster(const KindRequest& r) {
    // The tile is made through the static Tile::map, so a map must be in place before a row's
    // factory is called. The same holds for the other factories here.
    return Tile::map->Make<Monster>(r.name, r.x, r.y, R, P);
}

// KEY is the one difference between Villager and VillagerKey, and between Runner and RunnerKey:
// those pairs share their type, naming and looks.
template <Friend::Type T, bool KEY>
Tile* MakeFriend(const KindRequest& r) {
    return Tile::map->Make<Friend>(r.name, r.x, r.y, T, KEY);
}

// Both crate rows make the same class, and the flag reaches the constructor as its last argument.
// The row's sprite is chosen separately, so a new crate row must keep the flag and the sprite in
// step.
template <bool WOOD>
Tile* MakeCrate(const KindRequest& r) {
    return Tile::map->Make<Crate>(r.name, r.x, r.y, WOOD);
}

// Unlike MakeMonster, the property has no default, so the plain splitter's row has to spell out
// Prop::NONE.
template <Prop P>
Tile* MakeSplitter(const KindRequest& r) {
    return Tile::map->Make<Splitter>(r.name, r.x, r.y, P);
}

// The four follower rows differ in this type and in their sprite; the class, the naming and the
// depth are the same for all four.
template <Follower::Type T>
Tile* MakeFollower(const KindRequest& r) {
    return Tile::map->Make<Follower>(r.name, r.x, r.y, T);
}

// Ids may share a class and even a factory. The five pig rows from Turner to TurnerPush all use
// MakeFacingKind<Turner>, so nothing bound into the factory tells a tough pig from a gold one, and
// the difference has to arrive with the request. Rows whose looks are picked by number with
// FirstByN are all named VARIANT2. Adding a row is enough for its id to be registered, since
// RegisterActorKinds passes the whole array on.
const KindRow kActorKinds[] = {
    {"Player", "Player", &MakeFacingKind<Player>, Naming::KEEP, L::First(&Lib::playerDown, OBJ, true)},
    {"Skeleton", "Monster", &MakeMonster<Race::SKULL>, Naming::KEEP, L::First(&Lib::skeleton, OBJ, true)},
    {"SkeletonPush", "Monster", &MakeMonster<Race::SKULL, Prop::PUSH>, Naming::KEEP,
     L::One(&Lib::skeletonPush, OBJ, true)},
    {"SkeletonBomb", "Monster", &MakeMonster<Race::SKULL, Prop::BOMB>, Naming::KEEP,
     L::First(&Lib::skeletonBomb, OBJ, true)},
    {"SkeletonGold", "Monster", &MakeMonster<Race::SKULL, Prop::GOLD>, Naming::KEEP,
     L::One(&Lib::skeletonGold, OBJ, true)},
    // Slimes show their attack pose in the phase that acts first.
    {"Slime", "Monster", &MakeMonster<Race::SLIME>, Naming::VARIANT2,
     L::FirstByN(&Lib::slimeAttack, &Lib::slimeIdle)},
    {"Turner", "Turner", &MakeFacingKind<Turner>, Naming::RANDOM_FACING, L::First(&Lib::pigUpToLeft, OBJ, true)},
    {"TurnerTough", "Turner", &MakeFacingKind<Turner>, Naming::RANDOM_FACING,
     L::First(&Lib::pigDownTough, OBJ, true)},
    {"TurnerTougher", "Turner", &MakeFacingKind<Turner>, Naming::RANDOM_FACING,
     L::First(&Lib::pigDownTougher, OBJ, true)},
    {"TurnerGold", "Turner", &MakeFacingKind<Turner>, Naming::RANDOM_FACING, L::First(&Lib::pigGold, OBJ, true)},
    {"TurnerPush", "Turner", &MakeFacingKind<Turner>, Naming::RANDOM_FACING, L::First(&Lib::pigPush, OBJ, true)},
    {"TurnerCharge", "TurnerCharge", &MakeFacingKind<TurnerCharge>, Naming::RANDOM_FACING,
     L::First(&Lib::bullUpToLeft, OBJ, true)},
    {"Hopper", "Hopper", &MakeKind<Hopper>, Naming::KEEP, L::First(&Lib::batDown, DrawConsts::HOVER_Z, true)},
    {"Walker", "Walker", &MakeKind<Walker>, Naming::VARIANT2, L::First(&Lib::crabLeft, OBJ, true)},
    // chess pieces, and the snake, made as a head
    {"Bishop", "Bishop", &MakeKind<Bishop>, Naming::KEEP, L::First(&Lib::bishop, OBJ, true)},
    {"King", "King", &MakeKind<King>, Naming::KEEP, L::First(&Lib::king, OBJ, true)},
    {"Snake", "Snake", &MakeKind<Snake>, Naming::KEEP, L::First(&Lib::snakeDown, OBJ, true)},
    // lurkers: a chest that wakes, a wooden dummy, a puddle dweller, a mushroom trail
    {"Mimic", "Mimic", &MakeKind<Mimic>, Naming::KEEP, L::First(&Lib::chestOpen, OBJ, true)},
    {"Mokujin", "Mokujin", &MakeKind<Mokujin>, Naming::KEEP, L::First(&Lib::mokujin, OBJ, true)},
    {"Puddler", "Puddler", &MakeKind<Puddler>, Naming::KEEP, L::First(&Lib::puddler, OBJ, true)},
    {"Shroomer", "Shroomer", &MakeKind<Shroomer>, Naming::KEEP, L::First(&Lib::shroomer, OBJ, true)},
    {"Spawner", "Spawner", &MakeKind<Spawner>, Naming::KEEP, L::First(&Lib::spawner, OBJ, true)},
    // splitters show their attack pose in the phase that acts first; the gold one adds GOLD
    {"Splitter", "Splitter", &MakeSplitter<Prop::NONE>, Naming::VARIANT2,
     L::FirstByN(&Lib::splitterAttack, &Lib::splitterIdle)},
    {"SplitterGold", "Splitter", &MakeSplitter<Prop::GOLD>, Naming::VARIANT2,
     L::FirstByN(&Lib::splitterGoldAttack, &Lib::splitterGoldIdle)},
    // friends: villagers stand still, runners run, the fighter fights; the Key rows carry a key
    {"Villager", "Friend", &MakeFriend<Friend::Type::STILL, false>, Naming::VARIANT2,
     L::FirstByN(&Lib::villager1, &Lib::villager2)},
    {"VillagerKey", "Friend", &MakeFriend<Friend::Type::STILL, true>, Naming::VARIANT2,
     L::FirstByN(&Lib::villager1, &Lib::villager2)},
    {"Runner", "Friend", &MakeFriend<Friend::Type::RUNNER, false>, Naming::VARIANT2,
     L::FirstByN(&Lib::runner1, &Lib::runner2)},
    {"RunnerKey", "Friend", &MakeFriend<Friend::Type::RUNNER, true>, Naming::VARIANT2,
     L::FirstByN(&Lib::runner1, &Lib::runner2)},
    {"Fighter", "Friend", &MakeFriend<Friend::Type::FIGHTER, false>, Naming::KEEP,
     L::First(&Lib::fighterDown, OBJ, true)},
    {"PlayerPush", "PlayerPush", &MakeKind<PlayerPush>, Naming::KEEP, L::One(&Lib::playerPushDown, OBJ, true)},
    // crates: stone, and wood that burns
    {"Crate", "Crate", &MakeCrate<false>, Naming::KEEP, L::One(&Lib::crate, OBJ, true)},
    {"CrateWood", "Crate", &MakeCrate<true>, Naming::KEEP, L::One(&Lib::crateWood, OBJ, true)},
    // the ghost drifts through walls, drawn above what it passes
    {"Ghost", "Ghost", &MakeKind<Ghost>, Naming::KEEP, L::First(&Lib::ghost, 15.65f, true)},
    // turrets and their fireballs face by their number; flames start in the phase before it
    {"Turret", "Turret", &MakeFacingKind<Turret>, Naming::FACING, L::Nth(&Lib::turret, OBJ, false)},
    {"FireBall", "FireBall", &MakeFacingKind<FireBall>, Naming::FACING, L::Blank(COIN)},
    {"Flame", "Flame", &MakeKind<Flame>, Naming::VARIANT3, L::First(&Lib::flame, FLAT, false)},
    // followers: a key, a wooden key, a shield, a wooden shield
    {"KeyItem", "Follower", &MakeFollower<Follower::Type::KEY>, Naming::KEEP, L::One(&Lib::keyDown, OBJ, true)},
    {"KeyItemWood", "Follower", &MakeFollower<Follower::Type::KEY_WOOD>, Naming::KEEP,
     L::One(&Lib::keyDownWood, OBJ, true)},
    {"Shield", "Follower", &MakeFollower<Follower::Type::SHIELD>, Naming::KEEP,
     L::One(&Lib::shieldDown, OBJ, true)},
    {"ShieldWood", "Follower", &MakeFollower<Follower::Type::SHIELD_WOOD>, Naming::KEEP,
     L::One(&Lib::shieldDownWood, OBJ, true)},
};

}  // namespace

// The hooks capture nothing and work on what they are passed, so installing them needs no live
// actors. Each is a plain assignment, which replaces whatever was installed before under the same
// hook or key.
void RegisterActorKinds() {
    AddKinds(kActorKinds);
    // The caller may ask about any tile. One that is not an Actor fails the cast and counts as 0,
    // the same answer as an actor whose stealthed value is 0.
    Map::seams.stealthed = [](const Tile& t) -> int32_t {
        const auto* a = dynamic_cast<const Actor*>(&t);
        return a ? a->stealthed : 0;
    };
    // The walker reads the text as a real path. The cast guards against a tile of another class,
    // for which the text is ignored.
    Map::seams.pathUses["Walker"] = [](Tile& t, std::string_view pts) {
        if (auto* w = dynamic_cast<Walker*>(&t)) w->ParsePath(pts);
    };
    // A turret stays where it is, so its path is no route: ParsePathDist boils the points down to
    // one number, which becomes the delay.
    Map::seams.pathUses["Turret"] = [](Tile& t, std::string_view pts) {
        if (auto* turret = dynamic_cast<Turret*>(&t)) turret->SetDelay(Pos::ParsePathDist(pts));
    };
    // The snake, like the walker, parses the points itself.
    Map::seams.pathUses["Snake"] = [](Tile& t, std::string_view pts) {
        if (auto* s = dynamic_cast<Snake*>(&t)) s->ParsePath(pts);
    };
    // As for the turret, the path's distance is used as a delay.
    Map::seams.pathUses["Spawner"] = [](Tile& t, std::string_view pts) {
        if (auto* s = dynamic_cast<Spawner*>(&t)) s->SetDelay(Pos::ParsePathDist(pts));
    };
    // Tiles about to vanish must leave both actor lists, or a later pass over the lists would
    // follow dead pointers. Pointers an actor keeps for itself, such as the player's targets, are
    // dropped in its own ForgetTiles.
    Map::seams.forgetTiles = [](Map& map, const Tile::TileSet& gone) {
        // One loop serves both sides. Erasing this way keeps the remaining actors in their
        // relative order.
        for (std::vector<Actor*>* list : {&map.enemyActors, &map.playerActors})
            std::erase_if(*list, [&](const Actor* a) { return gone.count(a) > 0; });
    };
    // The active check sits here, ahead of the virtual call, so overrides such as those of Mimic
    // and Mokujin need to add just their own condition.
    Map::seams.setDanger = [](Actor& a) {
        if (a.active) a.SetDanger();
    };
}

}  // namespace tc
