#pragma once
// The camera's size for a screen: 160 world units across, nudged to a whole number of screen
// pixels per world unit when one is close, so pixel art stays sharp.
namespace platform {

// The design width of the screen in world units.
inline constexpr int kRootWidth = 160;

// Orthographic size (half the view height, in world units) for a screen of the given pixels.
// The view shows 160 units across; when the whole number c = floor(width / 160) is less than half
// a step below width / 160 and the height divides by c, the size becomes height / (2c) so one
// world unit is exactly c pixels. A 480 x 852 screen gets 142: 3 pixels per unit.
float FitOrthographicSize(int pixelWidth, int pixelHeight);

// The whole number of pixels per world unit the size above gives, or 0 when it is not whole.
int WholePixelsPerUnit(int pixelWidth, int pixelHeight);

}  // namespace platform
