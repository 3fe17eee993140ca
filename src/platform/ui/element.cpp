/*
 * Builds elements on nodes, registers them while they live and turns anchors into rectangles. Make
 * hands a new element to its node, which owns it, and Create also attaches that node to a parent.
 * The anchor fields and the setters only describe the wanted rectangle; Layout computes it from
 * the parent's size, and Place stores it, moves the node, tells the components and goes on to the
 * child elements. A parent must therefore be laid out before its children, and rect_ holds the
 * last layout's result until the next one runs.
 */
#include "platform/ui/element.h"

#include <algorithm>
#include <stdexcept>
#include <unordered_set>

#include "platform/ui/canvas.h"

namespace platform::ui {
namespace {

// Created on first use, so an element made during static initialisation already finds the set.
std::unordered_set<const Element*>& Live() {
    static std::unordered_set<const Element*> live;
    return live;
}

}  // namespace

// The match is exact, case included; on an unknown name out keeps its old value.
bool AnchorFromName(std::string_view name, Anchor& out) {
    struct Named {
        std::string_view name;
        Anchor a;
    };
    static constexpr Named kNames[] = {
        {"center", Anchor::Center},         {"top", Anchor::Top},
        {"bottom", Anchor::Bottom},         {"left", Anchor::Left},
        {"right", Anchor::Right},           {"top-left", Anchor::TopLeft},
        {"top-right", Anchor::TopRight},    {"bottom-left", Anchor::BottomLeft},
        {"bottom-right", Anchor::BottomRight}, {"stretch", Anchor::Stretch},
    };
    for (const Named& n : kNames) {
        if (n.name == name) {
            out = n.a;
            return true;
        }
    }
    return false;
}

Node& Component::node() const { return element_->node(); }

Element::Element(Node* node) : node_(node) { Live().insert(this); }

Element::~Element() {
    // Components go first, while the element they point at still exists.
    components_.clear();
    Live().erase(this);
    // Runs after the erase, so Alive already answers false for this address while the UI system
    // drops its references.
    UiSystem::Forget(this);
}

bool Element::Alive(const Element* e) { return e && Live().count(e) > 0; }

Element& Element::Create(std::string name, Node* parent) {
    if (!parent) throw std::invalid_argument("Element::Create needs a parent; use Element::Make");
    Element* e = nullptr;
    parent->Adopt(Make(std::move(name), &e));
    return *e;
}

std::unique_ptr<Node> Element::Make(std::string name, Element** out) {
    std::unique_ptr<Node> n = Node::Make(std::move(name));
    auto* e = new Element(n.get());
    // The node owns the element from here on, so the raw pointer given through out lasts only as
    // long as the node keeps it.
    n->data.reset(e);
    if (out) *out = e;
    return n;
}

Element* Element::Of(const Node* node) { return node ? dynamic_cast<Element*>(node->data.get()) : nullptr; }

Element* Element::Find(const Node& from, std::string_view path) { return Of(from.Find(path)); }

Element* Element::ParentElement() const {
    if (Get<Canvas>()) return nullptr;
    return Of(node_->parent());
}

// A plain node without an element ends the walk, since Of gives null for it; a canvas higher up is
// then not found.
Canvas* Element::canvas() const {
    for (const Element* e = this; e; e = Of(e->node_->parent())) {
        if (Canvas* c = e->Get<Canvas>()) return c;
    }
    return nullptr;
}

// The anchor point and the pivot get the same fractions, so the element's own corner or edge meets
// the parent's. TopRight with inset 5 gives anchors and pivot (1, 1) and position (-5, -5).
void Element::SetAnchor(Anchor a, float inset) {
    float ax = 0.5f, ay = 0.5f;
    switch (a) {
        case Anchor::Center: break;
        case Anchor::Top: ay = 1; break;
        case Anchor::Bottom: ay = 0; break;
        case Anchor::Left: ax = 0; break;
        case Anchor::Right: ax = 1; break;
        case Anchor::TopLeft: ax = 0, ay = 1; break;
        case Anchor::TopRight: ax = 1, ay = 1; break;
        case Anchor::BottomLeft: ax = 0, ay = 0; break;
        case Anchor::BottomRight: ax = 1, ay = 0; break;
        case Anchor::Stretch:
            anchorMin = {0, 0};
            anchorMax = {1, 1};
            pivot = {0.5f, 0.5f};
            position = {};
            // Both sides lose the inset: inset 5 gives size -10, so in a parent 100 wide the
            // element is 90 wide.
            size = {-2 * inset, -2 * inset};
            MarkLayoutDirty();
            return;
    }
    anchorMin = anchorMax = pivot = {ax, ay};
    // The inset points inward from every edge the anchor sits on.
    const float dx = ax == 0 ? inset : ax == 1 ? -inset : 0;
    const float dy = ay == 0 ? inset : ay == 1 ? -inset : 0;
    position = {dx, dy};
    MarkLayoutDirty();
}

void Element::SetSize(Vec2 s) {
    // Between distinct anchors the size is relative to the span.
    const Vec2 span = rect_.size - size;
    // The span is recovered from the last layout, so rect_ must still match size. Stretched with
    // inset 5 in a parent 100 wide, rect_ is 90 and size -10, hence span 100; asking for 60 stores
    // -40.
    size = s - span;
    MarkLayoutDirty();
}

Rect Element::CanvasRect() const {
    Rect r = rect_;
    const Vec3 w = node_->WorldPosition();
    // The canvas root sits at the screen centre wherever its node is.
    Vec3 origin{};
    if (Canvas* c = canvas()) origin = c->node().WorldPosition();
    r.center = {w.x - origin.x, w.y - origin.y};
    return r;
}

void Element::MarkLayoutDirty() { dirty_ = true; }

// With a 200 x 100 parent, size 40 x 20 and TopRight inset 5, both anchor points are (100, 50),
// the pivot lands on (95, 45) and the centre on (75, 35).
void Element::Layout(Vec2 parentSize) {
    const Vec2 refMin{-parentSize.x * 0.5f + anchorMin.x * parentSize.x, -parentSize.y * 0.5f + anchorMin.y * parentSize.y};
    const Vec2 refMax{-parentSize.x * 0.5f + anchorMax.x * parentSize.x, -parentSize.y * 0.5f + anchorMax.y * parentSize.y};
    const Vec2 span = refMax - refMin;
    Rect r;
    // Insets larger than the parent would make the size negative; it stops at 0 instead.
    r.size = {std::max(0.f, span.x + size.x), std::max(0.f, span.y + size.y)};
    const Vec2 pivotAt{refMin.x + span.x * pivot.x + position.x, refMin.y + span.y * pivot.y + position.y};
    r.center = {pivotAt.x + (0.5f - pivot.x) * r.size.x, pivotAt.y + (0.5f - pivot.y) * r.size.y};
    Place(r);
}

void Element::Place(Rect r) {
    rect_ = r;
    // Cleared before the components are told, so one that marks the element dirty in OnRectChanged
    // keeps that request for a later layout.
    dirty_ = false;
    node_->localPosition.x = r.center.x;
    node_->localPosition.y = r.center.y;
    for (const auto& c : components_) c->OnRectChanged();
    for (const auto& child : node_->children()) {
        // A nested canvas is skipped because its rectangle comes from the screen, not from this
        // parent.
        if (Element* e = Of(child.get()); e && !e->Get<Canvas>()) e->Layout(r.size);
    }
}

Component& Element::AddComponent(std::unique_ptr<Component> c) {
    // Set before the component is stored, as element() and node() dereference this pointer.
    c->element_ = this;
    components_.push_back(std::move(c));
    return *components_.back();
}

bool Element::WantsPointer() const {
    return std::any_of(components_.begin(), components_.end(), [](const auto& c) { return c->WantsPointer(); });
}

}  // namespace platform::ui
