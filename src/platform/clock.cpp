#include "platform/clock.h"

#include <cmath>

namespace platform {

int FixedClock::Advance(double elapsedSeconds) {
    if (paused_) return 0;
    if (!(elapsedSeconds > 0)) return 0;  // also NaN; a clock that went backwards adds nothing
    accumulator_ += elapsedSeconds;
    // A hair of slack so that sums of frame times that are a whole number of steps on paper
    // (two 60 Hz frames) are not short by a rounding error.
    constexpr double kSlack = 1e-9;
    double whole = std::floor((accumulator_ + kSlack) / kStep);
    accumulator_ -= whole * kStep;
    if (accumulator_ < 0) accumulator_ = 0;
    int n = whole > kMaxStepsPerAdvance ? kMaxStepsPerAdvance : static_cast<int>(whole);
    steps_ += n;
    return n;
}

}  // namespace platform
