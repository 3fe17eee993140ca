#pragma once
// A canvas is the root of a UI tree: an element whose rectangle is the whole UI screen (ui_fit.h)
// and whose images draw at its sorting order (a higher order draws over a lower one; within one
// canvas, later-made elements draw over earlier ones, as the tree is built in document order).
// Put it anywhere in the scene tree (or the persistent tree, for an overlay that lives across
// scene changes): its node is kept at (0, 0) in UI units, the screen's centre.
//
// UiSystem::Step, once per game step before the game's own step, does the UI's work for every
// live canvas: the layout after a window resize (or of elements marked dirty), the pointer events,
// focus navigation and back presses, then Start and Update of every component of every active
// element.
//
// Pointer events. The mouse (pointer -1) and each touch (its id) are pointers. Each step the
// element under a pointer is found by draw order: the topmost element with raycastTarget whose
// rectangle (scaled by its node's world scale) holds the point, over every canvas at once. The
// handler is that element or, when none of its components wants the pointer, the nearest ancestor
// element whose components do; when there is none the event stops there (a tint over the screen
// blocks every button under it). Enter and exit follow the handler under each pointer; a pointer
// that goes down captures its handler, which gets the up wherever the pointer is then, and a click
// when the pointer comes up over it again. A touch enters on the frame it begins and exits on the
// frame it ends.
//
// Focus navigation (keyboard and pad) runs on a canvas with `navigation` on, or inside an active
// focus scope (Element::focusScope; the topmost active one holds the focus), over the interactable
// buttons that are at least partly on the canvas (a carousel's other pages are not). Arrows,
// W/A/S/D, the d-pad and the stick move the focus to the nearest one in that direction; with no
// focus yet the first move focuses the default button (the scope's or canvas's defaultFocus, else
// the first in reading order: top to bottom, then left to right). Return or pad A clicks the
// focused button; Escape or pad B runs the topmost canvas's onBack. The focused button shows its
// highlighted look and a focus mark: four corner pieces (the sprite given to SetFocusMark, drawn
// as the top-left corner and mirrored for the others) at the button's corners.
#include <functional>
#include <string>
#include <vector>

#include "platform/input.h"
#include "platform/node.h"
#include "platform/ui/element.h"
#include "platform/ui/ui_fit.h"
#include "platform/ui/widgets.h"

namespace platform::ui {

class Canvas : public Component {
  public:
    // Makes a canvas root under parent: an element named name, stretched over the UI screen.
    static Canvas& Create(std::string name, Node* parent, int sortingOrder = 0);

    // Draw order against other canvases (the transition overlay above the screens).
    int sortingOrder = 0;
    // Keyboard and pad move the focus over this canvas's buttons.
    bool navigation = false;
    // Escape or pad B while this is the topmost canvas with a back action (null: none).
    std::function<void()> onBack;

    // The fit the last layout used.
    const UiFit& fit() const { return fit_; }
    // Lays the whole tree out for a window of the given pixels (the UI system does this on every
    // change of the window's size, and for elements marked dirty).
    void Layout(const UiFit& fit);
    // Lays out what is marked dirty, the whole tree when the fit changed.
    void LayoutIfNeeded(const UiFit& fit);

    // Every live canvas, in no particular order.
    static const std::vector<Canvas*>& All();

    Canvas();
    ~Canvas() override;

  private:
    UiFit fit_;
    bool laidOut_ = false;
};

class UiSystem {
  public:
    // The UI's work for one step (see above). The window's pixel size is stage.camera's.
    static void Step(Stage& stage, const Input& input);
    // After the game's step: lays out what the step made or changed and starts new components,
    // so the frame drawn next shows them in place.
    static void LateStep(Stage& stage);
    // Lays every canvas out for the current window at once (start-up, tests).
    static void LayoutAll(const Stage& stage);

    // The element topmost under a point in UI units that would take a pointer there (the handler
    // as above), or null. `hit`, when given, gets the raycast element itself (a tint, say).
    static Element* HandlerAt(Vec2 uiPoint, Element** hit = nullptr);
    // The fit of the current window (from the last Step, LateStep or LayoutAll; the app lays out
    // once before the first scene is built, so a screen built then sees the real window).
    static const UiFit& fit();

    // --- focus ---
    static Button* focused();
    // Focuses a button (null clears); a button that is not interactable is not focused.
    static void SetFocus(Button* b);
    // The corner sprite of the focus mark (null: no mark is drawn).
    static void SetFocusMark(const Sprite* corner);
    // Every interactable, active button that navigation can reach now, in reading order.
    static std::vector<Button*> Focusable();
    // Every button under every live canvas, inactive ones included (a scene change clears their
    // highlighted looks this way).
    static std::vector<Button*> AllButtons();

    // Input helpers: the edges of this step that mean "press" and "back".
    static bool SubmitPressed(const Input& input);  // Return or pad A
    static bool BackPressed(const Input& input);    // Escape or pad B
    static constexpr int kPadA = 0;
    static constexpr int kPadB = 1;

    // Forgets pointers, capture, focus and the focus mark (tests, process reset); the focus
    // mark's sprite goes too.
    static void Reset();
    // Drops every reference the UI system holds to an element that is going away (the element's
    // destructor calls it), so a new element made later at the same address is never taken for
    // the old one's focus, capture or focus mark.
    static void Forget(const Element* e);
};

}  // namespace platform::ui
