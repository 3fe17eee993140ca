#pragma once
// Ease curves and the ease effect. An ease gives the value at frame t of a change from b by c
// over d frames. The effect glides, bumps or scales one object with such a curve; its owner
// runs it (the tile's `gfx`, a pop-up, the carousel, the camera's look-at events).
#include <cstdint>

#include "gfx/gfx.h"
#include "platform/math.h"
#include "platform/node.h"

namespace tc {

struct Easing {
    // (t, b, c, d) -> the value at frame t of a change from b by c over d frames.
    using Func = double (*)(double t, double b, double c, double d);

    static double Linear(double t, double b, double c, double d);
    // Out to half the change at the midpoint and straight back to b at d: a bump.
    static double Nope(double t, double b, double c, double d);
    // The whole change at a quarter of the time, a drop to three quarters, then back to b at
    // d: a stab.
    static double Stab(double t, double b, double c, double d);

    // The classic curve families. An OutIn curve runs the Out curve over the first half of the
    // change and the In curve over the second.
    static double ExpoEaseOut(double t, double b, double c, double d);
    static double ExpoEaseIn(double t, double b, double c, double d);
    static double ExpoEaseInOut(double t, double b, double c, double d);
    static double ExpoEaseOutIn(double t, double b, double c, double d);
    static double CircEaseOut(double t, double b, double c, double d);
    static double CircEaseIn(double t, double b, double c, double d);
    static double CircEaseInOut(double t, double b, double c, double d);
    static double CircEaseOutIn(double t, double b, double c, double d);
    static double QuadEaseOut(double t, double b, double c, double d);
    static double QuadEaseIn(double t, double b, double c, double d);
    static double QuadEaseInOut(double t, double b, double c, double d);
    static double QuadEaseOutIn(double t, double b, double c, double d);
    static double SineEaseOut(double t, double b, double c, double d);
    static double SineEaseIn(double t, double b, double c, double d);
    static double SineEaseInOut(double t, double b, double c, double d);
    static double SineEaseOutIn(double t, double b, double c, double d);
    static double CubicEaseOut(double t, double b, double c, double d);
    static double CubicEaseIn(double t, double b, double c, double d);
    static double CubicEaseInOut(double t, double b, double c, double d);
    static double CubicEaseOutIn(double t, double b, double c, double d);
    static double QuartEaseOut(double t, double b, double c, double d);
    static double QuartEaseIn(double t, double b, double c, double d);
    static double QuartEaseInOut(double t, double b, double c, double d);
    static double QuartEaseOutIn(double t, double b, double c, double d);
    static double QuintEaseOut(double t, double b, double c, double d);
    static double QuintEaseIn(double t, double b, double c, double d);
    static double QuintEaseInOut(double t, double b, double c, double d);
    static double QuintEaseOutIn(double t, double b, double c, double d);
    static double ElasticEaseOut(double t, double b, double c, double d);
    static double ElasticEaseIn(double t, double b, double c, double d);
    static double ElasticEaseInOut(double t, double b, double c, double d);
    static double ElasticEaseOutIn(double t, double b, double c, double d);
    static double BounceEaseOut(double t, double b, double c, double d);
    static double BounceEaseIn(double t, double b, double c, double d);
    static double BounceEaseInOut(double t, double b, double c, double d);
    static double BounceEaseOutIn(double t, double b, double c, double d);
    static double BackEaseOut(double t, double b, double c, double d);
    static double BackEaseIn(double t, double b, double c, double d);
    static double BackEaseInOut(double t, double b, double c, double d);
    static double BackEaseOutIn(double t, double b, double c, double d);
};

// Eases an object's local position, rotation or scale from start to dest over a number of
// frames. Never listed and never killed: the owner calls Main while it is active.
class EaseGfx : public Gfx {
  public:
    using Ease = Easing::Func;
    enum class Transit { POSITION = 0, ROTATION = 1, SCALE = 2 };

    // Puts the object at start at once (a position or a scale; a rotation waits for the first
    // step). The object must outlive the ease.
    EaseGfx(platform::Node* object, platform::Vec3 start, platform::Vec3 dest, Ease ease, int32_t frames,
            Transit transit = Transit::POSITION);
    // From where the object is now: its local position, scale, or rotation as angles in degrees
    // (x 0, y 180 when mirrored, z the turn).
    EaseGfx(platform::Node* object, platform::Vec3 dest, Ease ease, int32_t frames,
            Transit transit = Transit::POSITION);

    void Main() override;
    // One frame of the ease; true once every frame has been played. A bump or a stab ends
    // exactly where it began, any other ease exactly on dest.
    bool UpdateMove();

    platform::Vec3 start{};
    platform::Vec3 dest{};
    Transit transit = Transit::POSITION;
    float t = 0;
    float steps = 0;
    Ease ease = &Easing::Linear;

  private:
    void Apply(platform::Vec3 value);
};

}  // namespace tc
