#include "gfx/balloon.h"

#include <cmath>

#include "gfx/anim.h"
#include "gfx/depth_sorter.h"
#include "gfx/sprite_objects.h"

namespace tc {

namespace {

// To the pixel grid, halves to the even neighbour, then the cell offset.
float Snap(float a) {
    return std::nearbyint(a) + 0.05f;
}

}  // namespace

BalloonGfx::BalloonGfx(platform::SpriteRenderer* renderer_, platform::SpriteRenderer* balloonRenderer_,
                       DepthSorter* ds_, DepthSorter* balloonDs_, Anim* anim_, Anim* balloonAnim_,
                       std::string_view liftScene_)
    : Gfx(renderer_),
      balloonRenderer(balloonRenderer_),
      balloonDs(balloonDs_),
      anim(anim_),
      balloonAnim(balloonAnim_),
      liftScene(liftScene_) {
    ds = ds_;
    killMethod = KillMethod::NONE;
    // The lighting must not tint a body that is leaving the board.
    if (ds) ds->lockCol = true;
    if (balloonDs) balloonDs->lockCol = true;
    startZPos = ds ? ds->zPos : 0;
    if (transform) v = transform->localPosition;
    start = v;
    current = v;
    dest = start + platform::Vec3(0, 16, 0);
    active = true;
}

void BalloonGfx::Main() {
    t += 1;
    v.y = static_cast<float>(ease(t, current.y, dest.y - current.y, steps));
    alpha = static_cast<float>(ease(t, 1, -1, steps));

    if (t >= steps) {
        if (state == State::BYE) {
            active = false;
            return;
        }
        // Up there: now away, speeding up, and nothing new is drawn this frame.
        current = dest;
        dest = dest + platform::Vec3(0, 100, 0);
        ease = &Easing::QuintEaseIn;
        state = State::BYE;
        t = 0;
        steps = BYE_FRAMES;
        if (anim) anim->SetScene(liftScene);
        return;
    }

    const float x = Snap(v.x), y = Snap(v.y);
    if (transform) transform->localPosition = {x, y, v.z};
    if (balloonRenderer && balloonRenderer->node)
        balloonRenderer->node->localPosition = {x, y + BALLOON_GAP, v.z};
    if (ds) ds->zPos = startZPos + (y - start.y);
    if (balloonDs) balloonDs->zPos = startZPos + BALLOON_GAP;
    if (state == State::BYE) {
        if (renderer) renderer->color = platform::Color(1, 1, 1, alpha);
        if (balloonRenderer) balloonRenderer->color = platform::Color(1, 1, 1, alpha);
    }
}

void BalloonGfx::Kill(bool) {
    active = false;
    if (anim) anim->active = false;
    if (balloonAnim) balloonAnim->active = false;
    // Always pooled: exits and rescues happen every level.
    if (gc) {
        gc->DestroySpriteObj(renderer, ds, true);
        gc->DestroySpriteObj(balloonRenderer, balloonDs, true);
    }
}

}  // namespace tc
