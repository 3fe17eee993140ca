#pragma once
// The depth entry of a depth-sorted sprite. The board is drawn seen from above at a slant: every
// frame the visible entries are ordered by the sprite's height on screen minus its zPos, so
// things lower on the screen, or standing higher, are drawn in front. The entry lives on its
// sprite object (Node::data) and is freed with it.
//
// The same pass lights the endless dungeon: a square of full colour around the player, a purple
// ring around that, and dark beyond.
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

    // The visibility notifications: a visible sprite joins the sort list, a hidden one leaves
    // it, so off-screen sprites cost nothing. UpdateVisibility sends them.
    void OnBecameVisible();
    void OnBecameInvisible();

    // Draw order of two entries: negative when this one is drawn first (further back), positive
    // when other is, 0 for the same entry. Refreshes both keys. Lower on the screen (a smaller
    // key) is drawn later; at the same key the older entry (smaller itemN) is drawn later, on top.
    int CompareTo(DepthSorter& other);
    // key <- the sprite's local y minus zPos, kept in y (and whether the object is lost).
    void RefreshKey();
    // The sprite object is gone or on its way out.
    bool LostTransform() const { return !t || t->destroyed(); }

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
    // Half of each square: the light source is their centre.
    static constexpr float LIT_HALF = 64.05f;
    static constexpr float PENUMBRA_HALF = 80.05f;
    static inline Rect lit = LIT_SIZE;
    static inline Rect penumbra = PENUMBRA_SIZE;
    static inline platform::Vec3 lightSource{};
    static constexpr platform::Color PENUMBRA_COL{171 / 255.f, 146 / 255.f, 217 / 255.f, 1};
    static constexpr platform::Color DARK_COL{94 / 255.f, 87 / 255.f, 144 / 255.f, 1};
    static constexpr platform::Color LIGHT_COL{1, 1, 1, 1};
    // A sprite counts as seen while its pivot, grown by its own largest side (three cells at
    // most), lies within the camera's view grown by one cell: a sprite sliding in from the edge
    // is already in order when it shows.
    static constexpr float VISIBLE_MARGIN = 16;
    static constexpr float MAX_REACH = 48;

    // Every entry alive, in no set order: what UpdateVisibility looks at.
    static const std::vector<DepthSorter*>& All() { return all_; }

    // The per-frame visibility check, run after the camera has moved and before Sort: each
    // active entry whose sprite is seen by cam (enabled, its object active, on screen by the rule
    // above) and not on the list gets OnBecameVisible, each one on the list that is not seen gets
    // OnBecameInvisible. Afterwards the list holds exactly the seen active entries (plus inactive
    // ones, which Sort drops).
    static void UpdateVisibility(const platform::Camera& cam);
    // Whether cam sees this entry's sprite, by the rule above; inactive entries are never seen.
    bool SeenBy(const platform::Camera& cam) const;

    // The per-frame pass: centres the light squares on lightSource (when lighting), sorts the
    // list, drops entries that are inactive or lost their object, and writes each remaining
    // entry's place into `index` and its drawable's sortingOrder (first drawn first). With
    // lighting, every entry without lockCol takes the colour of the square its local position
    // falls in, keeping its alpha. Allocates nothing.
    static void Sort();

    // Takes an entry off the sort list (nothing when it is not on it).
    static void RemoveFromList(DepthSorter* ds);
    // A new board starts with an empty sort list.
    static void ResetList();
    // Puts every class-level value back to its start-up value.
    static void ResetClassState();

  private:
    struct View;
    struct ParentCache;
    bool Seen(const View& view, ParentCache& parents) const;
    // The order of two entries from their refreshed keys.
    static bool DrawnBefore(const DepthSorter* a, const DepthSorter* b);
    // Sorts the list by the refreshed keys.
    static void SortList();

    // The object was lost when the key was last refreshed.
    bool lost_ = false;

    // Places in all_ and in list; the list place is a hint (the sprite factory appends to the
    // list directly) and is checked before use.
    size_t allSlot_ = SIZE_MAX;
    size_t listSlot_ = SIZE_MAX;
    static inline std::vector<DepthSorter*> all_;
};

}  // namespace tc
