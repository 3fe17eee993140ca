#pragma once
// Small value types of the engine layer: vectors, colours and the 2D rotation of a node.
#include <cmath>
#include <cstdint>

namespace platform {

struct Vec2 {
    float x = 0, y = 0;
    constexpr Vec2() = default;
    constexpr Vec2(float x_, float y_) : x(x_), y(y_) {}
    constexpr Vec2 operator+(Vec2 o) const { return {x + o.x, y + o.y}; }
    constexpr Vec2 operator-(Vec2 o) const { return {x - o.x, y - o.y}; }
    constexpr Vec2 operator*(float s) const { return {x * s, y * s}; }
    constexpr bool operator==(const Vec2&) const = default;
};

struct Vec3 {
    float x = 0, y = 0, z = 0;
    constexpr Vec3() = default;
    constexpr Vec3(float x_, float y_, float z_ = 0) : x(x_), y(y_), z(z_) {}
    constexpr Vec3 operator+(Vec3 o) const { return {x + o.x, y + o.y, z + o.z}; }
    constexpr Vec3 operator-(Vec3 o) const { return {x - o.x, y - o.y, z - o.z}; }
    constexpr Vec3 operator*(float s) const { return {x * s, y * s, z * s}; }
    constexpr Vec3& operator+=(Vec3 o) { x += o.x; y += o.y; z += o.z; return *this; }
    constexpr bool operator==(const Vec3&) const = default;
    float Length() const { return std::sqrt(x * x + y * y + z * z); }
};

struct Color {
    float r = 1, g = 1, b = 1, a = 1;
    constexpr Color() = default;
    constexpr Color(float r_, float g_, float b_, float a_ = 1) : r(r_), g(g_), b(b_), a(a_) {}
    constexpr bool operator==(const Color&) const = default;
    static constexpr Color White() { return {1, 1, 1, 1}; }
    static constexpr Color Clear() { return {0, 0, 0, 0}; }
    // 0xRRGGBBAA
    static constexpr Color FromRGBA(uint32_t c) {
        return {((c >> 24) & 255) / 255.f, ((c >> 16) & 255) / 255.f, ((c >> 8) & 255) / 255.f,
                (c & 255) / 255.f};
    }
};

// A node's rotation on the screen: an angle about z (degrees, anticlockwise positive, world y up)
// applied after an optional left-right mirror (a half turn about the y axis seen from the front).
// Applying (a * b) to a point applies b first, then a.
struct Rotation {
    float degrees = 0;
    bool mirrored = false;

    constexpr Rotation() = default;
    constexpr Rotation(float deg, bool mirror) : degrees(deg), mirrored(mirror) {}
    static constexpr Rotation Z(float deg) { return {deg, false}; }
    static constexpr Rotation Identity() { return {0, false}; }
    // A half turn about the y axis: mirrors left to right.
    static constexpr Rotation MirrorX() { return {0, true}; }

    constexpr Rotation operator*(Rotation b) const {
        return {Normalize(degrees + (mirrored ? -b.degrees : b.degrees)), mirrored != b.mirrored};
    }
    // Angles compare modulo 360.
    constexpr bool operator==(const Rotation& o) const {
        return mirrored == o.mirrored && Normalize(degrees) == Normalize(o.degrees);
    }
    Vec3 Apply(Vec3 v) const {
        float x = mirrored ? -v.x : v.x;
        double rad = degrees * 3.14159265358979323846 / 180.0;
        double c = std::cos(rad), s = std::sin(rad);
        return {static_cast<float>(x * c - v.y * s), static_cast<float>(x * s + v.y * c), mirrored ? -v.z : v.z};
    }
    // Nearest whole number of quarter turns anticlockwise, 0..3.
    int QuarterTurns() const {
        long q = std::lround(Normalize(degrees) / 90.0);
        return static_cast<int>(((q % 4) + 4) % 4);
    }
    static constexpr float Normalize(float d) {
        while (d < 0) d += 360;
        while (d >= 360) d -= 360;
        return d;
    }
};

}  // namespace platform
