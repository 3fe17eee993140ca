#include "platform/ui/ui_fit.h"

#include <algorithm>
#include <cmath>

namespace platform::ui {

Vec2 UiFit::PixelToUi(Vec2 p) const {
    if (pixelsPerUnit <= 0) return {};
    return {(p.x - pixelWidth * 0.5f) / pixelsPerUnit, (pixelHeight * 0.5f - p.y) / pixelsPerUnit};
}

Vec2 UiFit::UiToPixel(Vec2 p) const {
    return {p.x * pixelsPerUnit + pixelWidth * 0.5f, pixelHeight * 0.5f - p.y * pixelsPerUnit};
}

UiFit FitUi(int pixelWidth, int pixelHeight) {
    UiFit f;
    if (pixelWidth <= 0 || pixelHeight <= 0) return f;
    f.pixelWidth = pixelWidth;
    f.pixelHeight = pixelHeight;
    const float byWidth = float(pixelWidth) / kCanvasWidth, byHeight = float(pixelHeight) / kCanvasMinHeight;
    const bool wide = byHeight < byWidth;
    float ppu = std::min(byWidth, byHeight);
    const float whole = std::floor(ppu);
    if (whole >= 1 && ppu - whole < 0.5f) ppu = whole;
    f.pixelsPerUnit = ppu;
    // A tall window is the canvas's full width (a little over 160 when the scale was nudged down);
    // a wide one shows 160 units with bars beside them.
    f.width = wide ? kCanvasWidth : float(pixelWidth) / ppu;
    f.height = float(pixelHeight) / ppu;
    return f;
}

}  // namespace platform::ui
