#include "gfx/depth_sorter.h"

#include <algorithm>

namespace tc {

DepthSorter::DepthSorter(platform::Node* node)
    : r(node ? node->renderer() : nullptr), t(node), itemN(itemCount++) {
    last = this;
}

DepthSorter::~DepthSorter() {
    if (onList) RemoveFromList(this);
    if (last == this) last = nullptr;
}

DepthSorter* DepthSorter::Of(const platform::Node* node) {
    return node ? dynamic_cast<DepthSorter*>(node->data.get()) : nullptr;
}

void DepthSorter::OnBecameVisible() {
    if (!active || onList) return;
    list.push_back(this);
    onList = true;
}

void DepthSorter::OnBecameInvisible() {
    if (!active || !onList) return;
    RemoveFromList(this);
}

void DepthSorter::RemoveFromList(DepthSorter* ds) {
    if (!ds) return;
    // Entries released lately sit near the end.
    auto it = std::find(list.rbegin(), list.rend(), ds);
    if (it != list.rend()) list.erase(std::next(it).base());
    ds->onList = false;
}

void DepthSorter::ResetList() {
    for (DepthSorter* ds : list) ds->onList = false;
    list.clear();
}

void DepthSorter::ResetClassState() {
    ResetList();
    itemCount = 0;
    last = nullptr;
    lighting = false;
    lit = LIT_SIZE;
    penumbra = PENUMBRA_SIZE;
    lightSource = {};
}

}  // namespace tc
