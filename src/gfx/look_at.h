#pragma once
// Look-at events: when a switch is about to change tiles the player may not see, the camera
// pans to them, waits, lets the switch act, waits again and pans back to the player. While any
// event is queued the turn engine stands still.
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "gfx/gfx.h"
#include "gfx/look_target.h"
#include "platform/math.h"
#include "platform/node.h"

namespace tc {

class CameraControl;

// An ease of the camera's position from start to dest over a number of frames. It is the
// position ease of the effects, but on the camera, which is not a node here.
class CameraPan : public Gfx {
  public:
    using Ease = double (*)(double t, double b, double c, double d);

    // Puts the camera at start at once.
    CameraPan(platform::Camera* cam, platform::Vec3 start, platform::Vec3 dest, Ease ease, int32_t frames);
    // One step: false while frames remain. The last step lands exactly on dest.
    bool UpdateMove();
    void Main() override;

    platform::Camera* cam = nullptr;
    platform::Vec3 start{};
    platform::Vec3 dest{};
    Ease ease = nullptr;
    float t = 0;
    float steps = 0;
};

class LookAtEvent {
  public:
    enum class State {
        INIT = 0,
        GOTO = 1,
        GOTO_PAUSE = 2,
        WATCH = 3,
        RETURN_PAUSE = 4,
        RETURN = 5,
        FINISH = 6
    };
    using Ease = CameraPan::Ease;

    static constexpr int32_t GOTO_FRAMES = 15;
    static constexpr int32_t RETURN_FRAMES = 15;
    static constexpr int32_t GOTO_PAUSE_DELAY = 10;
    static constexpr int32_t RETURN_PAUSE_DELAY = 10;

    // The quadratic ease-in-out of every pan: value at step t of d from b by change c.
    static double QuadEaseInOut(double t, double b, double c, double d);

    LookAtEvent(CameraControl* owner, std::vector<LookTarget*> targets, std::function<void()> action);
    LookAtEvent(const LookAtEvent&) = delete;
    LookAtEvent& operator=(const LookAtEvent&) = delete;

    // One frame, while the event is first in its camera's queue.
    void Main();

    bool active = true;
    CameraControl* c = nullptr;
    State state = State::INIT;
    std::vector<LookTarget*> targets;
    std::function<void()> action;
    std::unique_ptr<CameraPan> gfx;
    platform::Vec3 dest{};
    platform::Vec3 home{};
    int32_t count = 0;
};

}  // namespace tc
