/*
 * Evaluates easing curves and plays one of them on an object's position, rotation or scale. The
 * curves keep no state: each value is worked out from the start and the whole change, not from the
 * previous frame, so rounding does not build up. An EaseGfx records its start, then each Main call
 * moves t on by one, evaluates the curve for the axes that change and writes the result to the
 * object, until t reaches steps and active goes false. The curves divide by d unchecked, so a
 * caller must pass a nonzero d.
 */
#include "gfx/ease.h"

#include <cmath>

namespace tc {

namespace {

constexpr double kPi = 3.14159265358979323846;
// The overshoot of the Back curves: about a tenth of the change.
constexpr double kBack = 1.70158;

// The Out curve over the first half of the change, the In curve over the second.
double OutIn(Easing::Func out, Easing::Func in, double t, double b, double c, double d) {
    // Each half gets the full time range but half the change. With b 0, c 100, d 20, frame 5
    // becomes out(10, 0, 50, 20) and frame 15 becomes in(10, 50, 50, 20).
    if (t < d / 2) return out(t * 2, b, c / 2, d);
    return in(t * 2 - d, b + c / 2, c / 2, d);
}

}  // namespace

double Easing::Linear(double t, double b, double c, double d) {
    return b + c * t / d;
}

double Easing::Nope(double t, double b, double c, double d) {
    // Time is folded at the midpoint. With c 10 and d 20, frame 10 gives b + 5, frame 15 gives b +
    // 2.5 and frame 20 gives b.
    const double m = t <= d / 2 ? t : d - t;
    return b + c * m / d;
}

double Easing::Stab(double t, double b, double c, double d) {
    // With c 8 and d 20, frame 5 gives b + 8, frame 6 already b + 5.6, and frame 20 gives b.
    const double m = t <= d / 4 ? 4 * t : d - t;
    return b + c * m / d;
}

// --- Expo ---

double Easing::ExpoEaseOut(double t, double b, double c, double d) {
    // The power is still 1/1024 at t == d, so without the exact case the curve would stop short of
    // b + c.
    return t == d ? b + c : c * (-std::pow(2, -10 * t / d) + 1) + b;
}
double Easing::ExpoEaseIn(double t, double b, double c, double d) {
    return t == 0 ? b : c * std::pow(2, 10 * (t / d - 1)) + b;
}
double Easing::ExpoEaseInOut(double t, double b, double c, double d) {
    // Both ends need an exact case here, since neither power term reaches zero.
    if (t == 0) return b;
    if (t == d) return b + c;
    const double u = t / (d / 2);
    if (u < 1) return c / 2 * std::pow(2, 10 * (u - 1)) + b;
    return c / 2 * (-std::pow(2, -10 * (u - 1)) + 2) + b;
}
double Easing::ExpoEaseOutIn(double t, double b, double c, double d) {
    return OutIn(ExpoEaseOut, ExpoEaseIn, t, b, c, d);
}

// --- Circ ---

double Easing::CircEaseOut(double t, double b, double c, double d) {
    // u runs from -1 to 0 along a quarter circle. Past 2d or before 0 the root's argument turns
    // negative and the result is NaN.
    const double u = t / d - 1;
    return c * std::sqrt(1 - u * u) + b;
}
double Easing::CircEaseIn(double t, double b, double c, double d) {
    const double u = t / d;
    return -c * (std::sqrt(1 - u * u) - 1) + b;
}
double Easing::CircEaseInOut(double t, double b, double c, double d) {
    double u = t / (d / 2);
    if (u < 1) return -c / 2 * (std::sqrt(1 - u * u) - 1) + b;
    // Shifts the second half to -1..0, so the root climbs to 1 at the end; both halves give b + c
    // / 2 at u = 1.
    u -= 2;
    return c / 2 * (std::sqrt(1 - u * u) + 1) + b;
}
double Easing::CircEaseOutIn(double t, double b, double c, double d) {
    return OutIn(CircEaseOut, CircEaseIn, t, b, c, d);
}

// --- Quad ---

double Easing::QuadEaseOut(double t, double b, double c, double d) {
    const double u = t / d;
    // u * (u - 2) falls from 0 to -1, hence the leading minus. Halfway through, the value is
    // already b + 0.75 c.
    return -c * u * (u - 2) + b;
}
double Easing::QuadEaseIn(double t, double b, double c, double d) {
    const double u = t / d;
    return c * u * u + b;
}
double Easing::QuadEaseInOut(double t, double b, double c, double d) {
    const double u = t / (d / 2);
    if (u < 1) return c / 2 * u * u + b;
    return -c / 2 * ((u - 1) * (u - 3) - 1) + b;
}
double Easing::QuadEaseOutIn(double t, double b, double c, double d) {
    return OutIn(QuadEaseOut, QuadEaseIn, t, b, c, d);
}

// --- Sine ---

double Easing::SineEaseOut(double t, double b, double c, double d) {
    return c * std::sin(t / d * (kPi / 2)) + b;
}
double Easing::SineEaseIn(double t, double b, double c, double d) {
    return -c * std::cos(t / d * (kPi / 2)) + c + b;
}
double Easing::SineEaseInOut(double t, double b, double c, double d) {
    return -c / 2 * (std::cos(kPi * t / d) - 1) + b;
}
double Easing::SineEaseOutIn(double t, double b, double c, double d) {
    return OutIn(SineEaseOut, SineEaseIn, t, b, c, d);
}

// --- Cubic ---

double Easing::CubicEaseOut(double t, double b, double c, double d) {
    const double u = t / d - 1;
    return c * (u * u * u + 1) + b;
}
double Easing::CubicEaseIn(double t, double b, double c, double d) {
    const double u = t / d;
    return c * u * u * u + b;
}
double Easing::CubicEaseInOut(double t, double b, double c, double d) {
    double u = t / (d / 2);
    if (u < 1) return c / 2 * u * u * u + b;
    u -= 2;
    return c / 2 * (u * u * u + 2) + b;
}
double Easing::CubicEaseOutIn(double t, double b, double c, double d) {
    return OutIn(CubicEaseOut, CubicEaseIn, t, b, c, d);
}

// --- Quart ---

double Easing::QuartEaseOut(double t, double b, double c, double d) {
    const double u = t / d - 1;
    // An even power loses the sign of u, so the curve is flipped with -c, where the cubic and
    // quintic forms add 1 instead.
    return -c * (u * u * u * u - 1) + b;
}
double Easing::QuartEaseIn(double t, double b, double c, double d) {
    const double u = t / d;
    return c * u * u * u * u + b;
}
double Easing::QuartEaseInOut(double t, double b, double c, double d) {
    double u = t / (d / 2);
    if (u < 1) return c / 2 * u * u * u * u + b;
    u -= 2;
    return -c / 2 * (u * u * u * u - 2) + b;
}
double Easing::QuartEaseOutIn(double t, double b, double c, double d) {
    return OutIn(QuartEaseOut, QuartEaseIn, t, b, c, d);
}

// --- Quint ---

double Easing::QuintEaseOut(double t, double b, double c, double d) {
    const double u = t / d - 1;
    return c * (u * u * u * u * u + 1) + b;
}
double Easing::QuintEaseIn(double t, double b, double c, double d) {
    const double u = t / d;
    return c * u * u * u * u * u + b;
}
double Easing::QuintEaseInOut(double t, double b, double c, double d) {
    double u = t / (d / 2);
    if (u < 1) return c / 2 * u * u * u * u * u + b;
    u -= 2;
    return c / 2 * (u * u * u * u * u + 2) + b;
}
double Easing::QuintEaseOutIn(double t, double b, double c, double d) {
    return OutIn(QuintEaseOut, QuintEaseIn, t, b, c, d);
}

// --- Elastic: a spring of period 0.3 d (0.45 d for InOut) ---

double Easing::ElasticEaseOut(double t, double b, double c, double d) {
    // The decaying power leaves a small remainder at the end, so both ends are returned outright.
    if (t == 0) return b;
    const double u = t / d;
    if (u == 1) return b + c;
    const double p = d * 0.3;
    // A quarter period of shift makes the sine -1 at u = 0, which cancels the + c and starts the
    // spring at b.
    const double s = p / 4;
    return c * std::pow(2, -10 * u) * std::sin((u * d - s) * (2 * kPi) / p) + c + b;
}
double Easing::ElasticEaseIn(double t, double b, double c, double d) {
    if (t == 0) return b;
    double u = t / d;
    if (u == 1) return b + c;
    const double p = d * 0.3;
    const double s = p / 4;
    u -= 1;
    return -(c * std::pow(2, 10 * u) * std::sin((u * d - s) * (2 * kPi) / p)) + b;
}
double Easing::ElasticEaseInOut(double t, double b, double c, double d) {
    if (t == 0) return b;
    double u = t / (d / 2);
    if (u == 2) return b + c;
    const double p = d * (0.3 * 1.5);
    const double s = p / 4;
    u -= 1;
    // At u = 0 the sine is -1, so both branches approach b + c / 2 and the halves join.
    if (u < 0) return -0.5 * (c * std::pow(2, 10 * u) * std::sin((u * d - s) * (2 * kPi) / p)) + b;
    return c * std::pow(2, -10 * u) * std::sin((u * d - s) * (2 * kPi) / p) * 0.5 + c + b;
}
double Easing::ElasticEaseOutIn(double t, double b, double c, double d) {
    return OutIn(ElasticEaseOut, ElasticEaseIn, t, b, c, d);
}

// --- Bounce: four parabolic hops, each lower than the last ---

double Easing::BounceEaseOut(double t, double b, double c, double d) {
    // 7.5625 is 2.75 squared, so the first parabola reaches exactly c at u = 1 / 2.75. Each later
    // hop subtracts its own centre, dips to 0.75, 0.9375 or 0.984375 of c there, and is back at c
    // at its edges.
    double u = t / d;
    if (u < 1 / 2.75) return c * (7.5625 * u * u) + b;
    if (u < 2 / 2.75) {
        u -= 1.5 / 2.75;
        return c * (7.5625 * u * u + 0.75) + b;
    }
    if (u < 2.5 / 2.75) {
        u -= 2.25 / 2.75;
        return c * (7.5625 * u * u + 0.9375) + b;
    }
    u -= 2.625 / 2.75;
    return c * (7.5625 * u * u + 0.984375) + b;
}
double Easing::BounceEaseIn(double t, double b, double c, double d) {
    // The Out curve mirrored in both time and value. It runs from 0 so that b is added only once.
    return c - BounceEaseOut(d - t, 0, c, d) + b;
}
double Easing::BounceEaseInOut(double t, double b, double c, double d) {
    if (t < d / 2) return BounceEaseIn(t * 2, 0, c, d) * 0.5 + b;
    return BounceEaseOut(t * 2 - d, 0, c, d) * 0.5 + c * 0.5 + b;
}
double Easing::BounceEaseOutIn(double t, double b, double c, double d) {
    return OutIn(BounceEaseOut, BounceEaseIn, t, b, c, d);
}

// --- Back ---

double Easing::BackEaseOut(double t, double b, double c, double d) {
    const double u = t / d - 1;
    return c * (u * u * ((kBack + 1) * u + kBack) + 1) + b;
}
double Easing::BackEaseIn(double t, double b, double c, double d) {
    const double u = t / d;
    // Negative until u = kBack / (kBack + 1), about 0.63: the value first backs away behind b,
    // then rushes to b + c.
    return c * u * u * ((kBack + 1) * u - kBack) + b;
}
double Easing::BackEaseInOut(double t, double b, double c, double d) {
    // Each half covers only c / 2, so the constant is enlarged to about 2.59 to keep the overshoot
    // near a tenth of the whole change.
    const double s = kBack * 1.525;
    double u = t / (d / 2);
    if (u < 1) return c / 2 * (u * u * ((s + 1) * u - s)) + b;
    u -= 2;
    return c / 2 * (u * u * ((s + 1) * u + s) + 2) + b;
}
double Easing::BackEaseOutIn(double t, double b, double c, double d) {
    return OutIn(BackEaseOut, BackEaseIn, t, b, c, d);
}

// --- EaseGfx ---

namespace {

// The inverse of RotationOf for the two things a Rotation holds; x is always 0.
platform::Vec3 AnglesOf(platform::Rotation r) {
    return {0, r.mirrored ? 180.f : 0.f, r.degrees};
}

platform::Rotation RotationOf(platform::Vec3 angles) {
    // A half turn about y mirrors; any even number of them does not.
    const long halfTurns = std::lround(angles.y / 180.f);
    // Rounding makes the mirror flip at 90 degrees: y 89 gives 0 half turns, 90 gives 1, 540 gives
    // 3. Testing against 0 also covers negative odd counts, whose remainder is -1. The x angle is
    // ignored.
    return {angles.z, halfTurns % 2 != 0};
}

}  // namespace

EaseGfx::EaseGfx(platform::Node* object, platform::Vec3 start_, platform::Vec3 dest_, Ease ease_,
                 int32_t frames, Transit transit_)
    : Gfx(object ? object->renderer() : nullptr),
      start(start_),
      dest(dest_),
      transit(transit_),
      steps(static_cast<float>(frames)),
      ease(ease_) {
    gameObject = object;
    transform = object;
    killMethod = KillMethod::NONE;
    if (transform) {
        if (transit == Transit::POSITION) transform->localPosition = start;
        if (transit == Transit::SCALE) transform->localScale = start;
    }
    // UpdateMove skips axes that do not change, yet Apply writes all three, so v must already hold
    // their start values.
    v = start;
    active = true;
}

namespace {

// Where an ease that starts "from here" starts: the object's current value of what it eases.
platform::Vec3 CurrentValue(const platform::Node* object, EaseGfx::Transit transit) {
    // Without an object the ease starts from zero and still counts its frames.
    if (!object) return {};
    switch (transit) {
        case EaseGfx::Transit::POSITION:
            return object->localPosition;
        case EaseGfx::Transit::ROTATION:
            return AnglesOf(object->localRotation);
        case EaseGfx::Transit::SCALE:
            return object->localScale;
    }
    return {};
}

}  // namespace

// The current value is read before the delegated constructor writes start back, so the object does
// not jump.
EaseGfx::EaseGfx(platform::Node* object, platform::Vec3 dest_, Ease ease_, int32_t frames, Transit transit_)
    : EaseGfx(object, CurrentValue(object, transit_), dest_, ease_, frames, transit_) {}

// Writes the whole value, so a change made elsewhere to an axis this ease leaves alone is
// overwritten on the next frame.
void EaseGfx::Apply(platform::Vec3 value) {
    if (!transform) return;
    switch (transit) {
        case Transit::POSITION:
            transform->localPosition = value;
            break;
        case Transit::ROTATION:
            transform->localRotation = RotationOf(value);
            break;
        case Transit::SCALE:
            transform->localScale = value;
            break;
    }
}

bool EaseGfx::UpdateMove() {
    // Calls after the end write nothing. A frame count of zero or less also stops here, before a
    // curve could divide by it.
    if (t >= steps) return true;
    t += 1;
    // An axis that does not change is never written, so rounding cannot nudge it.
    if (start.x != dest.x) v.x = static_cast<float>(ease(t, start.x, dest.x - start.x, steps));
    // The curve takes the change, not the destination: going from 10 to 4 passes -6.
    if (start.y != dest.y) v.y = static_cast<float>(ease(t, start.y, dest.y - start.y, steps));
    if (start.z != dest.z) v.z = static_cast<float>(ease(t, start.z, dest.z - start.z, steps));
    if (t < steps) {
        Apply(v);
    } else {
        // A bump or a stab comes home; everything else lands exactly on its destination.
        if (ease == &Easing::Stab || ease == &Easing::Nope) dest = start;
        // For those two curves dest itself now equals start, which an owner reading it afterwards
        // will see. They are recognised by function address, so another curve that returns to b
        // would still land on dest.
        Apply(dest);
    }
    // True on the same call that plays the last frame: with 3 frames, the third call.
    return t >= steps;
}

// Only Main clears active; an owner that calls UpdateMove directly has to act on its result.
void EaseGfx::Main() {
    if (UpdateMove()) active = false;
}

}  // namespace tc
