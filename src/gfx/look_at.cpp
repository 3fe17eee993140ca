/*
 * Sends the camera to a group of targets, runs an action there, then either brings it back or
 * leaves it for the next queued event. LookAtEvent::Main is a state machine that takes one step
 * per call, and a CameraPan does each of the two moves: the event builds it, calls its Main once
 * per frame and goes on when its active flag has dropped. The fields home and dest carry the end
 * points from the first move to the second.
 */
#include "gfx/look_at.h"

#include <utility>

#include "gfx/camera_control.h"

namespace tc {

namespace {

// The mean anchor of the targets; the list is not empty.
platform::Vec3 MeanPoint(const std::vector<LookTarget*>& list) {
    platform::Vec3 sum{};
    for (const LookTarget* t : list) sum += t->LookPoint();
    const float n = static_cast<float>(list.size());
    return {sum.x / n, sum.y / n, sum.z / n};
}

}  // namespace

// --- CameraPan ---

CameraPan::CameraPan(platform::Camera* cam_, platform::Vec3 start_, platform::Vec3 dest_, Ease ease_,
                     int32_t frames)
    : Gfx(nullptr), cam(cam_), start(start_), dest(dest_), ease(ease_), steps(static_cast<float>(frames)) {
    killMethod = KillMethod::NONE;
    v = start;
    if (cam) cam->position = start;
    active = true;
}

bool CameraPan::UpdateMove() {
    if (t >= steps) return true;
    t += 1;
    // An axis that does not change keeps its value exactly.
    auto axis = [&](float s, float d, float& out) {
        // The change is worked out in double, and an axis with s equal to d is not written at all,
        // so out keeps the start value.
        if (s != d) out = static_cast<float>(ease(t, s, static_cast<double>(d) - s, steps));
    };
    axis(start.x, dest.x, v.x);
    axis(start.y, dest.y, v.y);
    axis(start.z, dest.z, v.z);
    // The final step writes dest itself rather than v, since rounding in the ease could leave the
    // camera slightly off.
    if (cam) cam->position = t < steps ? v : dest;
    return t >= steps;
}

void CameraPan::Main() {
    if (UpdateMove()) active = false;
}

// --- LookAtEvent ---

double LookAtEvent::QuadEaseInOut(double t, double b, double c, double d) {
    // With b = 0, c = 30 and d = 15, step 3 gives u = 0.4 and 15 * 0.16 = 2.4, step 12 gives u =
    // 1.6 and 27.6, and step 15 gives u = 2 and exactly 30. The halves meet at u = 1; d must not
    // be 0.
    const double u = t / (d / 2);
    if (u < 1) return c / 2 * u * u + b;
    return c / 2 * -((u - 1) * (u - 3) - 1) + b;
}

LookAtEvent::LookAtEvent(CameraControl* owner, std::vector<LookTarget*> targets_, std::function<void()> action_)
    : c(owner), targets(std::move(targets_)), action(std::move(action_)) {}

void LookAtEvent::Main() {
    platform::Camera* cam = c ? c->cam : nullptr;
    switch (state) {
        case State::INIT: {
            home = cam ? cam->position : platform::Vec3{};
            // With nothing to look at the camera stays where it is.
            dest = targets.empty() ? home : MeanPoint(targets);
            // The pan moves in x and y alone; the targets' mean z would otherwise change the
            // camera's depth.
            dest.z = home.z;
            gfx = std::make_unique<CameraPan>(cam, home, dest, &QuadEaseInOut, GOTO_FRAMES);
            state = State::GOTO;
            break;
        }
        case State::GOTO:
            if (gfx && gfx->active) {
                gfx->Main();
            } else {
                // The call that ends the pan changes no state, so the pause is set up one call
                // later.
                count = GOTO_PAUSE_DELAY;
                state = State::GOTO_PAUSE;
            }
            break;
        case State::GOTO_PAUSE:
            // A count of 10 takes ten calls to run down, and the eleventh moves on.
            if (count <= 0) {
                state = State::WATCH;
            } else {
                --count;
            }
            break;
        case State::WATCH:
            // The action may queue further events behind this one; the queue holds them by
            // pointer, so this event stays where it is.
            if (action) action();
            count = RETURN_PAUSE_DELAY;
            state = State::RETURN_PAUSE;
            break;
        case State::RETURN_PAUSE:
            if (count > 0) {
                --count;
            } else if (c && c->lookAts.size() > 1) {
                // The next event pans on from here.
                active = false;
            } else {
                const float z = cam ? cam->position.z : 0.f;
                const platform::Vec3 goal = c ? c->Goal() : dest;
                // The goal is read once, when the return starts, and the pan does not follow it if
                // it changes later.
                home = {goal.x, goal.y, z};
                gfx = std::make_unique<CameraPan>(cam, dest, home, &QuadEaseInOut, RETURN_FRAMES);
                state = State::RETURN;
            }
            break;
        case State::RETURN:
            if (gfx && gfx->active) {
                gfx->Main();
            } else {
                if (c) c->SkipPan();
                state = State::FINISH;
                active = false;
            }
            break;
        case State::FINISH:
            active = false;
            break;
    }
}

}  // namespace tc
