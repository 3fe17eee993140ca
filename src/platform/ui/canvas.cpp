/*
 * Runs the UI of all live canvases: layout, pointer events, keyboard and pad focus, component
 * start and update, and the four corner marks around the focused button. Canvases enter a shared
 * list when constructed and leave it when destroyed; the rest of the shared state sits in one
 * State object. UiSystem::Step lays out, starts new components, handles pointers and then
 * navigation, updates the components and places the marks. LateStep repeats the layout, the
 * starting and the marks without input or updates. Both hit testing and focus work from the same
 * list of active elements in draw order, read from its end to find the topmost.
 */
#include "platform/ui/canvas.h"

#include <algorithm>
#include <cmath>
#include <map>

namespace platform::ui {

struct UiSystemAccess {
    static void MarkStarted(Component& c) { c.started_ = true; }
};

namespace {

// Holds plain pointers and owns nothing: the Canvas constructor adds an entry and the destructor
// removes it. Inactive canvases are listed too.
std::vector<Canvas*>& Canvases() {
    static std::vector<Canvas*> all;
    return all;
}

// What one pointer is doing: over is the handler it last entered, captured the handler that got
// the press and is owed the release.
struct PointerState {
    Element* over = nullptr;
    Element* captured = nullptr;
};

struct State {
    UiFit fit;
    std::map<int, PointerState> pointers;
    // Stays false until the mouse moves or its left button is used, so a mouse nobody touches
    // sends no enter events.
    bool mouseSeen = false;
    Vec2 lastMouse;
    // Kept beside focused so that FocusValid can ask whether the element is alive before anything
    // reads through the button pointer.
    Element* focusedElement = nullptr;
    Button* focused = nullptr;
    const Sprite* markSprite = nullptr;
    Element* mark[4] = {};
    int prevH = 0, prevV = 0;
};

State& S() {
    static State s;
    return s;
}

int Sign(float v) { return v > 0 ? 1 : v < 0 ? -1 : 0; }

// Every element of a canvas's tree that is active, in tree order (nested canvases are their own).
void Collect(Element& e, std::vector<Element*>& out) {
    if (!e.ActiveInHierarchy()) return;
    out.push_back(&e);
    for (const auto& child : e.node().children()) {
        Element* c = Element::Of(child.get());
        if (c && !c->Get<Canvas>()) Collect(*c, out);
    }
}

std::vector<Canvas*> ActiveCanvases() {
    std::vector<Canvas*> list;
    for (Canvas* c : Canvases()) {
        if (c->element().ActiveInHierarchy()) list.push_back(c);
    }
    // Draw order: sorting order, then creation.
    std::sort(list.begin(), list.end(), [](const Canvas* a, const Canvas* b) {
        if (a->sortingOrder != b->sortingOrder) return a->sortingOrder < b->sortingOrder;
        return a->node().serial() < b->node().serial();
    });
    return list;
}

// Every active element over every canvas, in draw order (bottom first).
std::vector<Element*> AllInDrawOrder() {
    std::vector<Element*> out;
    for (Canvas* c : ActiveCanvases()) {
        std::vector<Element*> mine;
        Collect(c->element(), mine);
        // Within a canvas the creation serial decides, not the depth in the tree: an element made
        // later lies above one made earlier, even above that one's children.
        std::stable_sort(mine.begin(), mine.end(),
                         [](const Element* a, const Element* b) { return a->node().serial() < b->node().serial(); });
        out.insert(out.end(), mine.begin(), mine.end());
    }
    return out;
}

// The rectangle grows or shrinks about its centre. The absolute value keeps the size positive for
// mirrored elements, whose scale is negative.
Rect HitRect(const Element& e) {
    Rect r = e.CanvasRect();
    const Vec3 s = e.node().WorldScale();
    r.size = {r.size.x * std::fabs(s.x), r.size.y * std::fabs(s.y)};
    return r;
}

void StartAll(const std::vector<Element*>& elements) {
    for (Element* e : elements) {
        // Indexed, with the size read again each round, because Start may add components and that
        // would invalidate an iterator. The mark is set before the call so that a nested pass does
        // not start the component a second time.
        for (size_t i = 0; i < e->components().size(); ++i) {
            Component* c = e->components()[i].get();
            if (c->started()) continue;
            UiSystemAccess::MarkStarted(*c);
            c->Start();
        }
    }
}

template <typename F>
void Send(Element* e, F f) {
    if (!Element::Alive(e)) return;
    for (size_t i = 0; i < e->components().size(); ++i) {
        Component* c = e->components()[i].get();
        if (c->WantsPointer()) f(*c);
    }
}

// Brings one pointer up to date. The order is fixed: exit from the old handler, enter to the new
// one, then down, then up and click. With present false there is no handler, so the pointer just
// leaves what it was over.
void UpdatePointer(int id, Vec2 pos, bool present, bool downEdge, bool upEdge) {
    PointerState& st = S().pointers[id];
    const PointerEvent ev{id, pos};
    Element* h = present ? UiSystem::HandlerAt(pos) : nullptr;
    if (!Element::Alive(st.over)) st.over = nullptr;
    if (h != st.over) {
        Send(st.over, [&](Component& c) { c.OnPointerExit(ev); });
        st.over = h;
        Send(h, [&](Component& c) { c.OnPointerEnter(ev); });
    }
    if (downEdge && h) {
        st.captured = h;
        Send(h, [&](Component& c) { c.OnPointerDown(ev); });
    }
    if (upEdge) {
        Element* cap = Element::Alive(st.captured) ? st.captured : nullptr;
        st.captured = nullptr;
        Send(cap, [&](Component& c) { c.OnPointerUp(ev); });
        // A click needs press and release on the same handler. Pressed on A and released over B, A
        // gets the up event and nobody gets a click. Send checks again that the element is alive,
        // since the up event may have ended it.
        if (cap && cap == h) Send(cap, [&](Component& c) { c.OnPointerClick(ev); });
    }
}

void Pointers(const Input& input) {
    State& s = S();
    const Vec2 m = input.mousePosition();
    const bool down = input.GetMouseButtonDown(0), up = input.GetMouseButtonUp(0);
    if (!(m == s.lastMouse) || down || up || input.GetMouseButton(0)) s.mouseSeen = true;
    s.lastMouse = m;
    // The mouse uses id -1 in the pointer map; touches use their own ids.
    if (s.mouseSeen) UpdatePointer(-1, s.fit.PixelToUi(m), true, down, up);
    for (const Touch& t : input.touches()) {
        const Vec2 p = s.fit.PixelToUi(t.position);
        const bool began = t.phase == Touch::Phase::Began, ended = t.phase == Touch::Phase::Ended;
        UpdatePointer(t.id, p, true, began, ended);
        if (ended) {
            // A lifted finger is no longer over anything: this second call sends the exit after
            // the up and click, and then the entry can go.
            UpdatePointer(t.id, p, false, false, false);
            s.pointers.erase(t.id);
        }
    }
}

// The topmost active focus scope, or null.
Element* ActiveScope(const std::vector<Element*>& all) {
    for (auto it = all.rbegin(); it != all.rend(); ++it) {
        if ((*it)->focusScope) return *it;
    }
    return nullptr;
}

bool Under(const Element* e, const Element* root) {
    for (const Node* n = &e->node(); n; n = n->parent()) {
        if (n == &root->node()) return true;
    }
    return false;
}

// Y grows upward, so the higher centre comes first; centres at most half a unit apart in height
// are ordered left to right.
bool ReadingOrder(Button* a, Button* b) {
    const Rect ra = a->element().CanvasRect(), rb = b->element().CanvasRect();
    if (std::fabs(ra.center.y - rb.center.y) > 0.5f) return ra.center.y > rb.center.y;
    return ra.center.x < rb.center.x;
}

// Some of the button is on its canvas (a carousel's other pages are not).
bool OnScreen(const Element& e) {
    const Canvas* c = e.canvas();
    if (!c) return false;
    const Rect r = HitRect(e);
    const Vec2 half = c->element().Size() * 0.5f;
    // Canvas coordinates have their origin in the middle, so the edges lie at plus and minus half
    // the size. Any overlap is enough; merely touching an edge is not.
    return r.Right() > -half.x && r.Left() < half.x && r.Top() > -half.y && r.Bottom() < half.y;
}

// The buttons focus may go to, in reading order. With a scope only the buttons under it count,
// whatever their canvas's navigation flag says; without one, only canvases with navigation on take
// part. Buttons that are not interactable or lie off their canvas are left out.
std::vector<Button*> FocusableIn(const std::vector<Element*>& all, const Element* scope, std::string* defaultName) {
    std::vector<Button*> out;
    for (Element* e : all) {
        Button* b = e->Get<Button>();
        if (!b || !b->interactable || !OnScreen(*e)) continue;
        if (scope) {
            if (!Under(e, scope)) continue;
        } else {
            Canvas* c = e->canvas();
            if (!c || !c->navigation) continue;
        }
        out.push_back(b);
    }
    std::stable_sort(out.begin(), out.end(), ReadingOrder);
    if (defaultName) {
        if (scope) {
            *defaultName = scope->defaultFocus;
        } else {
            for (Canvas* c : ActiveCanvases()) {
                // No break here: the list runs bottom to top, so the topmost canvas that names a
                // default wins.
                if (c->navigation && !c->element().defaultFocus.empty()) *defaultName = c->element().defaultFocus;
            }
        }
    }
    return out;
}

// Falls back to the first button in reading order when the name is empty or matches nothing in the
// list; null only for an empty list.
Button* DefaultOf(const std::vector<Button*>& list, const std::string& name) {
    if (list.empty()) return nullptr;
    if (!name.empty()) {
        for (Button* b : list)
            if (b->element().name() == name) return b;
    }
    return list.front();
}

Button* Nearest(const std::vector<Button*>& list, Button* from, Vec2 dir) {
    const Vec2 c0 = from->element().CanvasRect().center;
    Button* best = nullptr;
    float bestScore = 0;
    for (Button* b : list) {
        if (b == from) continue;
        const Vec2 d = b->element().CanvasRect().center - c0;
        const float along = d.x * dir.x + d.y * dir.y;
        if (along <= 0.5f) continue;
        const float across = std::fabs(d.x * dir.y - d.y * dir.x);
        // Sideways distance costs double, which favours buttons straight ahead. Going right, one
        // at offset (10, 6) scores 10 + 2 * 6 = 22 and loses to one at (20, 0), which scores 20.
        const float score = along + 2 * across;
        if (!best || score < bestScore) {
            best = b;
            bestScore = score;
        }
    }
    return best;
}

// The order of the tests matters: the button pointer is only compared, never read through, until
// its element is known to be alive and still to carry that button.
bool FocusValid() {
    State& s = S();
    return s.focused && Element::Alive(s.focusedElement) && s.focusedElement->Get<Button>() == s.focused;
}

void PlaceMark() {
    State& s = S();
    const bool show = s.markSprite && FocusValid() && s.focused->element().ActiveInHierarchy();
    Canvas* canvas = show ? s.focused->element().canvas() : nullptr;
    for (int i = 0; i < 4; ++i) {
        Element*& m = s.mark[i];
        // Marks are children of the focused button's canvas, so when focus moves to another canvas
        // they are destroyed and made anew there. With nothing to show they are only switched off
        // and kept for reuse.
        if (m && (!Element::Alive(m) || (canvas && m->canvas() != canvas))) {
            if (Element::Alive(m)) m->node().Destroy();
            m = nullptr;
        }
        if (!show || !canvas) {
            if (m) m->SetActive(false);
            continue;
        }
        if (!m) {
            m = &Element::Create("focusMark", &canvas->node());
            m->Add<Image>(s.markSprite);
        }
        m->SetActive(true);
        const Rect r = s.focused->element().CanvasRect();
        const float w = float(s.markSprite->w), h = float(s.markSprite->h);
        // Corners run 0 top left, 1 top right, 2 bottom left, 3 bottom right. The sprite is used
        // unflipped at the top left and mirrored by a negative scale for the others.
        const bool right = i == 1 || i == 3, bottom = i >= 2;
        m->size = {w, h};
        // Each mark's outer edge lies one unit outside the button. With w = 8 and a right edge at
        // 50 the centre is 50 + 1 - 4 = 47, so the mark spans 43 to 51.
        m->position = {right ? r.Right() + 1 - w / 2 : r.Left() - 1 + w / 2,
                       bottom ? r.Bottom() - 1 + h / 2 : r.Top() + 1 - h / 2};
        m->Layout(canvas->element().Size());
        m->node().localScale = {right ? -1.f : 1.f, bottom ? -1.f : 1.f, 1};
        // Drawn over everything made before it.
        if (Image* img = m->Get<Image>()) {
            img->SetSprite(s.markSprite);
            img->Apply();
        }
    }
}

void Navigate(const Input& input) {
    State& s = S();
    const std::vector<Element*> all = AllInDrawOrder();
    const Element* scope = ActiveScope(all);
    std::string defaultName;
    const std::vector<Button*> list = FocusableIn(all, scope, &defaultName);
    // A button that was hidden, disabled, moved off its canvas or shut out by a new scope loses
    // focus before any key is handled.
    if (FocusValid() && std::find(list.begin(), list.end(), s.focused) == list.end()) UiSystem::SetFocus(nullptr);
    if (!FocusValid()) {
        s.focused = nullptr;
        s.focusedElement = nullptr;
    }

    const int h = Sign(input.GetAxisRaw("Horizontal")), v = Sign(input.GetAxisRaw("Vertical"));
    Vec2 dir;
    // Moves once per press: a direction counts only when its sign differs from the last frame's,
    // so holding it does not repeat. If both axes change in one frame, the horizontal one wins.
    if (h != 0 && h != s.prevH) dir = {float(h), 0};
    else if (v != 0 && v != s.prevV) dir = {0, float(v)};
    // Stored even when there is nothing to focus, so a direction already held when buttons appear
    // does not move the focus.
    s.prevH = h;
    s.prevV = v;

    if (!list.empty()) {
        if (!(dir == Vec2{})) {
            if (!s.focused) {
                UiSystem::SetFocus(DefaultOf(list, defaultName));
            } else if (Button* next = Nearest(list, s.focused, dir)) {
                UiSystem::SetFocus(next);
            }
        }
        // Comes after the direction, so a submit in the same frame acts on the newly focused
        // button. With nothing focused the first submit only picks the default and clicks nothing.
        if (UiSystem::SubmitPressed(input)) {
            if (s.focused) {
                Button* b = s.focused;
                b->ShowKeyPress();
                b->Click();
            } else {
                UiSystem::SetFocus(DefaultOf(list, defaultName));
            }
        }
    }
    if (UiSystem::BackPressed(input)) {
        // Collected afresh, because the click above may have opened or closed canvases. Only the
        // topmost one with a handler gets the back press.
        const std::vector<Canvas*> canvases = ActiveCanvases();
        for (auto it = canvases.rbegin(); it != canvases.rend(); ++it) {
            if ((*it)->onBack) {
                // Called through a copy, so the handler may replace onBack or destroy its canvas
                // without destroying the function that is running.
                const auto back = (*it)->onBack;
                back();
                break;
            }
        }
    }
}

void LayoutCanvases() {
    for (Canvas* c : ActiveCanvases()) c->LayoutIfNeeded(S().fit);
}

}  // namespace

// --- Canvas ---

Canvas::Canvas() { Canvases().push_back(this); }

Canvas::~Canvas() { std::erase(Canvases(), this); }

const std::vector<Canvas*>& Canvas::All() { return Canvases(); }

Canvas& Canvas::Create(std::string name, Node* parent, int order) {
    Element& e = Element::Create(std::move(name), parent);
    Canvas& c = e.Add<Canvas>();
    c.sortingOrder = order;
    return c;
}

void Canvas::Layout(const UiFit& fit) {
    fit_ = fit;
    laidOut_ = true;
    Element& e = element();
    // The canvas node stays on the screen's centre, whatever its parents do.
    const Vec3 z = e.node().localPosition;
    e.Place({{0, 0}, {fit.width, fit.height}});
    e.node().SetWorldPosition({0, 0, z.z});
}

namespace {
// Lays out the highest dirty elements only. The walk stops at a dirty one and leaves what lies
// below it to its Layout; nested canvases are skipped because LayoutCanvases visits them on their
// own.
void LayoutDirty(Element& e, Vec2 parentSize) {
    if (e.layoutDirty()) {
        e.Layout(parentSize);
        return;
    }
    for (const auto& child : e.node().children()) {
        Element* c = Element::Of(child.get());
        if (c && !c->Get<Canvas>()) LayoutDirty(*c, e.Size());
    }
}
}  // namespace

void Canvas::LayoutIfNeeded(const UiFit& fit) {
    // A changed screen fit forces the whole canvas to be laid out again; otherwise only dirty
    // parts are.
    if (!laidOut_ || fit.pixelWidth != fit_.pixelWidth || fit.pixelHeight != fit_.pixelHeight ||
        fit.pixelsPerUnit != fit_.pixelsPerUnit) {
        Layout(fit);
        return;
    }
    Element& e = element();
    for (const auto& child : e.node().children()) {
        Element* c = Element::Of(child.get());
        if (c && !c->Get<Canvas>()) LayoutDirty(*c, e.Size());
    }
}

// --- UiSystem ---

void UiSystem::Step(Stage& stage, const Input& input) {
    State& s = S();
    s.fit = FitUi(stage.camera.pixelWidth, stage.camera.pixelHeight);
    LayoutCanvases();
    StartAll(AllInDrawOrder());
    Pointers(input);
    Navigate(input);
    // Collected again because pointer and key handlers may have created, hidden or removed
    // elements; new ones are started before their first Update.
    const std::vector<Element*> all = AllInDrawOrder();
    StartAll(all);
    for (Element* e : all) {
        for (size_t i = 0; i < e->components().size(); ++i) e->components()[i]->Update();
    }
    PlaceMark();
}

void UiSystem::LateStep(Stage& stage) {
    S().fit = FitUi(stage.camera.pixelWidth, stage.camera.pixelHeight);
    LayoutCanvases();
    StartAll(AllInDrawOrder());
    PlaceMark();
}

// Lays out every active canvas in full, dirty or not, and starts nothing.
void UiSystem::LayoutAll(const Stage& stage) {
    S().fit = FitUi(stage.camera.pixelWidth, stage.camera.pixelHeight);
    for (Canvas* c : ActiveCanvases()) c->Layout(S().fit);
}

const UiFit& UiSystem::fit() { return S().fit; }

// The topmost raycast target under p decides alone: the search climbs from it to the nearest
// ancestor that wants pointer events. If there is none the result is null, and elements beneath
// stay blocked. hit receives the target itself in either case, or null when p meets none.
Element* UiSystem::HandlerAt(Vec2 p, Element** hit) {
    if (hit) *hit = nullptr;
    const std::vector<Element*> all = AllInDrawOrder();
    for (auto it = all.rbegin(); it != all.rend(); ++it) {
        Element* e = *it;
        if (!e->raycastTarget || !HitRect(*e).Contains(p)) continue;
        if (hit) *hit = e;
        for (Element* h = e; h; h = h->ParentElement()) {
            if (h->WantsPointer()) return h;
        }
        return nullptr;
    }
    return nullptr;
}

Button* UiSystem::focused() { return FocusValid() ? S().focused : nullptr; }

void UiSystem::SetFocus(Button* b) {
    State& s = S();
    // A button that is not interactable is refused and the present focus stays; null clears it.
    if (b && !b->interactable) return;
    if (FocusValid() && s.focused != b) s.focused->OnFocus(false);
    s.focused = b;
    s.focusedElement = b ? &b->element() : nullptr;
    if (b) b->OnFocus(true);
    PlaceMark();
}

void UiSystem::SetFocusMark(const Sprite* corner) {
    S().markSprite = corner;
    PlaceMark();
}

std::vector<Button*> UiSystem::Focusable() {
    const std::vector<Element*> all = AllInDrawOrder();
    return FocusableIn(all, ActiveScope(all), nullptr);
}

namespace {
// Includes inactive elements and buttons, unlike the draw-order lists; only destroyed children are
// skipped.
void CollectButtons(const Node& n, std::vector<Button*>& out) {
    if (const Element* e = Element::Of(&n)) {
        for (const auto& c : e->components()) {
            if (auto* b = dynamic_cast<Button*>(c.get())) out.push_back(b);
        }
    }
    for (const auto& child : n.children()) {
        if (!child->destroyed()) CollectButtons(*child, out);
    }
}
}  // namespace

std::vector<Button*> UiSystem::AllButtons() {
    std::vector<Button*> out;
    for (Canvas* c : Canvases()) CollectButtons(c->node(), out);
    // A canvas inside another's tree is walked twice: each button once.
    std::vector<Button*> unique;
    for (Button* b : out) {
        if (std::find(unique.begin(), unique.end(), b) == unique.end()) unique.push_back(b);
    }
    return unique;
}

bool UiSystem::SubmitPressed(const Input& input) {
    return input.GetKeyDown(Key::Return) || input.GetButtonDown(kPadA);
}

bool UiSystem::BackPressed(const Input& input) {
    return input.GetKeyDown(Key::Escape) || input.GetButtonDown(kPadB);
}

// Drops every pointer the shared state holds to e. It compares addresses only and sends no exit,
// up or focus events, so e need not be usable any more.
void UiSystem::Forget(const Element* e) {
    State& s = S();
    for (auto& [id, p] : s.pointers) {
        if (p.over == e) p.over = nullptr;
        if (p.captured == e) p.captured = nullptr;
    }
    if (s.focusedElement == e) {
        s.focusedElement = nullptr;
        s.focused = nullptr;
    }
    for (Element*& m : s.mark) {
        if (m == e) m = nullptr;
    }
}

void UiSystem::Reset() {
    State& s = S();
    for (Element* m : s.mark) {
        if (Element::Alive(m)) m->node().Destroy();
    }
    // Clears the mark sprite too, so SetFocusMark has to be called again before marks show. The
    // list of canvases is kept apart and stays as it is.
    s = State{};
}

}  // namespace platform::ui
