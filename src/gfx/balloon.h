#pragma once
// A body floating away under its balloon: the player leaving a level, a rescued friend. The
// body bobs up a cell with a little overshoot, then plays its lift scene and rises a further
// 100 units, speeding up and fading out, with the balloon always 28 above it.
#include <cstdint>
#include <string>
#include <string_view>

#include "gfx/ease.h"
#include "gfx/gfx.h"
#include "platform/math.h"
#include "platform/node.h"

namespace tc {

class Anim;

class BalloonGfx : public Gfx {
  public:
    using Ease = Easing::Func;
    enum class State { HOVER = 0, BYE = 1 };

    static constexpr float BALLOON_GAP = 28;
    static constexpr int32_t HOVER_FRAMES = 30;
    static constexpr int32_t BYE_FRAMES = 18;

    // The body's sprite and depth entry, the balloon's, both animations (either may be null)
    // and the name of the body's lift scene. Both sprites come from the controller and go back
    // to its pool when the effect is killed.
    BalloonGfx(platform::SpriteRenderer* renderer, platform::SpriteRenderer* balloonRenderer, DepthSorter* ds,
               DepthSorter* balloonDs, Anim* anim, Anim* balloonAnim, std::string_view liftScene);
    void Main() override;
    void Kill(bool pool) override;

    platform::SpriteRenderer* balloonRenderer = nullptr;
    DepthSorter* balloonDs = nullptr;
    Anim* anim = nullptr;
    Anim* balloonAnim = nullptr;
    float startZPos = 0;
    platform::Vec3 start{};
    platform::Vec3 current{};
    platform::Vec3 dest{};
    float t = 0;
    float steps = HOVER_FRAMES;
    float alpha = 1;
    Ease ease = &Easing::BackEaseOut;
    std::string liftScene;
    State state = State::HOVER;
};

}  // namespace tc
