/*
 * Moves the camera each frame and places items within the visible area. Main either runs the front
 * look-at event or eases real toward Goal and writes the shaken, snapped position to the camera;
 * the shake advances in both cases. The static layout functions read the sizes that Init derives
 * from the camera, so Init has to run before them. The look-at register is static too, so all
 * camera controls share its counts.
 */
#include "gfx/camera_control.h"

#include <algorithm>
#include <cmath>
#include <sstream>
#include <utility>

#include "gfx/look_at.h"
#include "platform/camera_fit.h"
#include "platform/log.h"

namespace tc {

namespace {

// Nearest whole number, a half going to the even neighbour, whatever the rounding mode is.
float RoundHalfEven(float v) {
    // Working from the floor gives negatives the same rule: 2.5 becomes 2, 3.5 becomes 4, and -2.5
    // becomes -2 because its floor, -3, is odd.
    const float down = std::floor(v);
    const float diff = v - down;
    if (diff < 0.5f) return down;
    if (diff > 0.5f) return down + 1;
    return std::fmod(down, 2.f) == 0 ? down : down + 1;
}

float SnapQuarter(float v) {
    // Rounds down, also below zero: 1.3 becomes 1.25 and -1.3 becomes -1.5.
    return std::floor(v * 4) / 4;
}

std::string Number(float v) {
    std::ostringstream out;
    out << v;
    return out.str();
}

// One axis of a shake: swing to the other side, and on the swing back toward the first side
// lose a unit.
float NextShake(float o, int32_t dir) {
    // dir is the sign of the first swing. With dir -1 a shake of 3 runs -3, 3, -2, 2, -1, 1, 0.
    // Whole offsets land exactly on 0, which is where UpdateShakes stops.
    if (dir == -1 && o > 0) return 1 - o;
    if (dir == 1 && o < 0) return -1 - o;
    return -o;
}

}  // namespace

void CameraControl::Init(platform::Camera& cam, std::string_view platformName) {
    // Comes before the guard so that every camera passed in is sized, even though the constants
    // below are computed only once.
    SetCameraOrthographic(cam);
    if (initialised) return;
    initialised = true;
    const float s = cam.orthographicSize;
    const float w = static_cast<float>(cam.pixelWidth);
    const float h = static_cast<float>(cam.pixelHeight);
    // orthographicSize is half the visible height. A size of 140 on 480 by 840 pixels gives x =
    // 80, hence WIDTH 160, HEIGHT 280 and HEIGHT_TO_SCREEN one third.
    const float x = h > 0 ? s * w / h : 0.f;
    corners[int(Corner::TR)] = {x, s};
    corners[int(Corner::TL)] = {-x, s};
    corners[int(Corner::BR)] = {x, -s};
    corners[int(Corner::BL)] = {-x, -s};
    WIDTH = corners[int(Corner::TR)].x - corners[int(Corner::TL)].x;
    HEIGHT = corners[int(Corner::TR)].y - corners[int(Corner::BR)].y;
    HALF_WIDTH = WIDTH / 2;
    HALF_HEIGHT = HEIGHT / 2;
    lookAtRegister.clear();
    HEIGHT_TO_SCREEN = h > 0 ? HEIGHT / h : 1.f;
    platform::Log::Line("init : " + Number(WIDTH) + " " + Number(HEIGHT) + " " + std::string(platformName),
                        platform::LogLevel::Info);
}

void CameraControl::SetCameraOrthographic(platform::Camera& cam) {
    screenWidth = cam.pixelWidth;
    screenHeight = cam.pixelHeight;
    cam.orthographicSize = platform::FitOrthographicSize(cam.pixelWidth, cam.pixelHeight);
}

CameraControl::CameraControl(platform::Camera* cam_, bool lockX_, bool lockY_)
    : lockX(lockX_), lockY(lockY_), cam(cam_) {}

// Defined here because deleting the queued events needs the full LookAtEvent type, which the
// header only declares.
CameraControl::~CameraControl() = default;

platform::Vec3 CameraControl::Goal() const {
    return {lockX ? lockPoint.x : target.x, lockY ? lockPoint.y : target.y, target.z};
}

void CameraControl::SkipPan() {
    // real moves along with the camera, otherwise the next Main would ease on from the old spot.
    real = Goal();
    if (cam) cam->position = {RoundHalfEven(real.x), RoundHalfEven(real.y), cam->position.z};
}

void CameraControl::Main() {
    if (lookAts.empty()) {
        // Each frame covers 18% of the remaining gap: toward 100 from 0 it reaches 18, then 32.76.
        // real itself stays unsnapped and free of the shake, so small steps add up and a shake
        // leaves no drift.
        real += (Goal() - real) * INTERPOLATION;
        if (cam) {
            cam->position = {SnapQuarter(real.x + shakeOffset.x), SnapQuarter(real.y + shakeOffset.y),
                             cam->position.z};
        }
    } else {
        LookAtEvent* e = lookAts.front().get();
        if (e->active) {
            e->Main();
        } else {
            // Dropping a finished event takes up a whole frame; the next event, or the easing,
            // starts one frame later.
            lookAts.pop_front();
        }
    }
    UpdateShakes();
}

void CameraControl::Shake(int32_t x, int32_t y) {
    // Strengths are compared without their sign, against what is left of the running shake: at 5,
    // a request of -5 is ignored and -6 takes over.
    if (std::fabs(shakeOffset.x) < std::abs(x)) {
        shakeOffset.x = static_cast<float>(x);
        shakeDirX = x <= 0 ? -1 : 1;
    }
    if (std::fabs(shakeOffset.y) < std::abs(y)) {
        shakeOffset.y = static_cast<float>(y);
        shakeDirY = y <= 0 ? -1 : 1;
    }
}

void CameraControl::ShakeDir(TileDirs::Dir dir, int32_t strength) {
    switch (dir) {
        case TileDirs::NONE:
        case TileDirs::UP:
            Shake(0, -strength);
            break;
        case TileDirs::DOWN:
            Shake(0, strength);
            break;
        case TileDirs::RIGHT:
            Shake(strength, 0);
            break;
        case TileDirs::LEFT:
            Shake(-strength, 0);
            break;
    }
}

void CameraControl::ShakeDist(Pos a, Pos b, float distMax, int32_t strength) {
    const float k = a.DistToModifier(b, distMax) * static_cast<float>(strength);
    // The cast drops the fraction: 2.4 shakes by 2, and a result between 0 and 1 becomes 0, which
    // Shake ignores.
    Shake(0, static_cast<int32_t>(k));
}

void CameraControl::UpdateShakes() {
    if (shakeOffset.x != 0) shakeOffset.x = NextShake(shakeOffset.x, shakeDirX);
    if (shakeOffset.y != 0) shakeOffset.y = NextShake(shakeOffset.y, shakeDirY);
}

LookAtEvent* CameraControl::LookAt(std::vector<LookTarget*> targets, std::function<void()> action) {
    // The key has to be built before targets is moved into the event. The showing counts from the
    // moment it is queued, not when the camera arrives.
    ++lookAtRegister[LookAtString(targets)];
    lookAts.push_back(std::make_unique<LookAtEvent>(this, std::move(targets), std::move(action)));
    // The queue owns the event, so this pointer dangles once Main has dropped it.
    return lookAts.back().get();
}

bool CameraControl::LookedAt(const std::vector<LookTarget*>& targets, int32_t thresh) {
    // find, unlike operator[], adds no entry for targets that are merely asked about.
    auto it = lookAtRegister.find(LookAtString(targets));
    const int32_t n = it == lookAtRegister.end() ? 0 : it->second;
    return n >= thresh;
}

std::string CameraControl::LookAtString(const std::vector<LookTarget*>& targets) {
    std::string key;
    for (const LookTarget* t : targets) {
        if (t) key += t->LookName();
    }
    return key;
}

// --- screen layout ---

bool CameraControl::IsLongScreen() {
    const float w = static_cast<float>(screenWidth), h = static_cast<float>(screenHeight);
    const float shorter = std::min(w, h), longer = std::max(w, h);
    // Works in either orientation: 480 by 852 gives 1.775 and is long, 640 by 960 gives 1.5 and is
    // not. A zero side is rejected before the division.
    return shorter > 0 && longer / shorter >= LONG_SCREEN_RATIO;
}

platform::Vec3 CameraControl::OffsetForCapsuleScreen() {
    return IsLongScreen() ? CAPSULE_OFFSET : platform::Vec3{};
}

platform::Vec3 CameraControl::TuckToCorner(platform::Vec3 pos, platform::Vec2 size, platform::Vec2 scale,
                                           Corner corner, float offset) {
    const float hw = HALF_WIDTH, hh = HALF_HEIGHT;
    // ix and iy are the distances from the corner to the image's centre. With halves 80 and 142, a
    // 20 by 20 image at scale 1 and offset 4 sits at (66, 128) in TR, or (66, 121) on a long
    // screen.
    const float ix = scale.x * size.x / 2 + offset;
    const float iy = scale.y * size.y / 2 + offset;
    const platform::Vec3 o = OffsetForCapsuleScreen();
    switch (corner) {
        case Corner::TR:
            return {hw - ix - o.x, hh - iy - o.y, pos.z - o.z};
        case Corner::TL:
            return {ix - hw - o.x, hh - iy - o.y, pos.z - o.z};
        case Corner::BR:
            return {hw - ix + o.x, iy - hh + o.y, pos.z + o.z};
        case Corner::BL:
            return {ix - hw + o.x, iy - hh + o.y, pos.z + o.z};
    }
    return pos;
}

void CameraControl::TuckToCorner(platform::Node& item, platform::Vec2 size, Corner corner, float offset) {
    item.localPosition =
        TuckToCorner(item.localPosition, size, {item.localScale.x, item.localScale.y}, corner, offset);
}

void CameraControl::TuckToCorner(platform::Node& item, Corner corner, float offset) {
    const float hw = HALF_WIDTH, hh = HALF_HEIGHT;
    platform::Vec3& p = item.localPosition;
    switch (corner) {
        case Corner::TR:
            p = {hw - offset, hh - offset, p.z};
            break;
        case Corner::TL:
            p = {offset - hw, hh - offset, p.z};
            break;
        case Corner::BR:
            p = {hw - offset, offset - hh, p.z};
            break;
        case Corner::BL:
            p = {offset - hw, offset - hh, p.z};
            break;
    }
}

platform::Vec3 CameraControl::TuckToEdge(platform::Vec3 pos, platform::Vec2 size, Edge edge, float offset) {
    const float hw = HALF_WIDTH, hh = HALF_HEIGHT;
    // The coordinate along the edge becomes 0 whatever pos held, which centres the item there.
    switch (edge) {
        case Edge::T:
            return {0, hh - (size.y / 2 + offset), pos.z};
        case Edge::R:
            return {hw - (size.x / 2 + offset), 0, pos.z};
        case Edge::B:
            return {0, size.y / 2 + offset - hh, pos.z};
        case Edge::L:
            return {size.x / 2 + offset - hw, 0, pos.z};
    }
    return pos;
}

void CameraControl::TuckToEdge(platform::Node& item, platform::Vec2 size, Edge edge, float offset) {
    item.localPosition = TuckToEdge(item.localPosition, size, edge, offset);
}

void CameraControl::TuckToEdge(platform::Node& item, Edge edge, float offset) {
    item.localPosition = TuckToEdge(item.localPosition, {0, 0}, edge, offset);
}

platform::Vec2 CameraControl::FitCameraSize(float margin) {
    return {WIDTH + margin, HEIGHT + margin};
}

void CameraControl::FitCameraSize(platform::SpriteRenderer& target, float margin) {
    // An empty sprite would mean dividing by zero. Otherwise a WIDTH of 160 with margin 10 scales
    // an 85-texel sprite by 2.
    if (!target.node || !target.sprite || target.sprite->w <= 0 || target.sprite->h <= 0) return;
    // The sprite's half extents are half its size in texels, one texel being one world unit.
    target.node->localScale = {(WIDTH + margin) / static_cast<float>(target.sprite->w),
                               (HEIGHT + margin) / static_cast<float>(target.sprite->h), 0};
}

void CameraControl::ResetClassState() {
    // Clearing this flag lets the next Init compute the constants again. The values below match
    // the initial ones in the header and have to stay in step with them.
    initialised = false;
    corners = {};
    WIDTH = HEIGHT = HALF_WIDTH = HALF_HEIGHT = 0;
    HEIGHT_TO_SCREEN = 1;
    screenWidth = 480;
    screenHeight = 852;
    lookAtRegister.clear();
}

}  // namespace tc
