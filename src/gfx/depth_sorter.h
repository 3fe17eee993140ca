#pragma once
// The depth entry of a depth-sorted sprite. The board is drawn seen from above at a slant: every
// frame the visible entries are ordered by the sprite's height on screen minus its zPos, so
// things lower on the screen, or standing higher, are drawn in front. The entry lives on its
// sprite object (Node::data) and is freed with it.
#include <cstdint>
#include <vector>

#include "platform/math.h"
#include "platform/node.h"

namespace tc {

// A rectangle in world units: it holds x <= px < x + width and y <= py < y + height.
struct Rect {
    float x = 0, y = 0, width = 0, height = 0;

    constexpr Rect() = default;
    constexpr Rect(float x_, float y_, float width_, float height_)
        : x(x_), y(y_), width(width_), height(height_) {}
    constexpr bool Contains(float px, float py) const {
        return x <= px && px < x + width && y <= py && py < y + height;
    }
};

struct DepthSorter : platform::NodeData {
    // Made by the sprite factory for a sprite object that has a drawable; becomes `last`.
    explicit DepthSorter(platform::Node* node);
    // A freed entry leaves the sort list, so the list never holds a dangling entry.
    ~DepthSorter() override;
    DepthSorter(const DepthSorter&) = delete;
    DepthSorter& operator=(const DepthSorter&) = delete;

    // The entry of a sprite object, or null when it is not depth sorted.
    static DepthSorter* Of(const platform::Node* node);

    // The engine's visibility notifications: a visible sprite joins the sort list, a hidden one
    // leaves it, so off-screen sprites cost nothing.
    void OnBecameVisible();
    void OnBecameInvisible();

    bool active = true;
    platform::SpriteRenderer* r = nullptr;
    platform::Node* t = nullptr;
    float zPos = 0;
    int32_t index = 0;
    int32_t itemN = 0;
    float y = 0;
    bool onList = false;
    bool lockCol = false;

    static inline int32_t itemCount = 0;
    static inline std::vector<DepthSorter*> list;
    static inline DepthSorter* last = nullptr;
    static inline bool lighting = false;
    static constexpr Rect LIT_SIZE{0, 0, 128.1f, 128.1f};
    static constexpr Rect PENUMBRA_SIZE{0, 0, 160.1f, 160.1f};
    static inline Rect lit = LIT_SIZE;
    static inline Rect penumbra = PENUMBRA_SIZE;
    static inline platform::Vec3 lightSource{};
    static constexpr platform::Color PENUMBRA_COL{171 / 255.f, 146 / 255.f, 217 / 255.f, 1};
    static constexpr platform::Color DARK_COL{94 / 255.f, 87 / 255.f, 144 / 255.f, 1};
    static constexpr platform::Color LIGHT_COL{1, 1, 1, 1};

    // Takes an entry off the sort list (nothing when it is not on it).
    static void RemoveFromList(DepthSorter* ds);
    // A new board starts with an empty sort list.
    static void ResetList();
    // Puts every class-level value back to its start-up value.
    static void ResetClassState();
};

}  // namespace tc
