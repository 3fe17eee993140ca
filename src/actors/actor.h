#pragma once
// The base of every board object that takes turns: the player, its keys and shields, friends,
// push statues, crates and every enemy kind. It adds to the tile a turn state, the tile it is
// about to hit, push or swap with, the cell its move began on, and the movement rules all kinds
// combine: may a neighbour be entered, which neighbour is nearest to (or farthest from) the prey
// on the walk-distance field, a one-cell glide or bump, pushing, swapping, teleporting, marking
// the cells it threatens, and fading its shadow and body over shadowless and hiding floors.
//
// The turn engine never moves an actor itself. Each turn it calls, in a fixed order, BeginTurn
// (choose and claim the cell at once), Main (one animation frame, three times), EndTurn (settle:
// entering triggers, cover, oil) and SetDanger (threaten). Because a move updates `occupied` in
// BeginTurn, an actor acting later in the same half-turn sees the cells earlier ones claimed.
#include <cstdint>
#include <array>
#include <map>
#include <memory>
#include <string_view>
#include <utility>

#include "board/tile.h"
#include "core/pos.h"
#include "gfx/ease.h"
#include "gfx/gfx.h"
#include "platform/math.h"
#include "platform/node.h"

namespace tc {

class Anim;
class Player;
struct DepthSorter;

// What actors ask of parts of the game that live elsewhere (the camera, bombs). Each part
// installs its own; a request with nothing installed is skipped. Wiring, not run state: a
// process reset leaves it as it is.
struct ActorSeams {
    // Camera shakes: an offset on each axis, a shake toward a facing, and one that fades with
    // the distance between two cells (none from distMax cells on).
    void (*shake)(int32_t x, int32_t y) = nullptr;
    void (*shakeDir)(TileDirs::Dir dir, int32_t strength) = nullptr;
    void (*shakeDist)(Pos a, Pos b, float distMax, int32_t strength) = nullptr;
    // The camera follows this world point from now on.
    void (*cameraTarget)(platform::Vec3 v) = nullptr;
    // A bomb blast on cell at, coming from cell from in direction dir (NONE: all eight around).
    void (*explode)(Pos from, Pos at, TileDirs::Dir dir) = nullptr;
};

class Actor : public Tile {
  public:
    enum class State : int32_t {
        IDLE = 0,     // at rest
        NOPE = 1,     // blocked, or chose to do nothing
        ATTACK = 2,   // hit a target this turn
        TURN = 3,     // turned on the spot
        WALK = 4,     // moved one cell, was pushed, or pushed something
        JUMPING = 5,  // in the air
        SLIDING = 6,  // on oil: the next move carries on in `dir`
        SPAWN = 7,    // just spawned: sits out its next enemy turn
        BLINK = 8,    // vanishing to reappear elsewhere
        SWAP = 9,     // swapped places with another actor
    };

    // Frames of every glide, bump and swap.
    static constexpr int32_t MOVE_FRAMES = 3;
    // Shadow fades by the controller's frames left in the move (3, 2, 1).
    struct FadeTable {
        std::array<std::pair<int32_t, platform::Color>, 3> frames;
        // The colour for the frames left, or null on a frame the table does not name.
        constexpr const platform::Color* Find(int32_t framesLeft) const {
            for (const auto& [n, c] : frames) {
                if (n == framesLeft) return &c;
            }
            return nullptr;
        }
    };
    static constexpr FadeTable FADE_OUT{{{{3, {1, 1, 1, 1}}, {2, {1, 1, 1, 0.5f}}, {1, {1, 1, 1, 0}}}}};
    static constexpr FadeTable FADE_IN{{{{3, {1, 1, 1, 0}}, {2, {1, 1, 1, 0.5f}}, {1, {1, 1, 1, 1}}}}};
    // The body colour of an actor standing on cover.
    static constexpr platform::Color STEALTH_COL{1, 1, 1, 0.5f};

    // The order of a turn: the engine sorts with it (ActorSorter::target set to the player's
    // cell) and walks the list from the back, so the nearest actor acts first and, at equal
    // distance, the one made first.
    struct ActorSorter {
        static inline Pos target{};
        // 1 when a is nearer target than b (a sorts after b), -1 when farther; at equal
        // distance 1 when a was made first, -1 when later, 0 for the same actor.
        static int32_t Compare(const Actor* a, const Actor* b);
        // Compare as a strict order for std::sort: a before b.
        static bool Less(const Actor* a, const Actor* b) { return Compare(a, b) < 0; }
    };

    // name may carry a number ("Slime2"); the tile is made for the "entity" layer. A solid
    // actor holds its cell in the map's `occupied` table at once.
    Actor(std::string_view name, int32_t x, int32_t y, bool solid);

    // --- the operations kinds combine and override ---

    // May the actor step into the neighbour in direction d.
    virtual bool CanWalk(Dir d);
    // The directions (a set of Dir flags) in which the actor could act: walk, push a crate,
    // swap, or (walk false) attack.
    virtual int CanMove(bool walk);
    // Picks `target` from the neighbour in direction d; true when no target was found.
    virtual bool SetTarget(Dir d);
    // `dir` toward the neighbour with the lowest walk distance (NONE when none qualifies).
    virtual void Chase();
    // `dir` toward the neighbour with the highest walk distance.
    virtual void Flee();
    // Claims the neighbour in direction d and glides there, pushing or crushing a pushable
    // target on the way; with attack, a bump that changes nothing.
    virtual void SetMove(Dir d, bool attack);
    // This actor steps in direction d and swapee the opposite way.
    virtual void SetSwap(Dir d, Actor* swapee);
    virtual void BeginTurn() {}
    // One animation frame of the move and of the shadow fade.
    virtual void Main();
    // Settles the move: entering triggers, shadow, cover, oil, turn count.
    virtual void EndTurn();
    // Marks the cells the actor threatens in the map's dangerMap.
    virtual void SetDanger();
    // The enemy slash and its sound.
    virtual void AttackAnim(Tile* target);
    // Moves to cell dest at once, killing what stands there.
    virtual void Teleport(Pos dest);
    virtual void PlayerDeathPauseBegin() {}
    virtual void PlayerDeathPauseEnd() {}
    // Pushed one cell in direction d by another actor; true when it moved.
    virtual bool Push(Dir d);

    // The follower's side of following (keys and shields override these): attach to a leader,
    // and be set down where it stands.
    virtual void BeginFollowing(Actor* /*newLeader*/) {}
    virtual void EndFollowing() {}
    // Whether this actor is a key or shield that can trail a leader.
    virtual bool IsFollower() const { return false; }

    // --- tile operations ---
    void GetShadow() override;
    std::shared_ptr<SpawnGfx> SetSpawn() override;
    void Kill(bool pool) override;
    // Drops a gone target and follower; a gone floor is looked up again under the actor.
    void ForgetTiles(const TileSet& gone) override;

    // --- fields ---
    State state = State::IDLE;
    // What the actor is about to hit, push or swap with; none when the way is free. Borrowed for
    // the current turn.
    Tile* target = nullptr;
    // The cell the current move began on; the actor's own cell from the end of each turn on.
    Pos oldPos;
    bool solid = false;
    bool shadowHidden = false;
    // The floor under the actor, refreshed when it commits a move.
    Tile* floor = nullptr;
    // The key or shield trailing this actor.
    Actor* follower = nullptr;
    // The controller's actionCount of the half-turn in which this actor last acted, and was last
    // pushed: an actor acts and is pushed at most once per half-turn.
    int32_t actionTaken = 0;
    int32_t pushCount = 0;
    // 2 while on cover, then counting down by one per turn after leaving it.
    int32_t stealthed = 0;
    // Still marks danger while the player hides.
    bool stealthDanger = false;
    // Turns ended; rotates the direction order of Chase and Flee.
    int32_t turnCount = 0;

    // Installed by the camera and bomb parts of the game.
    static inline ActorSeams seams;

  protected:
    // Hands the body to a balloon that floats it away (BalloonGfx, with the body's lift scene
    // liftScene); the effect owns the body's sprite, depth entry and animation from now on and
    // gives them back when it ends. Returns that animation, for a last scene.
    Anim* FloatAway(std::string_view liftScene);
    // The crate in `target` ahead in dir is pushed and this actor follows into the freed cell
    // (WALK, both counted as acting), or it cannot move and this actor bumps (NOPE); target is
    // cleared either way.
    void PushCrateAhead();

    // The controller's counters and the player, read through the class-level controller. Zero
    // or none without a controller.
    static int32_t ActionCount();
    static int32_t MoveCount();
    static Tile* PlayerTile();
    // Cells to the player; 0 without one.
    int32_t DistToPlayer() const;
    // The floor-layer tile at p, or null.
    static Tile* FloorAt(Pos p);
    // The solid tile standing on p, or null.
    static Tile* OccupantAt(Pos p);
    // The claimant of p in `reserved`, or null.
    static Tile* ReservedAt(Pos p);
    // The walk distance of p when a chase may step there: a floor with a distance, no claim on
    // it and none of this actor's side standing on it. Null otherwise.
    const int32_t* ChaseDistAt(Pos p) const;
    // The four ways in the order a chase tries them this turn: the start moves one on each turn.
    std::array<Dir, 4> TurnOrder() const;
    // Puts the sprite's glide (Linear), bump (Nope) or stab (Stab) in place as `gfx`, which
    // the actor steps itself.
    void StartEase(platform::Vec3 from, platform::Vec3 to, Easing::Func ease);
    // Fires the step triggers of cell p with (this, entering).
    void FireTriggers(Pos p, bool entering);
    // The shared chase and flee walk: lowest (flee false) or highest walk distance.
    void ChaseOrFlee(bool flee, bool checkpoints);
};


}  // namespace tc
