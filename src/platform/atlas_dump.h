#pragma once
// The atlas drawn for review: every sprite's frames at 4x on a dark background, its name
// underneath, ticks marking each frame's pivot.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/atlas.h"

namespace platform {

struct DumpImage {
    int width = 0, height = 0;
    std::vector<uint8_t> rgba;  // width * height * 4, top row first
};

// How many screen pixels one art pixel takes in the dump.
inline constexpr int kDumpScale = 4;

DumpImage RenderAtlasDump(const Atlas& atlas);

// Writes the dump as a PNG. 0 when written, 1 when the file could not be written.
int DumpAtlas(const Atlas& atlas, const std::string& path);

}  // namespace platform
