#pragma once
// The UI's own screen: a portrait canvas in UI units, fitted to the window independently of the
// game camera. One UI unit is one art texel. The canvas is 160 units across and at least 284
// high (the portrait design size): a window wider than that shape (any landscape window) shows
// the canvas whole, centred, with bars left and right, so the layout is never cut. The canvas's centre is the window's centre; UI coordinates are y up with
// (0, 0) at the centre.
#include "platform/math.h"

namespace platform::ui {

inline constexpr float kCanvasWidth = 160;
inline constexpr float kCanvasMinHeight = 284;

struct UiFit {
    float width = kCanvasWidth;       // canvas size in UI units
    float height = kCanvasMinHeight;
    float pixelsPerUnit = 3;          // window pixels per UI unit
    int pixelWidth = 480;             // the window it was fitted to
    int pixelHeight = 852;
    // The canvas does not fill the window's width (bars left and right).
    bool pillarboxed() const { return width * pixelsPerUnit < float(pixelWidth) - 0.5f; }
    // Window pixel (origin top-left, y down) to UI units (origin centre, y up), and back.
    Vec2 PixelToUi(Vec2 p) const;
    Vec2 UiToPixel(Vec2 p) const;
};

// The fit for a window of w x h pixels. The scale is min(w / 160, h / 284), nudged down to a whole
// number of pixels per unit when one is less than half a step below (pixel art stays sharp). A
// window narrower than the design shape (taller than 160 : 284) gets a canvas of its full width
// (a little over 160 after a nudge) and full height; a wider one a canvas 160 across, the full
// height (at least 284), and bars. A zero-sized (minimised) window keeps the default 480 x 852 fit.
UiFit FitUi(int pixelWidth, int pixelHeight);

}  // namespace platform::ui
