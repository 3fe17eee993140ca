#pragma once
// What the turn engine asks of the camera control of a board: a target to head for, a jump
// there, one step per frame, and whether look-at events hold the board still. The camera
// control with its shakes and look-at events plugs in through the controller's seams; until
// then FollowCamera eases the stage camera toward its target and never looks elsewhere.
#include "platform/math.h"

namespace platform {
struct Camera;
}

namespace tc {

class BoardCamera {
  public:
    virtual ~BoardCamera() = default;

    // Where the camera heads from now on.
    virtual void SetTarget(platform::Vec3 v) = 0;
    virtual platform::Vec3 Target() const = 0;
    // At the target at once, with no glide.
    virtual void SkipPan() = 0;
    // One frame of following (and of the look-at events, when there are any).
    virtual void Main() = 0;
    // Look-at events are queued: the turn engine holds the board still meanwhile.
    virtual bool LookAtsPending() const { return false; }
};

// Eases a camera toward the target by 0.18 of the way each frame and puts it on a quarter-unit
// grid, so the pixel art does not shimmer while it glides.
class FollowCamera : public BoardCamera {
  public:
    static constexpr float INTERPOLATION = 0.18f;

    // The camera must outlive this object.
    explicit FollowCamera(platform::Camera& cam);

    void SetTarget(platform::Vec3 v) override { target_ = v; }
    platform::Vec3 Target() const override { return target_; }
    void SkipPan() override;
    void Main() override;

  private:
    void Place();

    platform::Camera& cam_;
    platform::Vec3 real_{};
    platform::Vec3 target_{};
};

}  // namespace tc
