#include "platform/camera_fit.h"

namespace platform {
namespace {

// With a = h / 2 and b = 80 h / w (the size showing 160 units), a / b is exactly w / 160, so the
// whole part and the "less than a half" test are done on integers: no rounding can turn 3 into
// 2.999 and miss the exact factor.
int WholeFactor(int w, int h) {
    if (w <= 0 || h <= 0) return 0;
    int c = w / kRootWidth;
    int rest = w % kRootWidth;
    if (c < 1 || 2 * rest >= kRootWidth) return 0;
    return h % c == 0 ? c : 0;
}

}  // namespace

int WholePixelsPerUnit(int pixelWidth, int pixelHeight) { return WholeFactor(pixelWidth, pixelHeight); }

float FitOrthographicSize(int pixelWidth, int pixelHeight) {
    if (pixelWidth <= 0 || pixelHeight <= 0) return kRootWidth * 0.5f;
    int c = WholeFactor(pixelWidth, pixelHeight);
    if (c > 0) return static_cast<float>(pixelHeight * 0.5 / c);
    return static_cast<float>(kRootWidth * 0.5 * pixelHeight / pixelWidth);
}

}  // namespace platform
