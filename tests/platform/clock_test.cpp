/*
 * Checks the clock that turns elapsed real seconds into whole steps of kStep, a thirtieth of a
 * second. Advance banks what is left over for the next call, so results depend on the calls
 * before.
 */
#include "platform/clock.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace platform {
namespace {

constexpr double kStep = FixedClock::kStep;

TEST(FixedClock, HandsOutWholeSteps) {
    struct Case {
        const char* name;
        std::vector<double> elapsed;
        std::vector<int> steps;
    };
    // A 60 Hz frame is half a step, hence 0, 1, 0, 1. With 6.5 steps owed, five run, one is
    // dropped and the half stays, so another half completes a step.
    const Case cases[] = {
        {"one step each", {kStep, kStep, kStep}, {1, 1, 1}},
        {"60 Hz frames alternate", {1 / 60.0, 1 / 60.0, 1 / 60.0, 1 / 60.0}, {0, 1, 0, 1}},
        // Thirty steps are owed; five run and the rest is not banked.
        {"a stall is capped", {1.0, 0.5 * kStep, 0.5 * kStep}, {5, 0, 1}},
        {"the cap keeps the part step", {6.5 * kStep, 0.5 * kStep}, {5, 1}},
        {"nothing from bad times", {-1.0, std::nan(""), 0.0, kStep}, {0, 0, 0, 1}},
    };
    for (const Case& c : cases) {
        FixedClock clock;
        std::vector<int> got;
        for (double e : c.elapsed) got.push_back(clock.Advance(e));
        EXPECT_EQ(got, c.steps) << c.name;
    }
}

TEST(FixedClock, DoesNotDriftOverLongRuns) {
    FixedClock at30, at60, at144;
    long long total30 = 0, total60 = 0, total144 = 0;
    // Equality is exact: rounding errors in thousands of additions must not cost or add a step.
    for (int i = 0; i < 3000; ++i) total30 += at30.Advance(kStep);
    for (int i = 0; i < 6000; ++i) total60 += at60.Advance(1 / 60.0);
    for (int i = 0; i < 144 * 10; ++i) total144 += at144.Advance(1 / 144.0);
    EXPECT_EQ(total30, 3000);
    EXPECT_EQ(total60, 3000);
    EXPECT_EQ(total144, 300);  // ten seconds
    EXPECT_EQ(at60.steps(), 3000);
}

TEST(FixedClock, PauseDropsTime) {
    FixedClock clock;
    EXPECT_EQ(clock.Advance(0.9 * kStep), 0);
    clock.SetPaused(true);
    EXPECT_TRUE(clock.paused());
    EXPECT_EQ(clock.Advance(5 * kStep), 0);
    clock.SetPaused(false);
    // The 0.9 step banked before the pause is gone too.
    EXPECT_EQ(clock.Advance(0.2 * kStep), 0);
    EXPECT_EQ(clock.Advance(0.8 * kStep), 1);
    EXPECT_EQ(clock.steps(), 1);
}

}  // namespace
}  // namespace platform
