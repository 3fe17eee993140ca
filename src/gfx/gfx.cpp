#include "gfx/gfx.h"

#include "board/rng.h"
#include "board/tile.h"
#include "engine/game_controller.h"
#include "gfx/depth_sorter.h"

namespace tc {

Gfx::Gfx(platform::SpriteRenderer* r) : gfxNum(++gfxCount) {
    if (r) {
        renderer = r;
        gameObject = r->node;
        transform = r->node;
    }
}

void Gfx::Kill(bool pool) {
    switch (killMethod) {
        case KillMethod::DESTROY_OBJ:
            if (ds) ds->active = false;
            if (gameObject) gameObject->Destroy();
            break;
        case KillMethod::LEVEL_SPRITE_POOL:
            if (gc) gc->DestroySpriteObj(renderer, ds, pool);
            break;
        case KillMethod::NONE:
            break;
    }
}

void Gfx::ResetClassState() {
    gc = nullptr;
    gfxCount = 0;
    objPos = {};
}

// --- FadeGfx ---

FadeGfx::FadeGfx(platform::SpriteRenderer* r, DepthSorter* ds_, float start_, float target_, int32_t count_,
                 int32_t wait_, bool destruct_)
    : Gfx(r), count(count_), wait(wait_), start(start_), target(target_), destruct(destruct_) {
    ds = ds_;
    if (renderer) renderer->color.a = start;
    step = (target - start) / static_cast<float>(count);
    active = true;
}

void FadeGfx::Main() {
    if (wait > 0) {
        --wait;
        return;
    }
    --count;
    if (count > 0) {
        if (renderer) renderer->color.a = target - step * static_cast<float>(count);
    } else {
        active = false;
    }
}

void FadeGfx::Kill(bool pool) {
    if (renderer) renderer->color = platform::Color(1, 1, 1, target);
    if (destruct) Gfx::Kill(pool);
}

// --- SpawnGfx ---

SpawnGfx::SpawnGfx(platform::SpriteRenderer* r, DepthSorter* ds_) : Gfx(r) {
    ds = ds_;
    killMethod = KillMethod::NONE;
    count = 12;
    if (renderer) startMaterial = renderer->flashAmount;
    startZPos = ds ? ds->zPos : 0;
    if (transform) startV = transform->localPosition;
    hop = 0;
    vy = -8;
    flashStep = 1.f / 12;
    active = true;
}

void SpawnGfx::Main() {
    --count;
    if (count > 0) {
        vy = vy * DAMP + GRAV;
        hop -= vy;
        if (hop < 0) {
            vy = -vy;
            hop = 0;
        }
        if (transform) transform->localPosition = startV + platform::Vec3(0, hop, 0);
        if (ds) ds->zPos = startZPos + hop;
        if (renderer) renderer->flashAmount = flashStep * static_cast<float>(count);
    } else {
        active = false;
    }
}

void SpawnGfx::Release() {
    if (transform) transform->localPosition = startV;
    if (ds) ds->zPos = startZPos;
    if (renderer) renderer->flashAmount = startMaterial;
    active = false;
    released = true;
}

void SpawnGfx::Kill(bool) {
    if (!released) Release();
}

// --- DebrisGfx ---

DebrisGfx::DebrisGfx(platform::SpriteRenderer* r, DepthSorter* ds_, platform::Vec3 v_, platform::Vec3 speed_,
                     platform::Vec3 size_)
    : Gfx(r), speed(speed_), size(size_) {
    ds = ds_;
    v = v_;
    killMethod = KillMethod::LEVEL_SPRITE_POOL;
    active = true;
}

// --- LeafDebrisGfx ---

LeafDebrisGfx::LeafDebrisGfx(platform::SpriteRenderer* r_, DepthSorter* ds_, platform::Vec3 v_) : Gfx(r_) {
    ds = ds_;
    r = Rng::GetFloat(1);
    rStep = Rng::GetFloat(-0.25f, 0.25f);
    float g = GRAVITY + 0.0125f * Rng::GetFloat(1);
    gravity = g;
    speed.x = Rng::GetFloat(-g, g);
    v = v_;
    killMethod = KillMethod::LEVEL_SPRITE_POOL;
    if (renderer) renderer->color = Tile::HIDE_COL;
    active = true;
}

}  // namespace tc
