/*
 * Looks sprites up by name and falls back to the test sprite when the sheet, the frame index or
 * the frame pointer gives nothing to show.
 */
#include "platform/atlas.h"

#include <algorithm>

namespace platform {

const SpriteSheet* Atlas::Find(std::string_view name) const {
    auto it = sheets.find(std::string(name));
    return it == sheets.end() ? nullptr : &it->second;
}

const Sprite& Atlas::FrameOrTest(std::string_view name, size_t frame) const {
    const SpriteSheet* sheet = Find(name);
    if (sheet && frame < sheet->frames.size() && sheet->frames[frame]) return *sheet->frames[frame];
    return testSprite();
}

const Sprite& Atlas::testSprite() const {
    // An atlas that was never built still answers, with an empty rectangle.
    static const Sprite kNone{"texTest", 0, 0, 0, 0, 0, 0};
    return test ? *test : kNone;
}

// Swapping with an empty temporary frees the memory, which clear() would keep as capacity.
void Atlas::ReleasePixels() { std::vector<uint8_t>().swap(pixels); }

std::vector<std::string> Atlas::Names() const {
    std::vector<std::string> names;
    names.reserve(sheets.size());
    for (const auto& [name, sheet] : sheets) names.push_back(name);
    // The map has no set order, so sorting keeps the list the same between runs.
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace platform
