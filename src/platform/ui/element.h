#pragma once
// UI elements: a platform::Node carrying an Element (its NodeData) is a rectangle of the UI. The
// rectangle is laid out inside its parent element's rectangle by anchors, in UI units (y up; see
// ui_fit.h), and the node's local position is kept at the rectangle's centre relative to the
// parent's centre, so the usual Node operations (Find, SetActive, Destroy, localPosition,
// localScale) work on UI elements. Components (images, buttons, animators, the game's widgets)
// hang on the element and live and die with its node.
//
// Anchors work as a stretchable rectangle: anchorMin and anchorMax are fractions (0..1) of the
// parent's rectangle; the element's pivot (fractions of its own rectangle) sits at `position` from
// the anchor point, and its size is the anchored span plus `size`. With anchorMin == anchorMax
// (the usual case) `size` is simply the size. SetAnchor sets the common cases at once:
//   Anchor::TopRight, inset 5  -> the top-right corner of the element 5 units in from the parent's
//   Anchor::Top, inset 6       -> centred on the top edge, 6 units down
//   Anchor::Stretch, inset 0   -> covers the parent
// Layout runs in Canvas::Layout (on a window resize, and when an element is marked dirty), top
// down. Code that moves a node by hand (a carousel ease, a press dip) moves its localPosition; the
// next layout of that element puts it back at its rectangle.
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "platform/math.h"
#include "platform/node.h"

namespace platform::ui {

class Element;
class Canvas;

// A rectangle in UI units: centre and size.
struct Rect {
    Vec2 center;
    Vec2 size;
    float Left() const { return center.x - size.x * 0.5f; }
    float Right() const { return center.x + size.x * 0.5f; }
    float Bottom() const { return center.y - size.y * 0.5f; }
    float Top() const { return center.y + size.y * 0.5f; }
    // Edges are inside: a point on the left or bottom edge is in, on the right or top edge out.
    bool Contains(Vec2 p) const { return p.x >= Left() && p.x < Right() && p.y >= Bottom() && p.y < Top(); }
};

enum class Anchor { Center, Top, Bottom, Left, Right, TopLeft, TopRight, BottomLeft, BottomRight, Stretch };
// "center", "top", "bottom", "left", "right", "top-left", "top-right", "bottom-left",
// "bottom-right", "stretch"; false when the name is none of these.
bool AnchorFromName(std::string_view name, Anchor& out);

// What a pointer event says: which pointer (-1 the mouse, else a touch id) and where, in UI units.
struct PointerEvent {
    int pointer = -1;
    Vec2 position;
};

// Something attached to an element. The UI system calls Start once before the first Update (or
// before the first pointer event), then Update once per step while the element is active in the
// hierarchy. Pointer handlers run on the components of the element that handles the pointer:
// the topmost element under it whose components want the pointer, found from the hit element up
// through its parents (see canvas.h).
class Component {
  public:
    virtual ~Component() = default;
    Element& element() const { return *element_; }
    Node& node() const;

    virtual void Start() {}
    virtual void Update() {}
    // After a layout changed the element's rectangle.
    virtual void OnRectChanged() {}
    // True for components that take pointer events (buttons, press feedback); an element with
    // none of them lets its events go on to its parent.
    virtual bool WantsPointer() const { return false; }
    virtual void OnPointerEnter(const PointerEvent&) {}
    virtual void OnPointerExit(const PointerEvent&) {}
    virtual void OnPointerDown(const PointerEvent&) {}
    virtual void OnPointerUp(const PointerEvent&) {}
    virtual void OnPointerClick(const PointerEvent&) {}
    // Keyboard or pad focus arrives or leaves (buttons show their highlighted look).
    virtual void OnFocus(bool focused) { (void)focused; }

    bool started() const { return started_; }

  private:
    friend class Element;
    friend struct UiSystemAccess;
    Element* element_ = nullptr;
    bool started_ = false;
};

class Element final : public NodeData {
  public:
    // A new node named name with an element, as the last child of parent (which must not be
    // null); it is laid out the next time its canvas lays out.
    static Element& Create(std::string name, Node* parent);
    // A parentless node with an element (a template built before it is placed); the caller owns
    // the node, and hands it to a tree with Node::Adopt.
    static std::unique_ptr<Node> Make(std::string name, Element** out = nullptr);
    // The element of a node; null when the node is not a UI element.
    static Element* Of(const Node* node);
    // A descendant element by path (Node::Find), or null.
    static Element* Find(const Node& from, std::string_view path);
    // Every live element is registered while it exists. This answers for an address, not for an
    // element: a new element can be made where a freed one was, so a pointer kept across a
    // destruction must be dropped when its element goes (the UI system's focus, capture and
    // focus mark are, through UiSystem::Forget).
    static bool Alive(const Element* e);

    ~Element() override;
    Node& node() const { return *node_; }
    const std::string& name() const { return node_->name(); }
    // The nearest ancestor element (null at a canvas root or an element with no element above).
    Element* ParentElement() const;
    // The canvas this element is under (its own when it is a canvas root), or null.
    Canvas* canvas() const;
    bool ActiveInHierarchy() const { return node_->ActiveInHierarchy(); }
    void SetActive(bool a) { node_->SetActive(a); }

    // --- the rectangle ---
    Vec2 anchorMin{0.5f, 0.5f};
    Vec2 anchorMax{0.5f, 0.5f};
    Vec2 pivot{0.5f, 0.5f};
    Vec2 position;  // the pivot's offset from the anchor point
    Vec2 size;      // the size (or, between distinct anchors, what is added to their span)
    // Sets anchors, pivot and position for a corner, an edge, the centre (inset ignored) or a
    // stretch (inset on every side). Keeps size for all but Stretch, where size becomes -2 inset.
    void SetAnchor(Anchor a, float inset = 0);
    // The size alone, keeping the centre where the last layout put it.
    void SetSize(Vec2 s);
    // The rectangle the last layout gave, in the parent element's centre coordinates, and in
    // canvas coordinates (the canvas root's centre is (0, 0); node scale and rotation are not
    // applied, but a node moved by hand is: its centre is the node's canvas position).
    Rect LocalRect() const { return rect_; }
    Rect CanvasRect() const;
    // The laid-out size.
    Vec2 Size() const { return rect_.size; }
    // Asks for a layout of this element and its subtree at the next UI step.
    void MarkLayoutDirty();
    bool layoutDirty() const { return dirty_; }
    // Lays this element out inside a parent rectangle (in the parent's centre coordinates, that
    // is centred on (0, 0) with the parent's size), then its child elements inside it.
    void Layout(Vec2 parentSize);
    // Gives the element this rectangle (parent centre coordinates) and lays its children out in it.
    void Place(Rect r);

    // Receives pointer hits (images default to true: a tint blocks what lies under it).
    bool raycastTarget = false;
    // Focus navigation stays inside the topmost active element marked as a scope (a pop-up).
    bool focusScope = false;
    // The button that gets focus first inside this scope or canvas ("" the first in reading order).
    std::string defaultFocus;

    // --- components ---
    template <typename T, typename... Args>
    T& Add(Args&&... args) {
        static_assert(std::is_base_of_v<Component, T>);
        auto c = std::make_unique<T>(std::forward<Args>(args)...);
        T& ref = *c;
        AddComponent(std::move(c));
        return ref;
    }
    Component& AddComponent(std::unique_ptr<Component> c);
    template <typename T>
    T* Get() const {
        for (const auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get())) return t;
        return nullptr;
    }
    // The component on this element or the nearest ancestor element that has one.
    template <typename T>
    T* GetInParent() const {
        for (const Element* e = this; e; e = e->ParentElement())
            if (T* t = e->Get<T>()) return t;
        return nullptr;
    }
    const std::vector<std::unique_ptr<Component>>& components() const { return components_; }
    bool WantsPointer() const;

  private:
    explicit Element(Node* node);
    Node* node_;
    Rect rect_;
    bool dirty_ = true;
    std::vector<std::unique_ptr<Component>> components_;
};

}  // namespace platform::ui
