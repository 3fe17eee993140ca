/*
 * Advances short-lived sprite effects one frame per Main call until they clear active, after which
 * Kill settles or gives up the sprite. Fades, rises and hops work from values saved in their
 * constructors, and their last Main leaves the sprite alone, so the end state comes from Kill or
 * Release. Debris and leaves move a map point by its speed, ask Ground::current about the cell
 * under it, then share DrawAndAge. The board pointer, scratch position and last push side are
 * static and carry over between effects until ResetClassState.
 */
#include "gfx/gfx.h"

#include <cmath>

#include "core/rng.h"
#include "gfx/depth_sorter.h"
#include "gfx/draw_consts.h"
#include "gfx/ground.h"
#include "gfx/sprite_objects.h"
#include "platform/log.h"

namespace tc {

// Without a renderer the node pointers stay null too, so the effects test each pointer before
// using it.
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
            if (gameObject) {
                if (gc) gc->Forget(gameObject);
                gameObject->Destroy();
            }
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
    DebrisGfx::dir = TileDirs::NONE;
}

// --- FadeGfx ---

FadeGfx::FadeGfx(platform::SpriteRenderer* r, DepthSorter* ds_, float start_, float target_, int32_t count_,
                 int32_t wait_, bool destruct_)
    : Gfx(r), count(count_), wait(wait_), start(start_), target(target_), destruct(destruct_) {
    ds = ds_;
    if (renderer) renderer->color.a = start;
    // Opacity change per frame. From 0 to 1 over 4 frames it is 0.25: Main shows 0.25, 0.5 and
    // 0.75, the fourth call only ends the fade, and Kill writes the 1.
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
    // Replaces the whole colour, so a tint is lost as well. This has to come before Gfx::Kill,
    // which may destroy the node the renderer belongs to.
    if (renderer) renderer->color = platform::Color(1, 1, 1, target);
    if (destruct) Gfx::Kill(pool);
}

// --- RiseGfx ---

RiseGfx::RiseGfx(platform::SpriteRenderer* r, DepthSorter* ds_, int32_t wait_, bool up_)
    : Gfx(r), wait(wait_), up(up_) {
    ds = ds_;
    killMethod = KillMethod::NONE;
    if (gameObject) {
        name = gameObject->name();
        serial_ = gameObject->serial();
    }
    startZPos = ds ? ds->zPos : 0;
    if (transform) {
        startV = transform->localPosition;
        // The sprite is lowered for the whole wait, but zPos keeps its resting value until the
        // first moving frame.
        transform->localPosition = startV - platform::Vec3(0, Ground::SCALE, 0);
    }
    if (renderer) renderer->color.a = 0;
    vy = -Ground::SCALE / DELAY;
    alphaStep = 1.f / DELAY;
    active = true;
}

// Without a board only the node's own flag can be asked. With one, the saved serial goes along
// with the pointer, because an address alone may be reused by a later node.
bool RiseGfx::ObjectExists() const {
    if (lost_ || !transform) return false;
    if (!gc) return !transform->destroyed();
    // Asked of the board before the object is read: a freed object is never touched.
    return gc->Holds(transform, serial_) && !transform->destroyed();
}

void RiseGfx::Main() {
    if (wait > 0) {
        --wait;
        return;
    }
    if (!ObjectExists()) {
        platform::Log::Line("Transform destroyed? " + name, platform::LogLevel::Warning);
        // Makes the loss final, so the Kill that follows leaves the object alone without asking
        // the board again.
        lost_ = true;
        active = false;
        return;
    }
    --count;
    if (count > 0) {
        const float drop = vy * static_cast<float>(count);
        transform->localPosition = startV + platform::Vec3(0, drop, 0);
        if (ds) ds->zPos = startZPos + drop;
        if (renderer) renderer->color.a = 1 - alphaStep * static_cast<float>(count);
    } else {
        active = false;
    }
}

void RiseGfx::Kill(bool) {
    // The depth entry and the drawable live on the object: gone with it.
    if (!ObjectExists()) return;
    transform->localPosition = startV;
    if (ds) ds->zPos = startZPos;
    if (renderer) renderer->color.a = 1;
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
    // Negative is upward, since hop has vy subtracted. The first frame gives -8 * 0.98 + 1.2 =
    // -6.64, so hop is 6.64; it peaks near 20.4 on the sixth frame and is about 4 on the eleventh.
    // Release takes out the rest.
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
    // Keeps a later Kill from writing startV over a position the sprite has been given since.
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

namespace {

// Floors instead of truncating, so points left of or above the map get negative cells: -8 / 16 =
// -0.5 gives -1, where a plain cast would give 0.
inline int32_t FloorCell(float a) {
    return static_cast<int32_t>(std::floor(a / Ground::SCALE));
}

// Drawing, end and life shared by debris and leaves. v is a map point with its height; the
// sprite is drawn floored to the pixel grid, deeper pieces sorted further back and faded.
void DrawAndAge(Gfx& g, bool killOffScreen, int32_t& count) {
    const platform::Vec3 v = g.v;
    const Ground* m = Ground::current;
    const float pixelHeight = m ? m->PixelHeight() : 0;
    // Map y grows downward and the world upward, hence the subtraction. With a height of 160, y
    // 50.2 and z -10 the result is floor(119.8) = 119.
    Gfx::objPos = {std::floor(v.x), std::floor(pixelHeight - (v.y + v.z)), 0};
    if (g.transform) {
        Gfx::objPos.z = g.transform->localPosition.z;
        g.transform->localPosition = Gfx::objPos + platform::Vec3(DrawConsts::PIX_FIX.x, DrawConsts::PIX_FIX.y, 0);
    }
    if (g.ds) g.ds->zPos = DrawConsts::OBJ_Z - v.z;

    // Ends the piece before it ages. At depth 32 the fade has already reached 1 - 32 * 0.03125 =
    // 0, so nothing visible is cut off.
    if (v.z > DebrisGfx::FADE_DEPTH ||
        (killOffScreen && Gfx::gc && !Gfx::gc->OnScreen(Gfx::objPos.x, Gfx::objPos.y, 16))) {
        g.active = false;
        return;
    }
    if (count > 0) {
        --count;
        float alpha = v.z > 0 ? 1 - v.z * DebrisGfx::FADE_STEP : 1;
        // The last frames blink: shown on odd counts only.
        if (count <= DebrisGfx::FLICKER_DELAY && count % 2 == 0) alpha = 0;
        if (g.renderer) g.renderer->color.a = alpha;
        if (count == 0) g.active = false;
    }
}

}  // namespace

void DebrisGfx::BounceOffWalls() {
    const Ground* m = Ground::current;
    if (!m) return;
    // The range comes from where the piece has moved to; each overlap is tested with the piece
    // where earlier pushes left it.
    const int32_t i0 = FloorCell(v.x - size.x), i1 = FloorCell(v.x + size.x);
    const int32_t j0 = FloorCell(v.y - size.y), j1 = FloorCell(v.y + size.y);
    for (int32_t i = i0; i <= i1; ++i) {
        for (int32_t j = j0; j <= j1; ++j) {
            const Pos cell(i, j);
            if (!m->Solid(cell)) continue;
            const float left = Ground::SCALE * static_cast<float>(i);
            const float top = Ground::SCALE * static_cast<float>(j);
            // The comparisons are strict, so a piece pushed flush against a wall only touches it
            // and is left alone. A flat wall spanning two cells therefore turns the speed once:
            // after the first push the second cell no longer overlaps.
            if (!(v.x - size.x < left + Ground::SCALE && left < v.x + size.x &&
                  v.y - size.y < top + Ground::SCALE && top < v.y + size.y))
                continue;

            // The larger offset from the cell's centre picks the side. Cell (2, 3) has its centre
            // at (40, 56); a piece at (49, 54) has dx 9 and dy -2, so it leaves to the right, and
            // with size.x 2 it ends at x = 32 + 16 + 2 = 50.
            const float dx = v.x - (left + Ground::SCALE / 2), dy = v.y - (top + Ground::SCALE / 2);
            const float ax = std::fabs(dx), ay = std::fabs(dy);
            TileDirs::Dir side = TileDirs::NONE;
            if (dx > 0 && dy > 0) {
                side = ax > ay ? TileDirs::RIGHT : ax < ay ? TileDirs::DOWN : TileDirs::NONE;
            } else if (dx < 0 && dy > 0) {
                side = ax < ay ? TileDirs::DOWN : ax > ay ? TileDirs::LEFT : TileDirs::NONE;
            } else if (dx < 0 && dy < 0) {
                side = ax > ay ? TileDirs::LEFT : ax < ay ? TileDirs::UP : TileDirs::NONE;
            } else if (dx > 0 && dy < 0) {
                side = ax < ay ? TileDirs::UP : ax > ay ? TileDirs::RIGHT : TileDirs::NONE;
            } else if (dy == 0 && dx > 0) {
                side = TileDirs::RIGHT;
            } else if (dx == 0 && dy > 0) {
                side = TileDirs::DOWN;
            } else if (dy == 0 && dx < 0) {
                side = TileDirs::LEFT;
            } else if (dx == 0 && dy < 0) {
                side = TileDirs::UP;
            }
            // Also reached when the piece sits exactly on the centre. While dir is still NONE the
            // switch takes its default and nothing is pushed.
            if (side == TileDirs::NONE) side = dir;  // dead on a diagonal: as the last push
            dir = side;

            switch (side) {
                case TileDirs::UP:
                    speed.y = -speed.y;
                    v.y = top - size.y;
                    break;
                case TileDirs::DOWN:
                    speed.y = -speed.y;
                    v.y = top + Ground::SCALE + size.y;
                    break;
                case TileDirs::LEFT:
                    speed.x = -speed.x;
                    v.x = left - size.x;
                    break;
                case TileDirs::RIGHT:
                    speed.x = -speed.x;
                    v.x = left + Ground::SCALE + size.x;
                    break;
                default:
                    break;
            }
        }
    }
}

// Damping comes before the move, so a switch to PIT_DAMPING further down first slows the next
// frame. Walls come before the floor lookup, so that p is the cell the piece was pushed to.
void DebrisGfx::Main() {
    speed.x *= damping;
    speed.y *= damping;
    v.x += speed.x;
    v.y += speed.y;
    // Height always damps by the open-air rate, in a pit too.
    speed.z = speed.z * DAMPING + GRAVITY;
    v.z += speed.z;

    if (!falling) BounceOffWalls();

    if (const Ground* m = Ground::current) {
        p = Pos(FloorCell(v.x), FloorCell(v.y));
        if (m->OpenFloor(p) && v.z > 0) {
            v.z = 0;
            // A landing at speed.z 5 leaves upward at -4.5.
            speed.z = -BOUNCE * speed.z;
        } else if (!m->HasFloor(p) && v.z > 0) {
            // Into a pit for good: it slows, sinks and meets no more walls.
            damping = PIT_DAMPING;
            falling = true;
        }
    }

    DrawAndAge(*this, killOffScreen, count);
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
    if (renderer) renderer->color = DrawConsts::HIDE_COL;
    active = true;
}

void LeafDebrisGfx::Main() {
    speed.x *= damping;
    speed.y *= damping;
    speed.z = damping * speed.z + gravity;
    r += rStep;
    const float s = std::sin(r);
    // Sideways with the swing, and down fastest at its ends.
    speed.x += s * gravity * 6;
    speed.z += gravity * std::fabs(s);
    v += speed;

    if (const Ground* m = Ground::current) {
        p = Pos(FloorCell(v.x), FloorCell(v.y));
        // From rest the fall stays under 2 * 0.0375 / (1 - 0.9) = 0.75 a frame, so a leaf over a
        // floor cell cannot jump past the 3.2 band. One that drifts in from a pit deeper than that
        // goes on sinking.
        if (m->HasFloor(p) && v.z > 0 && v.z < 3.2f) {
            v.z = 0;
            landed = true;
            // Zero gravity stops the swing as well, and the leftover speed shrinks to a tenth each
            // frame; if it carries the leaf below the plane again, the same test resets it.
            gravity = 0;
            damping = 0.1f;
        }
    }

    DrawAndAge(*this, killOffScreen, count);
}

}  // namespace tc
