#pragma once
// The one game controller: it owns the board (map, effects, the scene anchors every sprite hangs
// from) and makes and releases every sprite object of the board. Released sprite objects go
// into a pool of up to 200 and are reused, because debris bursts, puffs and kills make and drop
// dozens of sprites in a few frames.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "platform/math.h"
#include "platform/node.h"
#include "platform/sprite.h"

namespace tc {

class Gfx;
class Map;
class SpawnGfx;
class Tile;
struct DepthSorter;

class GameController {
  public:
    using Sprites = std::vector<const platform::Sprite*>;

    static constexpr int32_t POOL_SIZE = 200;

    // Makes the board anchors under the stage's scene root and becomes the controller every
    // class sees. The stage must outlive the controller.
    explicit GameController(platform::Stage& stage);
    ~GameController();
    GameController(const GameController&) = delete;
    GameController& operator=(const GameController&) = delete;

    // Makes target the controller seen by tiles, effects and animations (null: none) and
    // forgets the tiles' map.
    static void AssignInst(GameController* target);

    // The sprite side of a new game: the old board's anchors go with everything under them, the
    // pool is emptied, fresh anchors are made, the effect list, the sprite serial and the
    // release log start again.
    void NewBoard();

    // Makes a sprite object, or reuses the last one released into the pool, named name + "-sc"
    // + the sprite serial, under parent (the board anchor when null) at local position v. When
    // depthSorted its depth entry is DepthSorter::last on return.
    platform::SpriteRenderer* CreateSpriteObj(const platform::Sprite* sprite, platform::Vec3 v,
                                              std::string_view layer, std::string_view name,
                                              platform::Node* parent, bool depthSorted);
    // Releases a sprite object and its depth entry ds: into the pool when pool is true and the
    // pool has room, else the object is destroyed. A sprite released twice is logged and never
    // enters the pool twice.
    void DestroySpriteObj(platform::SpriteRenderer* renderer, DepthSorter* ds, bool pool);

    // A radial burst of total pieces from map point v, plus one piece per set piece.
    void CreateDebris(platform::Vec3 v, const Sprites& sprites, float speed, platform::Vec3 size,
                      float zSpeed, int32_t total, const Sprites& setPieces = {});
    // Leaves drifting down over an area around v.
    void CreateLeafDebris(platform::Vec3 v, const Sprites& sprites, float area, int32_t total);
    // A copy of t's sprite that falls away (a hopper landing where there is no floor).
    void CreateFallDebris(Tile* t);
    // The spawn-in hop of a drawable, added to the effects.
    std::shared_ptr<SpawnGfx> CreateSpawnGfx(platform::SpriteRenderer* r, DepthSorter* ds);
    // True when the world point lies in the camera's view grown by border on every side.
    bool OnScreen(float x, float y, float border) const;

    // Told of every tile killed by a hit; the kill achievements count them here.
    void AchievementKill(Tile* /*target*/) {}

    platform::Stage& stage;
    // "anchor": the board, default parent of sprites; "fx" under it, half a unit nearer.
    platform::Node* anchor = nullptr;
    platform::Node* poolAnchor = nullptr;
    platform::Node* fxAnchor = nullptr;
    platform::Node* backAnchor = nullptr;
    platform::Node* overlayAnchor = nullptr;

    // The board size in cells, copied from the map; the world conversions use the height.
    int32_t width = 0;
    int32_t height = 0;
    std::unique_ptr<Map> map;
    // The player's tile, null while there is none.
    Tile* player = nullptr;
    // Live listed effects.
    std::vector<std::shared_ptr<Gfx>> gfxs;

    // Half the camera's visible area in world units, taken from the stage's camera when the
    // controller is made; the camera control keeps them once it exists.
    float camHalfWidth = 0;
    float camHalfHeight = 0;

    static inline GameController* inst = nullptr;
    // Released sprite objects, last released on top.
    static inline std::vector<platform::SpriteRenderer*> spritePool;
    static inline int32_t spriteCount = 0;
    // Names of the sprite objects released in this run.
    static inline std::unordered_set<std::string> destructLog;

    static void ResetClassState();
};

}  // namespace tc
