#pragma once
// The one texture atlas: every sprite frame of the game packed into one RGBA image, built in
// memory at start-up from the sprite text files.
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/sprite.h"

namespace platform {

// A named sprite with its frames (a one-frame sprite has one) and its optional per-sprite data.
struct SpriteSheet {
    std::string name;
    std::vector<const Sprite*> frames;
    std::map<std::string, std::string> data;
};

class Atlas {
public:
    int width = 0, height = 0;
    // Row-major, top row first; each texel is 4 bytes R, G, B, A. Empty once released.
    std::vector<uint8_t> pixels;

    // Lets the pixels go (their memory too) once the window holds them in its textures; the
    // sprites and the size stay.
    void ReleasePixels();
    bool pixelsReleased() const { return pixels.empty() && width > 0 && height > 0; }

    // By name; null when there is no such sprite.
    const SpriteSheet* Find(std::string_view name) const;
    // The first frame of a sprite, or the test sprite when there is none of that name.
    const Sprite& FrameOrTest(std::string_view name, size_t frame = 0) const;
    // The sprite shown where art is missing.
    const Sprite& testSprite() const;
    std::vector<std::string> Names() const;

    // --- filled by the builder ---
    std::vector<std::unique_ptr<Sprite>> spriteStore;
    std::unordered_map<std::string, SpriteSheet> sheets;
    const Sprite* test = nullptr;
};

}  // namespace platform
