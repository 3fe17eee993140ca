#pragma once
// The fixed 30-step-per-second clock: real time goes into an accumulator, whole steps come out.
namespace platform {

class FixedClock {
public:
    static constexpr double kStepsPerSecond = 30.0;
    static constexpr double kStep = 1.0 / kStepsPerSecond;
    // At most this many steps are run for one call, so a long stall does not spiral.
    static constexpr int kMaxStepsPerAdvance = 5;

    // Adds elapsed real seconds and returns how many steps to run now. While paused, time is
    // dropped, not banked. Whole steps beyond kMaxStepsPerAdvance are dropped too; the part of a
    // step left over is kept. Zero, negative or NaN elapsed time adds nothing.
    int Advance(double elapsedSeconds);
    void SetPaused(bool p) { paused_ = p; if (p) accumulator_ = 0; }
    bool paused() const { return paused_; }
    long long steps() const { return steps_; }  // steps handed out so far

private:
    double accumulator_ = 0;
    bool paused_ = false;
    long long steps_ = 0;
};

}  // namespace platform
