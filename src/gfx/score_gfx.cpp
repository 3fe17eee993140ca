/*
 * Lays a number out as a row of digit sprites and fades it on request. SetValue gives back the old
 * sprites, creates new ones through the controller gc and places them; Main does nothing until
 * fade is set. The lists renderers and depthSorters run in parallel, so an index must mean the
 * same digit in both.
 */
#include "gfx/score_gfx.h"

#include <string>

#include "gfx/depth_sorter.h"
#include "gfx/sprite_objects.h"

namespace tc {

ScoreGfx::ScoreGfx(platform::Vec3 v_, const Sprites& sprites_, int32_t value, int32_t maxDigits_,
                   int32_t minDigits_, int32_t tracking_)
    : sprites(sprites_) {
    killMethod = KillMethod::NONE;
    SetValue(v_, value, maxDigits_, minDigits_, tracking_);
    alpha = 1;
    active = true;
}

void ScoreGfx::SetValue(platform::Vec3 v_, int32_t value, int32_t maxDigits_, int32_t minDigits_,
                        int32_t tracking_) {
    // This must come first: the layout below matches renderers to shown by index, and leftover
    // digits would shift them.
    ReleaseDigits(true);
    v = v_;
    maxDigits = maxDigits_;
    minDigits = minDigits_;

    // With minDigits 3, 7 becomes "007"; with maxDigits 2, 1234 becomes "12". A negative maxDigits
    // means no cut.
    std::string s = std::to_string(value);
    while (static_cast<int32_t>(s.size()) < minDigits) s.insert(s.begin(), '0');
    if (maxDigits >= 0 && static_cast<int32_t>(s.size()) > maxDigits)
        s.resize(static_cast<size_t>(maxDigits));

    std::vector<const platform::Sprite*> shown;
    for (char ch : s) {
        if (ch < '0' || ch > '9') continue;  // a sign has no digit sprite
        const size_t digit = static_cast<size_t>(ch - '0');
        const platform::Sprite* sprite = digit < sprites.size() ? sprites[digit] : nullptr;
        if (!gc) continue;
        platform::SpriteRenderer* r =
            gc->CreateSpriteObj(sprite, {}, "tile", "scoreGfx" + std::string(1, ch), nullptr, true);
        renderers.push_back(r);
        // DepthSorter::last is the sorter of the sprite just created, so it has to be read before
        // the next creation.
        depthSorters.push_back(DepthSorter::last);
        shown.push_back(sprite);
    }

    float total = 0;
    for (const platform::Sprite* sprite : shown) total += sprite ? static_cast<float>(sprite->w) : 0;
    const size_t n = shown.size();
    // Three digits 8 wide with tracking 2 around x = 100 take 24 + 4 = 28 units, so x starts at 86
    // and the centres fall on 90, 100 and 110.
    float x = v.x - (total + static_cast<float>(tracking_) * static_cast<float>(n > 0 ? n - 1 : 0)) / 2;
    for (size_t k = 0; k < n; ++k) {
        const float w = shown[k] ? static_cast<float>(shown[k]->w) : 0;
        x += w / 2;
        if (renderers[k]->node) renderers[k]->node->localPosition = {x, v.y, v.z};
        if (k + 1 < n) x += w / 2 + static_cast<float>(tracking_);
    }
    for (platform::SpriteRenderer* r : renderers)
        r->color = platform::Color(color_.r, color_.g, color_.b, alpha);
}

void ScoreGfx::SetColor(platform::Color c) {
    color_ = c;
    for (platform::SpriteRenderer* r : renderers) r->color = c;
}

void ScoreGfx::Main() {
    if (!fade) return;
    // The effect ends on the call after alpha has reached 0 or gone just below it.
    if (alpha > 0) {
        alpha -= FADE_STEP;
        for (platform::SpriteRenderer* r : renderers) r->color.a = alpha;
    } else {
        active = false;
    }
}

void ScoreGfx::ReleaseDigits(bool pool) {
    if (gc) {
        // Both lists are emptied afterwards, so a second Kill releases nothing.
        for (size_t k = 0; k < renderers.size(); ++k)
            gc->DestroySpriteObj(renderers[k], depthSorters[k], pool);
    }
    renderers.clear();
    depthSorters.clear();
}

void ScoreGfx::Kill(bool pool) {
    ReleaseDigits(pool);
}

}  // namespace tc
