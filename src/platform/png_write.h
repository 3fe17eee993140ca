#pragma once
// Writing RGBA images as PNG files (the atlas dump, screenshots).
#include <cstdint>
#include <string>

namespace platform {

// rgba holds width * height * 4 bytes, top row first. False when the file cannot be written.
bool WritePng(const std::string& path, int width, int height, const uint8_t* rgba);

}  // namespace platform
