#pragma once
// A fixed board of sprites for checking the window back end by eye and by screenshot: a small
// walled room with the player, and a row of probes over plain background (the plain floor, the
// same mirrored, turned a quarter and three quarters, tinted, flashing, the test sprite) and a
// staircase of overlapping sprites, one per sorting layer. Everything sits on whole world units.
#include "platform/atlas.h"
#include "platform/node.h"

namespace tc {

// The scene name the executable knows the board by.
inline constexpr const char* kTestBoardScene = "testboard";

// Fills the stage's scene tree with the board and points the camera at it (centre (0, 0)).
void BuildTestBoard(platform::Stage& stage, const platform::Atlas& atlas);

}  // namespace tc
