#pragma once
// Transient effects: small objects that change a sprite a little every frame for a short while
// and then end. Listed effects sit in the controller's effect list, which runs each active one
// once per frame and kills an inactive one (with pooling) and drops it. The board's listed
// kinds are here; eases are in gfx/ease.h, balloons in gfx/balloon.h and the room number in
// gfx/score_gfx.h.
#include <cstdint>
#include <memory>
#include <string>

#include "core/pos.h"
#include "platform/math.h"
#include "platform/node.h"

namespace tc {

class SpriteObjects;
struct DepthSorter;

class Gfx {
  public:
    // What Kill does with the effect's sprite.
    enum class KillMethod { NONE = 0, LEVEL_SPRITE_POOL = 1, DESTROY_OBJ = 2 };

    // r may be null (an effect that moves no sprite). A new effect is not active until the
    // constructor of its own kind says so.
    explicit Gfx(platform::SpriteRenderer* r = nullptr);
    virtual ~Gfx() = default;
    Gfx(const Gfx&) = delete;
    Gfx& operator=(const Gfx&) = delete;

    // Advances one frame; an effect ends by clearing `active`.
    virtual void Main() {}
    // Releases what the effect owns, by killMethod.
    virtual void Kill(bool pool);

    // The board's sprite objects (the game controller's), null between boards.
    static inline SpriteObjects* gc = nullptr;
    static inline int32_t gfxCount = 0;
    // Scratch position shared by every effect.
    static inline platform::Vec3 objPos{};

    bool active = false;
    platform::Node* gameObject = nullptr;
    // The object's placement: the same node as gameObject (a node is its own placement).
    platform::Node* transform = nullptr;
    platform::SpriteRenderer* renderer = nullptr;
    platform::Vec3 v{};
    KillMethod killMethod = KillMethod::DESTROY_OBJ;
    DepthSorter* ds = nullptr;
    int32_t gfxNum = 0;

    static void ResetClassState();
};

// Fades a sprite's opacity from start to target over count frames after a wait; with destruct
// the sprite object is destroyed when the effect is killed. Killed tiles with fadeKill fade out
// this way, wall shadows of a new room fade in.
class FadeGfx : public Gfx {
  public:
    FadeGfx(platform::SpriteRenderer* r, DepthSorter* ds, float start, float target, int32_t count,
            int32_t wait, bool destruct);
    void Main() override;
    void Kill(bool pool) override;

    int32_t count = 0;
    int32_t wait = 0;
    float start = 0;
    float target = 0;
    float step = 0;
    bool destruct = false;
};

// A new room's tile rising into place after a wait: it starts 16 below its cell, invisible,
// shows two thirds of the drop at a third of its opacity, then a third at two thirds, and is
// in place and opaque once killed. Nothing is released.
class RiseGfx : public Gfx {
  public:
    static constexpr int32_t DELAY = 3;

    RiseGfx(platform::SpriteRenderer* r, DepthSorter* ds, int32_t wait, bool up = true);
    void Main() override;
    void Kill(bool pool) override;

    float startZPos = 0;
    platform::Vec3 startV{};
    int32_t count = DELAY;
    int32_t wait = 0;
    float vy = 0;
    float alphaStep = 0;
    bool up = true;
    // The sprite object's name, for the line written when it has gone.
    std::string name;

  private:
    // The sprite object may have been destroyed and freed while the rise waited; the board is
    // asked whether it still holds it before it is touched.
    bool ObjectExists() const;
    bool lost_ = false;
    uint64_t serial_ = 0;
};

// The spawn-in hop of a new tile: it jumps up and falls back over 12 frames, flashing white and
// fading the flash out.
class SpawnGfx : public Gfx {
  public:
    static constexpr float GRAV = 1.2f;
    static constexpr float DAMP = 0.98f;

    SpawnGfx(platform::SpriteRenderer* r, DepthSorter* ds);
    void Main() override;
    // Stops the hop at once and puts the sprite back as it was (the tile moved or acted).
    void Release();
    void Kill(bool pool) override;

    // The flash amount the sprite had when the hop began (a sprite carries its own amount).
    float startMaterial = 0;
    float startZPos = 0;
    platform::Vec3 startV{};
    int32_t count = 0;
    float hop = 0;
    float vy = 0;
    float flashStep = 0;
    bool released = false;
};

// A piece of debris thrown from map point v (x right, y down, z the height below the floor
// plane, negative above it) with a speed and a collision box of half size `size`.
class DebrisGfx : public Gfx {
  public:
    static constexpr float BOUNCE = 0.9f;
    static constexpr float DAMPING = 0.98f;
    static constexpr float PIT_DAMPING = 0.68f;
    static constexpr float GRAVITY = 0.5f;
    static constexpr int32_t DELAY = 45;
    static constexpr int32_t FLICKER_DELAY = 15;
    static constexpr float FADE_DEPTH = 32;
    static constexpr float FADE_STEP = 0.03125f;

    DebrisGfx(platform::SpriteRenderer* r, DepthSorter* ds, platform::Vec3 v, platform::Vec3 speed,
              platform::Vec3 size);
    // Flies, bounces off walls, solid bodies and the floor, sinks into pits, and blinks out.
    void Main() override;

    bool killOffScreen = true;
    platform::Vec3 speed{};
    platform::Vec3 size{};
    float damping = DAMPING;
    bool falling = false;
    int32_t count = DELAY;
    // The cell under the piece, from the last frame.
    Pos p;

    // The side of a wall the last push used, by any piece: a piece dead on a wall's diagonal is
    // pushed out the same way. NONE until the first push.
    static inline TileDirs::Dir dir = TileDirs::NONE;

  private:
    void BounceOffWalls();
};

// A leaf drifting down from map point v, swinging from side to side.
class LeafDebrisGfx : public Gfx {
  public:
    static constexpr float DAMPING = 0.9f;
    static constexpr float GRAVITY = 0.025f;
    static constexpr int32_t DELAY = 90;
    static constexpr int32_t FLICKER_DELAY = 15;
    static constexpr float FADE_DEPTH = 32;
    static constexpr float FADE_STEP = 0.03125f;

    // Draws its phase, phase step, gravity and sideways speed from the shared generator, in
    // that order.
    LeafDebrisGfx(platform::SpriteRenderer* r, DepthSorter* ds, platform::Vec3 v);
    // Swings and sinks; settles on any tile it reaches just below the floor plane.
    void Main() override;

    float r = 0;  // swing phase
    float rStep = 0;
    bool killOffScreen = true;
    platform::Vec3 speed{};
    float gravity = GRAVITY;
    float damping = DAMPING;
    bool landed = false;
    int32_t count = DELAY;
    Pos p;
};

}  // namespace tc
