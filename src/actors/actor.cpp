/*
 * Moves, pushes, swaps and settles the bodies that stand on the board's cells, and picks the next
 * step of those that chase or flee. A move changes `pos` and the map's `occupied` at once; only
 * the sprite lags behind, eased frame by frame in Main. EndTurn then settles the actor: it fires
 * the triggers of the cell entered and makes `oldPos` equal `pos` again. `actionTaken`, compared
 * with the controller's action count, keeps a body from walking twice in one action. A solid actor
 * has its entry in `occupied`, and code that gives a cell up first checks that the entry is its
 * own.
 */
#include "actors/actor.h"

#include <climits>
#include <string>

#include "actors/monster.h"
#include "actors/player.h"
#include "actors/turner.h"
#include "audio/sound_manager.h"
#include "board/catalogue.h"
#include "board/controller.h"
#include "board/map.h"
#include "core/rng.h"
#include "gfx/anim.h"
#include "gfx/balloon.h"
#include "gfx/depth_sorter.h"
#include "gfx/lib.h"

namespace tc {

namespace {

using Prop = Tile::Prop;

// The length of the death pause: an enemy's slash on the player waits it out.
constexpr int32_t kDeathPauseFrames = 25;

// A cell with no floor tile counts as shadowless, so callers may pass null.
bool Shadowless(const Tile* floor) {
    return !floor || floor->HasProp(Prop::WALL) || floor->HasProp(Prop::NO_SHADOW);
}

}  // namespace

// --- class-level ---

int32_t Actor::ActorSorter::Compare(const Actor* a, const Actor* b) {
    // The nearer actor compares as the greater: with a at distance 2 and b at 5 the result is 1.
    // Equal distances fall back to `itemNum`, where the lower number gives 1, so 0 is left for
    // equal numbers only.
    const int32_t da = a->pos.DistTo(target);
    const int32_t db = b->pos.DistTo(target);
    if (da < db) return 1;
    if (da > db) return -1;
    if (a->itemNum < b->itemNum) return 1;
    if (a->itemNum > b->itemNum) return -1;
    return 0;
}

// Reads 0 without a controller, so the comparisons with `actionTaken` need no null test.
int32_t Actor::ActionCount() {
    return gc ? gc->actionCount : 0;
}

int32_t Actor::MoveCount() {
    return gc ? gc->moveCount : 0;
}

Tile* Actor::PlayerTile() {
    return gc ? static_cast<Tile*>(gc->player) : nullptr;
}

int32_t Actor::DistToPlayer() const {
    return DistTo(PlayerTile());
}

Tile* Actor::FloorAt(Pos p) {
    return map ? map->TileAt(p) : nullptr;
}

Tile* Actor::OccupantAt(Pos p) {
    if (!map) return nullptr;
    // Get gives the address of the stored pointer, or null when the cell has no entry. Both a
    // missing entry and a stored null come out as null.
    Tile* const* o = map->occupied.Get(p);
    return o ? *o : nullptr;
}

Tile* Actor::ReservedAt(Pos p) {
    if (!map) return nullptr;
    Tile* const* r = map->reserved.Get(p);
    return r ? *r : nullptr;
}

// Rotates the four directions by the turn count, so ties in a chase do not favour the same side
// every turn. A count of 5 starts at DIRS[1] and ends at DIRS[0]. Adding 4 before the second
// remainder keeps a negative count in range: -1 becomes 3.
std::array<Tile::Dir, 4> Actor::TurnOrder() const {
    const int32_t turn = ((turnCount % 4) + 4) % 4;
    std::array<Dir, 4> out{};
    for (int32_t i = 0; i < 4; ++i) out[size_t(i)] = DIRS[size_t((i + turn) % 4)];
    return out;
}

// Null means the cell is no step for this actor: it has no floor, the flood did not reach it, it
// is reserved, or its own side stands there. The pointer leads into the map's own field, so read
// it before that field is filled again.
const int32_t* Actor::ChaseDistAt(Pos p) const {
    if (!map || !FloorAt(p)) return nullptr;
    const int32_t* w = map->walkDist.Get(p);
    if (!w || ReservedAt(p)) return nullptr;
    // The other team's cell is the prey at distance 0; one's own side blocks.
    if (const Tile* occ = OccupantAt(p); occ && occ->team == team) return nullptr;
    return w;
}

// --- construction ---

Actor::Actor(std::string_view name_, int32_t x, int32_t y, bool solid_)
    : Tile(name_, x, y, "entity"), oldPos(pos), solid(solid_) {
    if (map) {
        // From here on a solid actor holds its cell; one that is not solid never gets an entry.
        if (solid) map->occupied[pos] = this;
        // Set by the first actor that finds none; a sort function already there is kept.
        if (!map->actorSort) map->actorSort = &ActorSorter::Less;
    }
    // Actors made during an endless run start their direction rotation in step with it.
    if (Map::procedural && gc) turnCount = gc->turnCount;
}

// --- moving ---

bool Actor::CanWalk(Dir d) {
    // A body that has stepped or been shoved in this action is refused until the count moves on.
    if (actionTaken == ActionCount()) return false;
    if (d == NONE) return false;
    const Pos p = pos.Dir(d);
    const Tile* f = FloorAt(p);
    if (!f || !f->HasProp(Prop::WALKABLE)) return false;
    Tile* occ = OccupantAt(p);
    if (!occ) {
        // Enemies may step into a reserved cell as far as this test goes; in a chase ChaseDistAt
        // has already left such cells out.
        if (team == Team::ENEMY) return true;
        // The player's side does not walk into a cell an enemy is landing or hiding in.
        const Tile* r = ReservedAt(p);
        // A reservation blocks only when its holder's own `pos` is this cell.
        return !(r && r->pos == p);
    }
    // A pusher may walk into a body of the other team it will push or crush.
    if (!HasProp(Prop::PUSH)) return false;
    const Actor* a = dynamic_cast<const Actor*>(occ);
    return a && a->team != team && !a->HasProp(Prop::PUSH);
}

// Returns the open directions or-ed into one value, so 0 means there is no way to go. With `walk`
// true an occupant other than a crate counts only if it can be swapped with; with `walk` false one
// that can be hit counts too. PUSH and PLAYER_IGNORE bodies count in neither case.
int Actor::CanMove(bool walk) {
    int open = 0;
    for (Dir d : DIRS) {
        const Pos p = pos.Dir(d);
        const Tile* f = FloorAt(p);
        if (!f || !f->HasProp(Prop::WALKABLE)) continue;
        Tile* occ = OccupantAt(p);
        if (!occ) {
            open |= d;
            continue;
        }
        // A crate is something to push, never to hit: it counts only when it would move.
        if (occ->HasProp(Prop::CRATE)) {
            auto* crate = dynamic_cast<Actor*>(occ);
            // The crate itself is asked about the cell beyond it, and one already shoved in this
            // action answers no.
            if (crate && crate->CanWalk(d)) open |= d;
            continue;
        }
        if (!occ->HasProp(Prop::PUSH) && !occ->HasProp(Prop::PLAYER_IGNORE) &&
            (occ->HasProp(Prop::SWAPPABLE) || !walk))
            open |= d;
    }
    return open;
}

// Looks one cell ahead and leaves what can be hit there in `target`. True normally means `target`
// is null, so a body this side ignores also reads as a free way. The hiding monster is the one
// case that answers true with a target set.
bool Actor::SetTarget(Dir d) {
    if (d == NONE) {
        target = nullptr;
        return true;
    }
    const Pos p = pos.Dir(d);
    target = OccupantAt(p);
    if (team == Team::PLAYER) {
        // A monster hiding or landing on the cell can be hit, though it holds no cell.
        Tile* r = ReservedAt(p);
        // The single masked comparison asks for MONSTER set and both PUSH and PLAYER_IGNORE clear.
        if (r && r->pos == p &&
            (r->prop & (Prop::PUSH | Prop::PLAYER_IGNORE | Prop::MONSTER)) == Prop::MONSTER) {
            target = r;
            return true;
        }
        if (target && (target->HasProp(Prop::PLAYER_IGNORE) || target->HasProp(Prop::PUSH))) target = nullptr;
    } else if (target && (target->HasProp(Prop::ENEMY_IGNORE) || target->HasProp(Prop::PUSH))) {
        target = nullptr;
    }
    return target == nullptr;
}

// Picks the neighbour with the lowest distance, or the highest when fleeing. On a tie the
// direction already faced wins, otherwise the one earlier in TurnOrder: with 20, 10 and 10, the
// last is taken only if the actor faces it. With no usable neighbour `dir` becomes NONE.
void Actor::ChaseOrFlee(bool flee, bool checkpoints) {
    int32_t best = flee ? 0 : INT32_MAX;
    Dir bestDir = NONE;
    if (map) {
        for (const Dir d : TurnOrder()) {
            const Pos p = pos.Dir(d);
            const int32_t* w = ChaseDistAt(p);
            if (!w) continue;
            // Checkpoint cells are passed over even when they are the best step, or when the prey
            // stands on one.
            if (checkpoints && map->checkpoints.count(p)) continue;
            const bool better = flee ? *w > best : *w < best;
            if (better || (*w == best && d == dir)) {
                bestDir = d;
                best = *w;
            }
        }
    }
    // Written only after the loop, because the tie rule compares against the old `dir`.
    dir = bestDir;
}

void Actor::Chase() {
    ChaseOrFlee(false, true);
}

void Actor::Flee() {
    ChaseOrFlee(true, true);
}

// Hands the sprite, its depth sorter and its animation to a BalloonGfx in the controller's list,
// then clears the actor's own pointers so that it no longer drives them. The body's animation is
// returned, and is null if there was none.
Anim* Actor::FloatAway(std::string_view liftScene) {
    platform::SpriteRenderer* balloon = nullptr;
    DepthSorter* balloonDs = nullptr;
    Anim* balloonAnim = nullptr;
    const Lib* lib = Lib::inst;
    if (gc && map) {
        const platform::Sprite* sprite =
            lib ? (lib->friendBalloon.empty() ? lib->texTest : lib->friendBalloon.front()) : nullptr;
        balloon = gc->CreateSpriteObj(sprite, ToPoint(NONE) + platform::Vec3{0, BalloonGfx::BALLOON_GAP, 0}, "tile",
                                      "balloon", nullptr, true);
        // `last` is a shared static, so it is read straight after the creation, before another
        // object can change it.
        balloonDs = DepthSorter::last;
        if (depthSorter) depthSorter->zPos = FX_Z;
        if (balloonDs) balloonDs->zPos = FX_Z;
        balloonAnim = map->AddAnim(balloon, balloonDs, lib ? &lib->balloonScenes : nullptr, "idle", false, 0);
    }
    if (gc && spriteRender)
        gc->gfxs.push_back(std::make_shared<BalloonGfx>(spriteRender, balloon, depthSorter, balloonDs, anim,
                                                        balloonAnim, liftScene));
    Anim* body = anim;
    spriteRender = nullptr;
    spriteObj = nullptr;
    depthSorter = nullptr;
    anim = nullptr;
    gfx.reset();
    return body;
}

void Actor::PushCrateAhead() {
    auto* crate = dynamic_cast<Actor*>(target);
    // The crate goes first, so that its entry in `occupied` has moved on when SetMove looks at the
    // cell ahead. The other way round, the solid check there would turn the step into a bump.
    const bool pushed = crate && crate->Push(dir);
    SetMove(dir, !pushed);
    if (pushed) {
        state = State::WALK;
        // Stamped only after Push, whose CanWalk refuses a body that already carries this count.
        crate->actionTaken = ActionCount();
        actionTaken = ActionCount();
    } else {
        state = State::NOPE;
    }
    target = nullptr;
}

// Without a sprite any old effect is dropped, so Main does not go on running it; the caller's
// change of `pos` stands all the same.
void Actor::StartEase(platform::Vec3 from, platform::Vec3 to, Easing::Func ease) {
    if (!spriteObj) {
        gfx.reset();
        return;
    }
    gfx = std::make_shared<EaseGfx>(spriteObj, from, to, ease, MOVE_FRAMES);
}

void Actor::FireTriggers(Pos p, bool entering) {
    if (map) map->FireStepTriggers(p, this, entering);
}

// Makes the move on the board now and starts the ease that shows it. `attack` forces a bump, which
// plays toward `d` but leaves `pos` and `occupied` alone; a blocked step ends the same way.
void Actor::SetMove(Dir d, bool attack) {
    if (spawnGfx) {
        spawnGfx->Release();
        spawnGfx.reset();
    }
    oldPos = pos;
    // Main measures the vertical swing of a bump from this height.
    yPos = spriteObj ? spriteObj->localPosition.y : 0;
    // Both points are worked out from `pos`, so they must be taken before it steps; afterwards
    // `there` would lie one cell too far.
    const platform::Vec3 here = ToPoint(NONE);
    const platform::Vec3 there = ToPoint(d);

    bool bump = attack;
    if (!bump && HasProp(Prop::PUSH)) {
        // The shove works on `target`, which must be set before the call. A tile that is no Actor
        // is passed over here and met by the solid check further down.
        if (auto* pushee = dynamic_cast<Actor*>(target)) {
            const int32_t ac = ActionCount();
            if (pushee->pushCount == ac) {
                bump = true;  // shoved once already this half-turn
            } else if (pushee->Push(d)) {
                pushee->pushCount = ac;
                pushee->actionTaken = ac;
                actionTaken = ac;
            } else {
                // What cannot be shifted is crushed, and the pusher takes its cell.
                pushee->Hit(this, true);
                target = nullptr;
            }
        }
    }
    // Whatever still stands ahead (a body the pusher's own rules ignore) stops a solid mover, so
    // a cell never holds two bodies. A body that holds no cell (a fireball, a ghost) goes on.
    if (solid && !bump && d != NONE) {
        const Tile* occ = OccupantAt(pos.Dir(d));
        if (occ && occ != this) bump = true;
    }
    if (bump || d == NONE) {
        StartEase(here, there, &Easing::Nope);
        return;
    }

    StartEase(here, there, &Easing::Linear);
    // Only the actor's own entry is erased, as another body may have been written there since.
    if (solid && map && OccupantAt(pos) == this) map->occupied.erase(pos);
    // Fired while `pos` is still the cell being left. The triggers of the new cell wait for
    // EndTurn.
    if (HasProp(Prop::HEAVY)) FireTriggers(pos, false);
    pos.Step(d);
    if (solid && map) map->occupied[pos] = this;
}

// On false nothing has changed. On true the body has moved but is not stamped: setting its
// `actionTaken` is left to the caller.
bool Actor::Push(Dir d) {
    if (!CanWalk(d)) return false;
    if (follower) follower->EndFollowing();
    dir = d;
    SetMove(d, false);
    floor = FloorAt(pos);
    state = State::WALK;
    const std::string sound =
        id == "Crate" ? std::string("push_crate") : "push" + std::to_string(Rng::GetInt1(2));
    SoundManager::QueueDistSound(sound, DistToPlayer());
    return true;
}

// Without a partner, or when either of the two has acted in this action, this becomes a bump on
// the spot and the other body is left as it was.
void Actor::SetSwap(Dir d, Actor* swapee) {
    const int32_t ac = ActionCount();
    if (!swapee || actionTaken == ac || swapee->actionTaken == ac) {
        SetMove(dir, true);
        state = State::NOPE;
        return;
    }
    for (Actor* a : {this, swapee}) {
        if (a->spawnGfx) {
            a->spawnGfx->Release();
            a->spawnGfx.reset();
        }
    }
    // Both cells are given up before either is taken. If only one of the two is solid, the cell it
    // leaves then keeps no stale entry.
    for (Actor* a : {this, swapee})
        if (a->solid && map && OccupantAt(a->pos) == a) map->occupied.erase(a->pos);

    const Dir back = FLIP_DIR[d];
    StartEase(ToPoint(NONE), ToPoint(d), &Easing::Linear);
    swapee->StartEase(swapee->ToPoint(NONE), swapee->ToPoint(back), &Easing::Linear);

    // Both fire before either `pos` changes, so each trigger gets the cell being left.
    if (HasProp(Prop::HEAVY)) FireTriggers(pos, false);
    if (swapee->HasProp(Prop::HEAVY)) swapee->FireTriggers(swapee->pos, false);

    oldPos = pos;
    swapee->oldPos = swapee->pos;
    pos.Step(d);
    swapee->pos.Step(back);
    if (map) {
        if (solid) map->occupied[pos] = this;
        if (swapee->solid) map->occupied[swapee->pos] = swapee;
    }

    if (swapee->IsFollower()) swapee->BeginFollowing(this);

    state = State::SWAP;
    swapee->state = State::SWAP;
    actionTaken = ac;
    swapee->actionTaken = ac;
    SoundManager::QueueDistSound("footstep_" + std::to_string(Rng::GetInt1(2)), DistToPlayer(), {}, 1.5f);
}

void Actor::Teleport(Pos dest) {
    // The holder is hit before the cell is taken, while its entry can still be found.
    if (Tile* occ = OccupantAt(dest); occ && occ != this) {
        occ->Hit(this, true);
        if (seams.shakeDist) {
            const Tile* player = PlayerTile();
            seams.shakeDist(pos, player ? player->pos : pos, 10, 6);
        }
    }
    if (solid && map && OccupantAt(pos) == this) map->occupied.erase(pos);
    // With `oldPos` behind `pos`, EndTurn sees a move and fires the triggers of the arrival cell
    // for a HEAVY actor.
    oldPos = pos;
    pos = dest;
    if (spriteObj) spriteObj->localPosition = ToPoint(NONE);
    if (shadowRender) {
        if (shadowRender->node) shadowRender->node->localPosition = ToPoint(NONE);
        floor = FloorAt(dest);
        shadowHidden = !floor || floor->HasProp(Prop::NO_SHADOW);
        if (shadowHidden) shadowRender->color.a = 0;
    }
    if (solid && map) map->occupied[dest] = this;
}

// --- the frame and the settle ---

void Actor::Main() {
    switch (state) {
        case State::NOPE:
        case State::ATTACK:
        case State::WALK:
        case State::JUMPING:
        case State::SWAP:
            if (gfx && gfx->active) {
                gfx->Main();
                const auto* ease = dynamic_cast<const EaseGfx*>(gfx.get());
                // The easing function tells a bump from a real step. In a bump the actor keeps its
                // cell, so the shadow stays put; with other effects it follows the sprite.
                if (ease && (ease->ease == &Easing::Nope || ease->ease == &Easing::Stab)) {
                    // A bump toward a row above or below swings through the depth order with
                    // the sprite.
                    if (depthSorter && spriteObj) {
                        const float y = spriteObj->localPosition.y;
                        // With `yPos` 4, a swing up to 4.5 adds 0.5 to the depth, and a swing down
                        // to 3.5 adds 0.5 as well.
                        if (dir == UP) depthSorter->zPos = zPos + (y - yPos);
                        if (dir == DOWN) depthSorter->zPos = zPos + (yPos - y);
                    }
                } else if (shadowRender && shadowRender->node && spriteObj) {
                    shadowRender->node->localPosition = spriteObj->localPosition;
                }
            }
            break;
        default:
            break;
    }

    // `floor` already names the cell being entered; `shadowHidden` still the cell being left.
    if (shadowRender) {
        const bool shadowless = Shadowless(floor);
        const FadeTable* table = nullptr;
        // A fade runs only when the two cells differ; between cells of the same kind the alpha is
        // left alone.
        if (shadowless && !shadowHidden) table = &FADE_OUT;
        if (!shadowless && shadowHidden) table = &FADE_IN;
        if (table) {
            // A move count with no entry in the table keeps the alpha of the frame before.
            if (const platform::Color* c = table->Find(MoveCount())) shadowRender->color.a = c->a;
        }
    }
}

void Actor::EndTurn() {
    if (HasProp(Prop::HEAVY) && pos != oldPos) FireTriggers(pos, true);
    // The cell entered now becomes the one to be left, ready for the next fade in Main.
    if (shadowRender) shadowHidden = Shadowless(floor);
    if (floor && (floor->HasProp(Prop::STEALTH) || floor->HasProp(Prop::FOG))) {
        // Set back to 2 at each settle on cover. The first settle off cover gives 1 and restores
        // the colour, the second gives 0, so `stealthed` outlasts the tint by one turn.
        stealthed = 2;
        if (spriteRender) spriteRender->color = STEALTH_COL;
    } else if (stealthed > 0) {
        const bool wasOnCover = stealthed == 2;
        --stealthed;
        if (wasOnCover && spriteRender) spriteRender->color = {1, 1, 1, 1};
    }
    if (floor && floor->HasProp(Prop::OIL)) state = State::SLIDING;
    ++turnCount;
    // Settled: the next turn starts here, so an actor that waits it out does not enter its cell
    // again.
    oldPos = pos;
}

// Only adds marks and clears none, so several actors can share one danger map.
void Actor::SetDanger() {
    if (!map) return;
    if (state == State::SLIDING) {
        // A sliding actor threatens just the cell ahead of it, not all four neighbours.
        map->dangerMap[pos.Dir(dir)] = true;
        return;
    }
    for (Dir d : DIRS) {
        const Pos p = pos.Dir(d);
        // No threat where the player would be hidden.
        const Tile* f = FloorAt(p);
        if (f && (f->HasProp(Prop::STEALTH) || f->HasProp(Prop::FOG))) continue;
        map->dangerMap[p] = true;
    }
}

void Actor::AttackAnim(Tile* hitTarget) {
    // A slash that kills the player waits out the death pause.
    const bool atPlayer = hitTarget && hitTarget == PlayerTile();
    // Sound and slash use the same delay, so they stay together: 25 frames against the player,
    // none otherwise.
    const int32_t delay = atPlayer ? kDeathPauseFrames : 0;
    if (atPlayer) {
        SoundManager::QueueDelaySound("enemy_attack", 1, delay);
    } else {
        SoundManager::QueueDistSound("enemy_attack", DistToPlayer());
    }
    if (!map) return;
    Anim* a = map->TempAnim(PointTileOffset(pos, 0, -0.5f), "enemySlash",
                            Lib::inst ? &Lib::inst->slashScenes : nullptr, "enemy", delay, false, 0, "fx");
    if (a && a->node) a->node->localRotation = DIR_TO_ROT[dir];
    if (a && a->renderer) a->renderer->sortingLayer = "fx";
}

// --- tile operations ---

void Actor::GetShadow() {
    Tile::GetShadow();
    floor = FloorAt(pos);
    shadowHidden = !floor || floor->HasProp(Prop::NO_SHADOW);
    // Hidden at once, without a fade. Main fades it in when the actor enters a cell that shows
    // shadows.
    if (shadowHidden && shadowRender) shadowRender->color.a = 0;
}

std::shared_ptr<SpawnGfx> Actor::SetSpawn() {
    std::shared_ptr<SpawnGfx> g = Tile::SetSpawn();
    state = State::SPAWN;
    // Fired here because EndTurn does so only after a change of cell, which a spawn on the spot is
    // not.
    if (HasProp(Prop::HEAVY)) FireTriggers(pos, true);
    return g;
}

void Actor::ForgetTiles(const TileSet& gone) {
    Tile::ForgetTiles(gone);
    if (target && gone.count(target)) target = nullptr;
    if (follower && gone.count(follower)) follower = nullptr;
    // Looked up again rather than just cleared, so a tile that has taken the old one's place is
    // picked up.
    if (floor && gone.count(floor)) floor = map ? map->TileAt(pos) : nullptr;
}

void Actor::Kill(bool pool) {
    // A second call must not fire the leaving triggers again. This part comes before Tile::Kill,
    // while the actor does not yet count as killed. The entry is erased only if it is still the
    // actor's own, so a body that has taken the cell keeps it.
    if (!Killed()) {
        if (solid && map && OccupantAt(pos) == this) map->occupied.erase(pos);
        // A switch held down by the actor comes back up.
        if (HasProp(Prop::HEAVY)) FireTriggers(pos, false);
    }
    Tile::Kill(pool);
}

}  // namespace tc
