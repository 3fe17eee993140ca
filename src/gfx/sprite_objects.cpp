/*
 * Creates, recycles and releases the board's sprite objects, and builds the debris and spawn
 * effects from them. CreateSpriteObj takes a renderer from spritePool or makes a new node, and
 * DestroySpriteObj puts it back under poolAnchor or destroys it. A depth-sorted sprite's sorter is
 * handed on through DepthSorter::last, which the effect makers read right after the creation. The
 * effects go into gfxs, and NewBoard drops all of this and builds fresh anchors.
 */
#include "gfx/sprite_objects.h"

#include <algorithm>
#include <cmath>

#include "core/rng.h"
#include "gfx/anim.h"
#include "gfx/camera_control.h"
#include "gfx/depth_sorter.h"
#include "gfx/gfx.h"
#include "platform/log.h"

namespace tc {

namespace {

// 2 pi in single precision: the full turn the bursts spread over.
constexpr float kTwoPi = 6.28318548f;

// An animation's sprite goes back to the pool of the board being played, or is destroyed
// between boards.
void ReleaseAnimSprite(platform::Node* node, DepthSorter* ds) {
    if (!node) return;
    if (Gfx::gc && node->renderer()) {
        Gfx::gc->DestroySpriteObj(node->renderer(), ds, true);
    } else {
        node->Destroy();
    }
}

}  // namespace

SpriteObjects::SpriteObjects(platform::Stage& stage_) : stage(stage_) {
    NewBoard();
}

SpriteObjects::~SpriteObjects() {
    // The pooled objects belong to this board's scene tree.
    spritePool.clear();
    gfxs.clear();
    // Another instance may have been assigned by now, and its hooks must stay.
    if (Gfx::gc == this) AssignInst(nullptr);
}

// The controller and the hook by which animations release their sprites are set together; passing
// null resets the Anim class state instead.
void SpriteObjects::AssignInst(SpriteObjects* target) {
    Gfx::gc = target;
    if (target) {
        Anim::releaseSprite = ReleaseAnimSprite;
    } else {
        Anim::ResetClassState();
    }
}

void SpriteObjects::NewBoard() {
    for (platform::Node* a : {backAnchor, overlayAnchor, poolAnchor, anchor}) {
        if (a) a->Destroy();
    }
    // The pooled renderers hang under the old poolAnchor, so they must not be handed out after it
    // is destroyed.
    spritePool.clear();
    platform::Node& root = stage.sceneRoot();
    backAnchor = platform::Node::Create("backAnchor", &root);
    overlayAnchor = platform::Node::Create("overlayAnchor", &root);
    poolAnchor = platform::Node::Create("pool", &root);
    anchor = platform::Node::Create("anchor", &root);
    // The board's sprites are drawn by layer, order and serial, so the anchor and the pool keep
    // no order among their children: a sprite moves between them in one step.
    anchor->SetUnorderedChildren(true);
    poolAnchor->SetUnorderedChildren(true);
    fxAnchor = platform::Node::Create("fx", anchor);
    fxAnchor->localPosition = {0, 0, -0.5f};

    gfxs.clear();
    objects_.clear();
    spriteCount = 0;
}

platform::SpriteRenderer* SpriteObjects::CreateSpriteObj(const platform::Sprite* sprite, platform::Vec3 v,
                                                          std::string_view layer, std::string_view name,
                                                          platform::Node* parent, bool depthSorted) {
    // The counter goes up for reused sprites too and restarts with each board, so a name such as
    // "debris-sc12" tells one use of an object from the next.
    std::string fullName = std::string(name) + "-sc" + std::to_string(spriteCount);
    ++spriteCount;
    platform::Node* target = parent ? parent : anchor;

    platform::Node* node = nullptr;
    platform::SpriteRenderer* r = nullptr;
    DepthSorter* ds = nullptr;
    if (spritePool.empty()) {
        node = platform::Node::Create(fullName, target);
        // A new node can get the address of one freed earlier, so an old entry under that address
        // has to be overwritten with the new serial.
        objects_.insert_or_assign(node, node->serial());
        r = &node->AddRenderer();
        if (depthSorted) {
            node->data = std::make_unique<DepthSorter>(node);
            ds = DepthSorter::Of(node);
        }
    } else {
        // The sprite released last is reused first. Whatever its former user may have changed is
        // set back here: visibility, colour, rotation and scale. Layer, position and sprite are
        // set further down for new and reused objects alike.
        r = spritePool.back();
        spritePool.pop_back();
        node = r->node;
        r->enabled = true;
        r->color = platform::Color::White();
        node->localRotation = platform::Rotation::Identity();
        node->localScale = {1, 1, 1};
        ds = DepthSorter::Of(node);
        if (depthSorted) {
            if (!ds) {
                node->data = std::make_unique<DepthSorter>(node);
                ds = DepthSorter::Of(node);
            } else {
                ds->active = true;
            }
            // The release took the sorter off the list. The onList flag keeps it from being
            // entered twice.
            if (!ds->onList) {
                DepthSorter::list.push_back(ds);
                ds->onList = true;
            }
            ds->lockCol = false;
        } else if (ds) {
            // A sprite without depth sorting must not keep the sorter of its former use.
            node->data.reset();
            ds = nullptr;
        }
        node->SetName(fullName);
        node->SetParent(target);
    }

    r->sortingLayer = std::string(layer);
    node->localPosition = v;
    r->sprite = sprite;
    // For a sprite without depth sorting, last keeps its older value, so a caller may read it only
    // after asking for a sorted one.
    if (depthSorted) DepthSorter::last = ds;
    return r;
}

void SpriteObjects::DestroySpriteObj(platform::SpriteRenderer* renderer, DepthSorter* ds, bool pool) {
    if (!renderer || !renderer->node) return;
    platform::Node* node = renderer->node;
    const std::string& name = node->name();

    // Released already: destroyed (and not freed yet), or waiting in the pool.
    const bool pooled = node->parent() && node->parent() == poolAnchor;
    if (pooled || node->destroyed()) platform::Log::Line("Repeat destruct: " + name, platform::LogLevel::Warning);

    // This runs before the early returns, so a sorter passed with a repeated release is switched
    // off and unlisted as well.
    if (ds) {
        ds->active = false;
        if (ds->onList) DepthSorter::RemoveFromList(ds);
    }

    // A second release must not put the object in the pool twice, nor pool one already on its
    // way out.
    if (node->destroyed()) return;
    if (pooled) return;

    // A full pool or a node without a parent leads to destruction even when pool is true. A pooled
    // node stays in objects_, so Holds remains true for it.
    if (pool && spritePool.size() < static_cast<size_t>(POOL_SIZE) && node->parent()) {
        renderer->enabled = false;
        node->SetParent(poolAnchor);
        spritePool.push_back(renderer);
        return;
    }
    if (!ds && DepthSorter::Of(node))
        platform::Log::Line("DS not declared: " + name, platform::LogLevel::Warning);
    objects_.erase(node);
    node->Destroy();
}

// The pointer is used as a key and not followed, so it may belong to a node already freed. The
// serial tells that node from a newer one at the same address.
bool SpriteObjects::Holds(const platform::Node* node, uint64_t serial) const {
    const auto it = objects_.find(node);
    return it != objects_.end() && it->second == serial;
}

void SpriteObjects::CreateDebris(platform::Vec3 v, const Sprites& sprites, float speed, platform::Vec3 size,
                                  float zSpeed, int32_t total, const Sprites& setPieces) {
    // A kind whose debris has no art yet throws no pieces (rather than picking from nothing).
    if (sprites.empty()) total = 0;
    // The burst starts at a random angle and then turns by equal steps, so four pieces fly off a
    // quarter turn apart whatever the start.
    float a = Rng::GetFloat(kTwoPi);
    const float step = total > 0 ? kTwoPi / static_cast<float>(total) : 0.f;
    for (int32_t i = 0; i < total; ++i) {
        a += step;
        if (a > kTwoPi) a -= kTwoPi;
        platform::SpriteRenderer* r = CreateSpriteObj(Rng::Pick(sprites), v, "tile", "debris", nullptr, true);
        // Neighbouring pieces get different speeds along z: a zSpeed of 10 gives -8 and -12 in
        // turn.
        const float k = i % 2 == 0 ? 0.8f : 1.2f;
        platform::Vec3 s(std::cos(a) * speed, std::sin(a) * speed, -k * zSpeed);
        gfxs.push_back(std::make_shared<DebrisGfx>(r, DepthSorter::last, v, s, size));
    }
    // Each set piece is thrown exactly once, in a random direction of its own, even when sprites
    // is empty and total has become 0.
    for (size_t j = 0; j < setPieces.size(); ++j) {
        const float b = Rng::GetFloat(kTwoPi);
        platform::SpriteRenderer* r = CreateSpriteObj(setPieces[j], v, "tile", "debris", nullptr, true);
        const float k = j % 2 == 0 ? 1.0f : 1.5f;
        platform::Vec3 s(std::cos(b) * speed, std::sin(b) * speed, -k * zSpeed);
        gfxs.push_back(std::make_shared<DebrisGfx>(r, DepthSorter::last, v, s, size));
    }
}

void SpriteObjects::CreateLeafDebris(platform::Vec3 v, const Sprites& sprites, float area, int32_t total) {
    if (sprites.empty()) return;
    for (int32_t i = 0; i < total; ++i) {
        platform::SpriteRenderer* r = CreateSpriteObj(Rng::Pick(sprites), v, "tile", "debris", nullptr, true);
        DepthSorter* ds = DepthSorter::last;
        // The random draws stand in separate statements, which fixes their order; as arguments of
        // a single call they could be evaluated in any order. The height h of 8 to 16 is taken off
        // z.
        platform::Vec3 p = Rng::Displace(v, area);
        float h = Rng::GetFloat(8, 16);
        gfxs.push_back(std::make_shared<LeafDebrisGfx>(r, ds, platform::Vec3(p.x, p.y, p.z - h)));
    }
}

void SpriteObjects::CreateFallDebris(const platform::Sprite* sprite, platform::Vec3 point,
                                     platform::Vec3 mapPoint) {
    // The sprite is created at point, while the effect is given mapPoint as its position.
    platform::SpriteRenderer* r = CreateSpriteObj(sprite, point, "tile", "debris", nullptr, true);
    gfxs.push_back(std::make_shared<DebrisGfx>(r, DepthSorter::last, mapPoint, platform::Vec3(0, 0, -4),
                                               platform::Vec3(8, 8, 0)));
}

std::shared_ptr<SpawnGfx> SpriteObjects::CreateSpawnGfx(platform::SpriteRenderer* r, DepthSorter* ds) {
    auto g = std::make_shared<SpawnGfx>(r, ds);
    // The list and the caller share the effect, so the caller's pointer stays valid after the
    // entry leaves gfxs.
    gfxs.push_back(g);
    return g;
}

bool SpriteObjects::OnScreen(float x, float y, float border) const {
    const platform::Vec3 c = stage.camera.position;
    const float hw = CameraControl::HALF_WIDTH + border;
    const float hh = CameraControl::HALF_HEIGHT + border;
    // The lower edges count as on screen and the upper ones do not: with the camera at x = 50 and
    // hw = 100, -50 is inside and 150 is outside. A positive border widens the area on all four
    // sides.
    return c.x - hw <= x && x < c.x + hw && c.y - hh <= y && y < c.y + hh;
}

// Forgets the pooled sprites without destroying their nodes, and leaves the anchors and gfxs as
// they are.
void SpriteObjects::ResetClassState() {
    spritePool.clear();
    spriteCount = 0;
}

}  // namespace tc
