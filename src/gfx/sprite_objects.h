#pragma once
// The sprite objects of one board: the scene anchors every board sprite hangs from, the live
// effect list, and the pool the sprites come from and go back to. Released sprite objects go into
// a pool of up to 200 and are reused, because debris bursts, puffs and kills make and drop dozens
// of sprites in a few frames. The game controller owns the one set of them (it derives from this
// through the board's view of it); tiles and effects reach it through Gfx::gc without knowing the
// controller.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "platform/math.h"
#include "platform/node.h"
#include "platform/sprite.h"

namespace tc {

class Gfx;
class SpawnGfx;
struct DepthSorter;

class SpriteObjects {
  public:
    using Sprites = std::vector<const platform::Sprite*>;

    static constexpr int32_t POOL_SIZE = 200;

    // Makes the anchors under the stage's scene root. The stage must outlive this.
    explicit SpriteObjects(platform::Stage& stage);
    virtual ~SpriteObjects();
    SpriteObjects(const SpriteObjects&) = delete;
    SpriteObjects& operator=(const SpriteObjects&) = delete;

    // The sprite side of a new game: the old board's anchors go with everything under them, the
    // pool is emptied, fresh anchors are made, the effect list and the sprite serial start
    // again.
    void NewBoard();

    // Makes a sprite object, or reuses the last one released into the pool, named name + "-sc"
    // + the sprite serial, under parent (the board anchor when null) at local position v. When
    // depthSorted its depth entry is DepthSorter::last on return.
    platform::SpriteRenderer* CreateSpriteObj(const platform::Sprite* sprite, platform::Vec3 v,
                                              std::string_view layer, std::string_view name,
                                              platform::Node* parent, bool depthSorted);
    // Releases a sprite object and its depth entry ds: into the pool when pool is true and the
    // pool has room, else the object is destroyed. A sprite released again while it waits in
    // the pool or before it is freed is logged and never enters the pool twice.
    void DestroySpriteObj(platform::SpriteRenderer* renderer, DepthSorter* ds, bool pool);

    // The sprite object `node` made with creation serial `serial` is still one of this board's:
    // made here and neither destroyed nor freed since (a pooled object still counts). The node is
    // compared as an address only, so a freed one is never read.
    bool Holds(const platform::Node* node, uint64_t serial) const;
    // Drops a sprite object from the board's objects when something other than DestroySpriteObj
    // destroys it.
    void Forget(const platform::Node* node) { objects_.erase(node); }

    // A radial burst of total pieces from map point v, plus one piece per set piece.
    void CreateDebris(platform::Vec3 v, const Sprites& sprites, float speed, platform::Vec3 size,
                      float zSpeed, int32_t total, const Sprites& setPieces = {});
    // Leaves drifting down over an area around v.
    void CreateLeafDebris(platform::Vec3 v, const Sprites& sprites, float area, int32_t total);
    // A copy of a sprite that falls away from world point `point` (map point `mapPoint`): a
    // hopper landing where there is no floor.
    void CreateFallDebris(const platform::Sprite* sprite, platform::Vec3 point, platform::Vec3 mapPoint);
    // The spawn-in hop of a drawable, added to the effects.
    std::shared_ptr<SpawnGfx> CreateSpawnGfx(platform::SpriteRenderer* r, DepthSorter* ds);
    // True when the world point lies in the camera's view grown by border on every side.
    bool OnScreen(float x, float y, float border) const;

    // Makes target the set every tile and effect sees (null: none).
    static void AssignInst(SpriteObjects* target);

    platform::Stage& stage;

    // "anchor": the board, default parent of sprites; "fx" under it, half a unit nearer.
    platform::Node* anchor = nullptr;
    platform::Node* poolAnchor = nullptr;
    platform::Node* fxAnchor = nullptr;
    platform::Node* backAnchor = nullptr;
    platform::Node* overlayAnchor = nullptr;

    // Live listed effects.
    std::vector<std::shared_ptr<Gfx>> gfxs;

    // Released sprite objects, last released on top.
    static inline std::vector<platform::SpriteRenderer*> spritePool;
    static inline int32_t spriteCount = 0;

    // Empties the pool and the serial.
    static void ResetClassState();

  private:
    // Every sprite object made under the anchors and not destroyed since, with its creation
    // serial (an address may come back for a new node once the old one is freed).
    std::unordered_map<const platform::Node*, uint64_t> objects_;
};

}  // namespace tc
