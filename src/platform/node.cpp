/*
 * Implements a tree of nodes with local transforms, the camera's conversion between world and
 * screen, and the stage that turns two trees into a sorted draw list. A parent owns its children,
 * and each child keeps a plain pointer back and its own position in the parent's list, which
 * adopting, detaching and sweeping must keep correct. World values are worked out on request by
 * walking the parents. Destroying a node just marks its subtree; the memory goes when the stage
 * flushes, so pointers stay usable until then.
 */
#include "platform/node.h"

#include <algorithm>
#include <stdexcept>

namespace platform {

namespace {

uint64_t g_nextSerial = 1;

// A mirrored rotation is a reflection and undoes itself; a plain turn undoes with the opposite angle.
Rotation Inverse(Rotation r) {
    // A turn of 90 degrees is undone by 270, which is -90 brought into the range from 0 up to 360.
    return r.mirrored ? r : Rotation::Z(Rotation::Normalize(-r.degrees));
}

// A zero scale has no inverse; giving 0 keeps infinities and NaN from division by zero out of the
// local transforms.
float SafeDivide(float a, float b) { return b != 0 ? a / b : 0.f; }

Vec3 Divide(Vec3 a, Vec3 b) { return {SafeDivide(a.x, b.x), SafeDivide(a.y, b.y), SafeDivide(a.z, b.z)}; }

Vec3 Multiply(Vec3 a, Vec3 b) { return {a.x * b.x, a.y * b.y, a.z * b.z}; }

// Counts n itself as well as everything below it.
size_t CountSubtree(const Node& n) {
    size_t total = 1;
    for (const auto& c : n.children()) total += CountSubtree(*c);
    return total;
}

}  // namespace

int SortingLayerIndex(std::string_view name) {
    int i = 0;
    for (const char* layer : kSortingLayers) {
        if (name == layer) return i;
        ++i;
    }
    return 1;  // "tile"
}

Node::Node(std::string name) : name_(std::move(name)), serial_(g_nextSerial++) {}

Node::~Node() = default;

void Node::ResetSerials() { g_nextSerial = 1; }

std::unique_ptr<Node> Node::Make(std::string name) { return std::make_unique<Node>(std::move(name)); }

Node* Node::Create(std::string name, Node* parent) {
    if (!parent) throw std::invalid_argument("Node::Create needs a parent; use Node::Make for a root");
    return parent->Adopt(Make(std::move(name)));
}

// The child is taken by rvalue reference and moved from only at push_back, so when the cycle check
// throws the caller still owns it. The local transform is left alone, which means the child's
// place in the world follows its new parent.
Node* Node::Adopt(std::unique_ptr<Node>&& child) {
    if (!child) return nullptr;
    for (const Node* n = this; n; n = n->parent_) {
        if (n == child.get()) throw std::invalid_argument("Node::Adopt would make a cycle");
    }
    child->parent_ = this;
    // Taken before the push, when the size equals the slot the child is about to fill.
    child->index_ = children_.size();
    children_.push_back(std::move(child));
    return children_.back().get();
}

// Hands ownership to the caller, so dropping the result frees the node and its subtree. A root has
// no owner here and gives null.
std::unique_ptr<Node> Node::Detach() {
    if (!parent_) return nullptr;
    auto& siblings = parent_->children_;
    const size_t i = index_;
    std::unique_ptr<Node> self = std::move(siblings[i]);
    if (parent_->unorderedChildren_) {
        // Fills the gap with the last child instead of shifting: taking b from a, b, c, d leaves
        // a, d, c. When the node is itself the last, its slot is already empty, and following that
        // pointer would crash, so it is just popped.
        if (i + 1 < siblings.size()) {
            siblings[i] = std::move(siblings.back());
            siblings[i]->index_ = i;
        }
        siblings.pop_back();
    } else {
        siblings.erase(siblings.begin() + static_cast<std::ptrdiff_t>(i));
        // Every sibling after the gap moved down one slot, and Detach finds a node by its stored
        // index.
        for (size_t k = i; k < siblings.size(); ++k) siblings[k]->index_ = k;
    }
    parent_ = nullptr;
    index_ = 0;
    return self;
}

// The checks come before any change, so a throw leaves the tree as it was. Without keepWorld the
// local values stay and the node jumps along with its new parent.
void Node::SetParent(Node* newParent, bool keepWorld) {
    if (!newParent) throw std::invalid_argument("Node::SetParent needs a parent; use Detach");
    if (newParent == parent_) return;
    if (!parent_) throw std::invalid_argument("Node::SetParent on a root; use Adopt");
    for (const Node* n = newParent; n; n = n->parent_) {
        if (n == this) throw std::invalid_argument("Node::SetParent into its own subtree");
    }
    // Read before Detach clears parent_, since the world values depend on the old parents.
    const Vec3 worldPos = WorldPosition();
    const Rotation worldRot = WorldRotation();
    const Vec3 worldScale = WorldScale();
    newParent->Adopt(Detach());
    if (keepWorld) {
        // Under an unrotated parent at x 5 with scale 2, a world x of 9 becomes a local x of 2.
        localPosition = newParent->WorldToLocal(worldPos);
        localRotation = Inverse(newParent->WorldRotation()) * worldRot;
        localScale = Divide(worldScale, newParent->WorldScale());
    }
}

Node* Node::Find(std::string_view path) const {
    const Node* at = this;
    while (true) {
        const size_t slash = path.find('/');
        const std::string_view part = path.substr(0, slash);
        // An empty part fails the search, so "", "a//b" and "a/" all give null.
        if (part.empty()) return nullptr;
        const Node* next = nullptr;
        for (const auto& c : at->children_) {
            // Skipping destroyed children lets a new node of the same name be found before the old
            // one is swept.
            if (!c->destroyed_ && c->name_ == part) {
                next = c.get();
                break;
            }
        }
        if (!next) return nullptr;
        if (slash == std::string_view::npos) return const_cast<Node*>(next);
        at = next;
        path.remove_prefix(slash + 1);
    }
}

bool Node::ActiveInHierarchy() const {
    for (const Node* n = this; n; n = n->parent_) {
        if (!n->active_ || n->destroyed_) return false;
    }
    return true;
}

Vec3 Node::LocalToWorld(Vec3 p) const {
    // Scale, then rotation, then offset; WorldToLocal undoes them in reverse, starting from the
    // root.
    const Vec3 inParent = localRotation.Apply(Multiply(p, localScale)) + localPosition;
    return parent_ ? parent_->LocalToWorld(inParent) : inParent;
}

Vec3 Node::WorldToLocal(Vec3 p) const {
    const Vec3 inParent = parent_ ? parent_->WorldToLocal(p) : p;
    return Divide(Inverse(localRotation).Apply(inParent - localPosition), localScale);
}

// localPosition is already in the parent's space, so the conversion starts at the parent; starting
// at this node would apply its own transform too.
Vec3 Node::WorldPosition() const { return parent_ ? parent_->LocalToWorld(localPosition) : localPosition; }

void Node::SetWorldPosition(Vec3 p) { localPosition = parent_ ? parent_->WorldToLocal(p) : p; }

Rotation Node::WorldRotation() const { return parent_ ? parent_->WorldRotation() * localRotation : localRotation; }

Vec3 Node::WorldScale() const { return parent_ ? Multiply(parent_->WorldScale(), localScale) : localScale; }

void Node::Destroy() {
    active_ = false;
    // Children go with their parent; marking them now keeps destroyed() true for anyone holding one.
    std::vector<Node*> pending{this};
    // An explicit stack reaches the whole subtree without recursion. Nothing is freed here.
    while (!pending.empty()) {
        Node* n = pending.back();
        pending.pop_back();
        n->destroyed_ = true;
        for (auto& c : n->children_) pending.push_back(c.get());
    }
}

SpriteRenderer& Node::AddRenderer() {
    if (!renderer_) {
        renderer_ = std::make_unique<SpriteRenderer>();
        // The renderer points back to its node. A second call returns the existing renderer with
        // its settings intact.
        renderer_->node = this;
    }
    return *renderer_;
}

// Frees marked nodes below this one and returns how many went; this node's own mark is not looked
// at. The partition is stable, so the surviving children keep their order.
size_t Node::SweepDestroyed() {
    size_t freed = 0;
    auto keep = std::stable_partition(children_.begin(), children_.end(),
                                      [](const auto& c) { return !c->destroyed_; });
    // Counted before the erase, which frees these subtrees.
    for (auto it = keep; it != children_.end(); ++it) freed += CountSubtree(**it);
    children_.erase(keep, children_.end());
    for (size_t k = 0; k < children_.size(); ++k) children_[k]->index_ = k;
    for (auto& c : children_) freed += c->SweepDestroyed();
    return freed;
}

// --- Camera ---

Vec2 Camera::WorldToScreen(Vec3 p) const {
    const float ppu = PixelsPerUnit();
    // World y grows upward and screen y downward, hence the swapped sign. At 100 pixels per unit,
    // an 800 by 600 view centred on the origin puts (1, 1) at (500, 200).
    return {(p.x - position.x) * ppu + pixelWidth * 0.5f, pixelHeight * 0.5f - (p.y - position.y) * ppu};
}

Vec3 Camera::ScreenToWorld(Vec2 p) const {
    const float ppu = PixelsPerUnit();
    // Without a positive scale there is nothing to divide by, so each screen point maps to the
    // camera's centre.
    if (ppu <= 0) return {position.x, position.y, 0};
    return {position.x + (p.x - pixelWidth * 0.5f) / ppu, position.y + (pixelHeight * 0.5f - p.y) / ppu, 0};
}

// --- Stage ---

Stage::Stage() : scene_(Node::Make("scene")), persistent_(Node::Make("persistent")) {}

// Frees the whole old scene, so pointers into it end here; the persistent tree is untouched.
void Stage::ResetScene() { scene_ = Node::Make("scene"); }

void Stage::FlushDestroyed() {
    // A sweep frees children but not the node it starts from, so a destroyed root is replaced by a
    // fresh one.
    if (scene_->destroyed()) scene_ = Node::Make("scene");
    else scene_->SweepDestroyed();
    if (persistent_->destroyed()) persistent_ = Node::Make("persistent");
    else persistent_->SweepDestroyed();
}

namespace {
void Collect(const Node& n, std::vector<Stage::DrawItem>& out) {
    if (!n.activeSelf() || n.destroyed()) return;  // hides the whole subtree
    const SpriteRenderer* r = n.renderer();
    if (r && r->enabled && r->sprite) {
        // The item holds plain pointers to the node and renderer, so a draw list must not outlive
        // the next flush or scene reset.
        out.push_back({&n, r, n.WorldPosition(), n.WorldRotation(), n.WorldScale(), SortingLayerIndex(r->sortingLayer)});
    }
    for (const auto& c : n.children()) Collect(*c, out);
}
}  // namespace

std::vector<Stage::DrawItem> Stage::CollectDrawList() const {
    std::vector<DrawItem> items;
    Collect(*scene_, items);
    Collect(*persistent_, items);
    // Layer first, then sortingOrder, then serial. std::sort may reorder equal items, so the
    // serial settles ties: the node created earlier comes first.
    std::sort(items.begin(), items.end(), [](const DrawItem& a, const DrawItem& b) {
        if (a.layer != b.layer) return a.layer < b.layer;
        if (a.renderer->sortingOrder != b.renderer->sortingOrder) return a.renderer->sortingOrder < b.renderer->sortingOrder;
        return a.node->serial() < b.node->serial();
    });
    return items;
}

}  // namespace platform
