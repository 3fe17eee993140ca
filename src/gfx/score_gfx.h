#pragma once
// A number drawn in digit sprites centred on a point: the room number beside an endless gate.
// It stays until its owner sets `fade`, then fades out over a few frames and ends; its kill
// gives the digit sprites back to the controller.
#include <cstdint>
#include <vector>

#include "gfx/gfx.h"
#include "platform/math.h"
#include "platform/node.h"
#include "platform/sprite.h"

namespace tc {

class ScoreGfx : public Gfx {
  public:
    using Sprites = std::vector<const platform::Sprite*>;

    static constexpr float FADE_STEP = 0.2f;

    // sprites: the ten digit sprites, index = digit. See SetValue for the layout.
    ScoreGfx(platform::Vec3 v, const Sprites& sprites, int32_t value, int32_t maxDigits, int32_t minDigits,
             int32_t tracking);
    // Draws value: zero-padded to minDigits, cut to its first maxDigits digits, centred on v
    // with tracking units between the digits. Digits drawn before are given back first.
    void SetValue(platform::Vec3 v, int32_t value, int32_t maxDigits, int32_t minDigits, int32_t tracking);
    void Main() override;
    void Kill(bool pool) override;

    // Colours every digit.
    void SetColor(platform::Color c);
    platform::Color color() const { return color_; }

    int32_t minDigits = 0;
    int32_t maxDigits = 0;
    // The layout takes the tracking it is given; this stays 1.
    int32_t tracking = 1;
    Sprites sprites;
    std::vector<platform::SpriteRenderer*> renderers;
    std::vector<DepthSorter*> depthSorters;
    // Set by the owner to fade the digits out and end.
    bool fade = false;
    float alpha = 1;

  private:
    void ReleaseDigits(bool pool);
    platform::Color color_ = platform::Color::White();
};

}  // namespace tc
