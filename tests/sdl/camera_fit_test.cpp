#include "platform/camera_fit.h"

#include <gtest/gtest.h>

namespace platform {
namespace {

TEST(CameraFit, WholePixelsPerUnitWhenCloseElseExactly160Across) {
    struct Case {
        int w, h;
        float size;
        int whole;
    };
    const Case cases[] = {
        {480, 852, 142.f, 3},      // the default window: 160 x 284 units at 3 pixels each
        {640, 960, 120.f, 4},
        {1280, 1024, 64.f, 8},     // landscape
        {500, 800, 128.f, 0},      // 3.125 per unit, but 800 does not divide by 3
        {560, 900, 900.f * 80 / 560, 0},    // 3.5 per unit: half a step away, not snapped
        {1080, 1920, 1920.f * 80 / 1080, 0},  // 6.75 per unit
        {510, 900, 150.f, 3},      // 3.1875 rounds down to 3: slightly more than 160 across
        {100, 200, 160.f, 0},      // under one pixel per unit
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.w) + " x " + std::to_string(c.h));
        EXPECT_FLOAT_EQ(FitOrthographicSize(c.w, c.h), c.size);
        EXPECT_EQ(WholePixelsPerUnit(c.w, c.h), c.whole);
        if (c.whole > 0) {
            EXPECT_EQ(c.h / (2 * FitOrthographicSize(c.w, c.h)), float(c.whole));
        }
    }
    // A minimised window reports no pixels; the size stays usable.
    EXPECT_GT(FitOrthographicSize(0, 0), 0.f);
}

}  // namespace
}  // namespace platform
