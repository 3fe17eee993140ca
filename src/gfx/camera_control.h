#pragma once
// The game camera: it glides toward the player's cell, shakes for hits and blasts, and plays
// look-at events that show the player what a switch changes. Its class-level part sizes the
// camera for the screen (pixel-perfect where it can be) and gives the screens the layout
// operations that pin buttons to the corners and edges of what is visible, with extra room on
// tall "long" phones whose corners are rounded off.
#include <array>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "core/dirs.h"
#include "core/pos.h"
#include "gfx/look_target.h"
#include "platform/math.h"
#include "platform/node.h"

namespace tc {

class LookAtEvent;

class CameraControl {
  public:
    enum class Corner { TR = 0, TL = 1, BR = 2, BL = 3 };
    enum class Edge { T = 0, R = 1, B = 2, L = 3 };

    static constexpr float INTERPOLATION = 0.18f;
    // The design size of the screen in world units.
    static constexpr platform::Vec2 ROOT_SIZE{160, 284};
    // A screen whose long side is this many times its short side is a long screen.
    static constexpr float LONG_SCREEN_RATIO = 1.7f;
    static constexpr platform::Vec3 CAPSULE_OFFSET{0, 7, 0};

    // Run by the start-up of every screen: sizes cam every time; the first time also computes
    // the screen constants, empties the look-at register and logs "init : W H platform".
    static void Init(platform::Camera& cam, std::string_view platformName = "ANDROID");
    // Sizes cam for its screen: 160 world units across, nudged to a whole number of pixels per
    // unit when one is close. The same rule the window back end uses.
    static void SetCameraOrthographic(platform::Camera& cam);

    CameraControl(platform::Camera* cam, bool lockX, bool lockY);
    ~CameraControl();
    // Look-at events point back at their camera control, so it stays where it was made.
    CameraControl(const CameraControl&) = delete;
    CameraControl& operator=(const CameraControl&) = delete;

    // real <- target; the camera goes there at once, each axis rounded to a whole unit (halves
    // to the even neighbour), keeping its z.
    void SkipPan();
    // Once per frame after the animations: the first queued look-at event runs (or is dropped
    // when finished); with none the camera eases toward target and snaps to quarter units.
    // Shakes update either way.
    void Main();

    // On each axis a request stronger than the current shake replaces it; a weaker one never
    // cuts a stronger shake short. Offsets are whole units.
    void Shake(int32_t x, int32_t y);
    // UP (and NONE) shakes down the screen first, DOWN up, RIGHT and LEFT sideways.
    void ShakeDir(TileDirs::Dir dir, int32_t strength);
    // A vertical shake that fades with distance between cells a and b: full next to the player,
    // none at distMax cells or more.
    void ShakeDist(Pos a, Pos b, float distMax, int32_t strength);
    // One frame of every shake: it swings to the other side each frame and loses a unit every
    // second frame, so a shake of 8 runs 8, -8, 7, -7, ... 1, -1, 0.
    void UpdateShakes();

    // Counts a showing of targets in the register and queues an event that pans to them, runs
    // action there and pans back. Returns the queued event.
    LookAtEvent* LookAt(std::vector<LookTarget*> targets, std::function<void()> action);
    template <typename T>
    LookAtEvent* LookAt(const std::vector<T*>& targets, std::function<void()> action) {
        return LookAt(LookTarget::List(targets), std::move(action));
    }
    // Where the camera heads: target, with the locked axes kept at lockPoint.
    platform::Vec3 Goal() const;
    // The camera is busy with look-at events; the turn engine waits meanwhile.
    bool LookingAt() const { return !lookAts.empty(); }
    // targets has been shown at least thresh times (never shown counts 0).
    static bool LookedAt(const std::vector<LookTarget*>& targets, int32_t thresh);
    template <typename T>
    static bool LookedAt(const std::vector<T*>& targets, int32_t thresh) {
        return LookedAt(LookTarget::List(targets), thresh);
    }
    // The register key: each target's "(x,y) id: " and id, one after another.
    static std::string LookAtString(const std::vector<LookTarget*>& targets);
    template <typename T>
    static std::string LookAtString(const std::vector<T*>& targets) {
        return LookAtString(LookTarget::List(targets));
    }

    // --- screen layout, in the UI's world units around the screen centre ---

    static bool IsLongScreen();
    // Room kept clear of the rounded corners of a long screen: (0, 7, 0), else zero.
    static platform::Vec3 OffsetForCapsuleScreen();
    // Where an image of size (w, h) at scale (sx, sy) sits in a corner, inset by offset: pos's z
    // is kept apart from the capsule offset, which moves top corners down and bottom ones up.
    static platform::Vec3 TuckToCorner(platform::Vec3 pos, platform::Vec2 size, platform::Vec2 scale,
                                       Corner corner, float offset);
    // An image on item: its local scale is the image's scale.
    static void TuckToCorner(platform::Node& item, platform::Vec2 size, Corner corner, float offset);
    // A plain object: its pivot goes offset in from the corner; z unchanged.
    static void TuckToCorner(platform::Node& item, Corner corner, float offset);
    // An image of size (w, h) centred on an edge, inset by offset; z kept.
    static platform::Vec3 TuckToEdge(platform::Vec3 pos, platform::Vec2 size, Edge edge, float offset);
    static void TuckToEdge(platform::Node& item, platform::Vec2 size, Edge edge, float offset);
    // A plain object on an edge; z unchanged.
    static void TuckToEdge(platform::Node& item, Edge edge, float offset);
    // The size that makes an image or UI rectangle cover the visible area plus margin.
    static platform::Vec2 FitCameraSize(float margin);
    // Scales a sprite to cover the visible area plus margin (the level's overlay); z scale 0.
    static void FitCameraSize(platform::SpriteRenderer& target, float margin);

    // --- fields ---
    platform::Vec3 real{};
    platform::Vec3 target{};
    bool lockX = false;
    bool lockY = false;
    // On a locked axis the camera keeps this point's coordinate (the new game sets the map's
    // camera start): the level does not scroll along that axis.
    platform::Vec3 lockPoint{};
    std::deque<std::unique_ptr<LookAtEvent>> lookAts;
    platform::Camera* cam = nullptr;
    platform::Vec3 shakeOffset{};
    int32_t shakeDirX = 1;
    int32_t shakeDirY = 1;

    // --- class-level ---
    static inline bool initialised = false;
    // The visible area's corners around the camera centre, indexed by Corner.
    static inline std::array<platform::Vec2, 4> corners{};
    static inline float WIDTH = 0;
    static inline float HEIGHT = 0;
    static inline float HALF_WIDTH = 0;
    static inline float HALF_HEIGHT = 0;
    // World units per screen pixel vertically.
    static inline float HEIGHT_TO_SCREEN = 1;
    // The screen in pixels, as last seen by SetCameraOrthographic.
    static inline int32_t screenWidth = 480;
    static inline int32_t screenHeight = 852;
    static inline std::unordered_map<std::string, int32_t> lookAtRegister;

    static void ResetClassState();
};

}  // namespace tc
