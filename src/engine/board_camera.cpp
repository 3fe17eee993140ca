#include "engine/board_camera.h"

#include <cmath>

#include "platform/node.h"

namespace tc {

FollowCamera::FollowCamera(platform::Camera& cam) : cam_(cam), real_(cam.position), target_(cam.position) {}

void FollowCamera::SkipPan() {
    real_ = target_;
    // Whole units, halves to the even neighbour, as a jump lands.
    cam_.position.x = std::nearbyint(real_.x);
    cam_.position.y = std::nearbyint(real_.y);
}

void FollowCamera::Main() {
    real_ += (target_ - real_) * INTERPOLATION;
    Place();
}

void FollowCamera::Place() {
    cam_.position.x = std::floor(real_.x * 4) / 4;
    cam_.position.y = std::floor(real_.y * 4) / 4;
}

}  // namespace tc
