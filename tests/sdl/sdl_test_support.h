#pragma once
// Shared pieces of the SDL back end's tests: in-process runs use SDL's dummy video driver and a
// chosen audio driver, and a tiny atlas drawn by hand so every texel's colour is known.
#include <SDL.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "platform/atlas.h"
#include "platform/sdl/sdl_backend.h"

namespace platform::sdl::sdltest {

// Before SDL starts: no screen, the given audio driver, and pad events even without keyboard
// focus (which a hidden or dummy window never has).
inline void UseDrivers(const char* audio = "dummy") {
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    setenv("SDL_AUDIODRIVER", audio, 1);
    SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
}

inline uint32_t Rgba(uint8_t r, uint8_t g, uint8_t b, uint8_t a = 255) {
    return uint32_t(r) << 24 | uint32_t(g) << 16 | uint32_t(b) << 8 | a;
}

// Sprites laid out left to right, one texel apart; texels given top row first as 0xRRGGBBAA.
class HandAtlas {
public:
    void Add(const std::string& name, int w, int h, float pivotX, float pivotY, const std::vector<uint32_t>& texels) {
        pending_.push_back({name, w, h, pivotX, pivotY, texels});
    }
    // Packs what was added; the sprites are then atlas.Find(name)->frames[0].
    void Pack() {
        int height = 1, width = 1;
        for (const auto& p : pending_) {
            height = std::max(height, p.h);
            width += p.w + 1;
        }
        atlas.width = width;
        atlas.height = height;
        atlas.pixels.assign(size_t(width) * size_t(height) * 4, 0);
        int x = 1;
        for (const auto& p : pending_) {
            auto s = std::make_unique<Sprite>();
            s->name = p.name;
            s->x = x;
            s->y = 0;
            s->w = p.w;
            s->h = p.h;
            s->pivotX = p.pivotX;
            s->pivotY = p.pivotY;
            for (int v = 0; v < p.h; ++v) {
                for (int u = 0; u < p.w; ++u) {
                    uint32_t c = p.texels[size_t(v * p.w + u)];
                    uint8_t* px = &atlas.pixels[(size_t(v) * size_t(width) + size_t(x + u)) * 4];
                    px[0] = uint8_t(c >> 24);
                    px[1] = uint8_t(c >> 16);
                    px[2] = uint8_t(c >> 8);
                    px[3] = uint8_t(c);
                }
            }
            SpriteSheet sheet;
            sheet.name = p.name;
            sheet.frames.push_back(s.get());
            atlas.sheets[p.name] = sheet;
            if (!atlas.test) atlas.test = s.get();
            atlas.spriteStore.push_back(std::move(s));
            x += p.w + 1;
        }
    }
    const Sprite* Get(const std::string& name) const { return atlas.sheets.at(name).frames[0]; }
    Atlas atlas;

private:
    struct Pending {
        std::string name;
        int w, h;
        float pivotX, pivotY;
        std::vector<uint32_t> texels;
    };
    std::vector<Pending> pending_;
};

// An RGBA picture read back from the window.
struct Picture {
    int w = 0, h = 0;
    std::vector<uint8_t> px;
    uint32_t At(int x, int y) const {
        if (x < 0 || y < 0 || x >= w || y >= h) return 0;
        const uint8_t* p = &px[(size_t(y) * size_t(w) + size_t(x)) * 4];
        return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
    }
};

inline Picture Capture(SdlBackend& backend, Stage& stage) {
    backend.CaptureNextFrame();
    backend.Present(stage);
    return {backend.capturedWidth(), backend.capturedHeight(), backend.capturedPixels()};
}

}  // namespace platform::sdl::sdltest
