#include "gfx/depth_sorter.h"

#include <algorithm>
#include <cmath>

namespace tc {

namespace {

void Light(platform::SpriteRenderer* r, float x, float y) {
    const platform::Color& c = DepthSorter::lit.Contains(x, y)        ? DepthSorter::LIGHT_COL
                               : DepthSorter::penumbra.Contains(x, y) ? DepthSorter::PENUMBRA_COL
                                                                      : DepthSorter::DARK_COL;
    r->color = {c.r, c.g, c.b, r->color.a};
}

}  // namespace

// The camera's view grown by the margin, half-open like every rectangle of the board.
struct DepthSorter::View {
    float left, right, bottom, top;

    explicit View(const platform::Camera& cam) {
        const float hw = cam.ViewWidth() * 0.5f + VISIBLE_MARGIN;
        const float hh = cam.orthographicSize + VISIBLE_MARGIN;
        left = cam.position.x - hw;
        right = cam.position.x + hw;
        bottom = cam.position.y - hh;
        top = cam.position.y + hh;
    }
    bool Near(platform::Vec3 p, float reach) const {
        return p.x + reach >= left && p.x - reach < right && p.y + reach >= bottom && p.y - reach < top;
    }
};

// Nearly every depth-sorted sprite hangs straight from the board anchor, so the walk up the tree
// is done once per parent rather than once per sprite. A parent chain that turns or scales is
// walked for each sprite.
struct DepthSorter::ParentCache {
    const platform::Node* parent = nullptr;
    bool valid = false;
    bool active = false;
    bool plain = false;
    platform::Vec3 offset{};

    void Fill(const platform::Node* p) {
        parent = p;
        valid = true;
        active = true;
        plain = true;
        offset = {};
        for (const platform::Node* n = p; n; n = n->parent()) {
            if (!n->activeSelf() || n->destroyed()) {
                active = false;
                return;
            }
            const platform::Vec3 s = n->localScale;
            if (s.x != 1 || s.y != 1 || s.z != 1 || n->localRotation.degrees != 0 ||
                n->localRotation.mirrored) {
                plain = false;
            }
            offset += n->localPosition;
        }
    }
};

DepthSorter::DepthSorter(platform::Node* node)
    : r(node ? node->renderer() : nullptr), t(node), itemN(itemCount++) {
    last = this;
    allSlot_ = all_.size();
    all_.push_back(this);
}

DepthSorter::~DepthSorter() {
    if (onList) RemoveFromList(this);
    if (last == this) last = nullptr;
    if (allSlot_ < all_.size() && all_[allSlot_] == this) {
        // Swap with the last entry: the order of all_ means nothing.
        all_[allSlot_] = all_.back();
        all_[allSlot_]->allSlot_ = allSlot_;
        all_.pop_back();
    }
}

DepthSorter* DepthSorter::Of(const platform::Node* node) {
    return node ? dynamic_cast<DepthSorter*>(node->data.get()) : nullptr;
}

void DepthSorter::OnBecameVisible() {
    if (!active || onList) return;
    listSlot_ = list.size();
    list.push_back(this);
    onList = true;
}

void DepthSorter::OnBecameInvisible() {
    if (!active || !onList) return;
    RemoveFromList(this);
}

void DepthSorter::RefreshKey() {
    lost_ = LostTransform();
    if (t) y = t->localPosition.y - zPos;
}

// a is drawn before b: the higher key first, and at the same key the newer entry first, so the
// older one ends up on top. An entry without its object goes after every other.
bool DepthSorter::DrawnBefore(const DepthSorter* a, const DepthSorter* b) {
    if (a->lost_ != b->lost_) return b->lost_;
    if (!a->lost_ && a->y != b->y) return a->y > b->y;
    return a->itemN > b->itemN;
}

void DepthSorter::SortList() {
    // Last frame's order is nearly this frame's: an insertion sort costs one pass plus the few
    // moves of what changed. When too much changed at once (a jump of the camera) the general
    // sort takes over.
    const size_t n = list.size();
    const size_t moveLimit = 8 * n + 64;
    size_t moves = 0;
    for (size_t i = 1; i < n; ++i) {
        DepthSorter* x = list[i];
        size_t j = i;
        while (j > 0 && DrawnBefore(x, list[j - 1])) {
            list[j] = list[j - 1];
            --j;
            ++moves;
        }
        list[j] = x;
        if (moves > moveLimit) {
            std::sort(list.begin(), list.end(), DrawnBefore);
            return;
        }
    }
}

int DepthSorter::CompareTo(DepthSorter& other) {
    if (this == &other) return 0;
    RefreshKey();
    other.RefreshKey();
    return DrawnBefore(this, &other) ? -1 : 1;
}

bool DepthSorter::Seen(const View& view, ParentCache& parents) const {
    if (!active || LostTransform() || !t->activeSelf()) return false;
    const platform::Node* parent = t->parent();
    if (!parents.valid || parents.parent != parent) parents.Fill(parent);
    if (!parents.active) return false;

    platform::Vec3 p = t->localPosition;
    float scale = std::max(std::fabs(t->localScale.x), std::fabs(t->localScale.y));
    if (parents.plain) {
        p += parents.offset;
    } else {
        for (const platform::Node* n = parent; n; n = n->parent()) {
            const platform::Vec3 s = n->localScale;
            p = n->localRotation.Apply({p.x * s.x, p.y * s.y, p.z * s.z}) + n->localPosition;
            scale *= std::max(std::fabs(s.x), std::fabs(s.y));
        }
    }
    // Far off the view no sprite can reach in: the drawable is not even looked at.
    if (!view.Near(p, MAX_REACH * std::max(scale, 1.f))) return false;
    if (!r || !r->enabled) return false;
    const float side = r->sprite ? static_cast<float>(std::max(r->sprite->w, r->sprite->h)) : 0.f;
    return view.Near(p, std::min(side, MAX_REACH) * scale);
}

bool DepthSorter::SeenBy(const platform::Camera& cam) const {
    ParentCache parents;
    return Seen(View(cam), parents);
}

void DepthSorter::UpdateVisibility(const platform::Camera& cam) {
    const View view(cam);
    ParentCache parents;
    // The hooks change the list, never all_.
    for (DepthSorter* ds : all_) {
        if (!ds->active) continue;
        const bool seen = ds->Seen(view, parents);
        if (seen && !ds->onList) {
            ds->OnBecameVisible();
        } else if (!seen && ds->onList) {
            ds->OnBecameInvisible();
        }
    }
}

void DepthSorter::Sort() {
    if (lighting) {
        lit.x = lightSource.x - LIT_HALF;
        lit.y = lightSource.y - LIT_HALF;
        penumbra.x = lightSource.x - PENUMBRA_HALF;
        penumbra.y = lightSource.y - PENUMBRA_HALF;
    }
    // Keys once per entry rather than once per comparison: the same order, fewer reads.
    for (DepthSorter* ds : list) ds->RefreshKey();
    SortList();

    // From the back, as every list of the board is walked. A dropped entry leaves its number
    // unused, so the others keep the place they were sorted to.
    bool dropped = false;
    for (size_t i = list.size(); i-- > 0;) {
        DepthSorter* ds = list[i];
        if (!ds->active || ds->LostTransform()) {
            ds->active = false;
            ds->onList = false;
            list[i] = nullptr;
            dropped = true;
            continue;
        }
        const int32_t place = static_cast<int32_t>(i);
        ds->index = place;
        ds->listSlot_ = i;
        if (!ds->r) continue;
        ds->r->sortingOrder = place;
        if (lighting && !ds->lockCol) Light(ds->r, ds->t->localPosition.x, ds->t->localPosition.y);
    }
    if (dropped) {
        list.erase(std::remove(list.begin(), list.end(), nullptr), list.end());
        for (size_t i = 0; i < list.size(); ++i) list[i]->listSlot_ = i;
    }
}

void DepthSorter::RemoveFromList(DepthSorter* ds) {
    if (!ds) return;
    size_t slot = ds->listSlot_;
    if (slot >= list.size() || list[slot] != ds) {
        // Entries released lately sit near the end.
        auto it = std::find(list.rbegin(), list.rend(), ds);
        slot = it != list.rend() ? static_cast<size_t>(std::distance(list.begin(), std::next(it).base()))
                                 : SIZE_MAX;
    }
    if (slot != SIZE_MAX) {
        // The list is sorted afresh every frame, so the last entry may simply take the place.
        list[slot] = list.back();
        list[slot]->listSlot_ = slot;
        list.pop_back();
    }
    ds->onList = false;
    ds->listSlot_ = SIZE_MAX;
}

void DepthSorter::ResetList() {
    for (DepthSorter* ds : list) {
        ds->onList = false;
        ds->listSlot_ = SIZE_MAX;
    }
    list.clear();
}

void DepthSorter::ResetClassState() {
    ResetList();
    // Entries that outlive a reset are forgotten; their destructor checks its place first.
    for (DepthSorter* ds : all_) ds->allSlot_ = SIZE_MAX;
    all_.clear();
    itemCount = 0;
    last = nullptr;
    lighting = false;
    lit = LIT_SIZE;
    penumbra = PENUMBRA_SIZE;
    lightSource = {};
}

}  // namespace tc
