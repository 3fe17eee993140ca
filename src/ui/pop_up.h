#pragma once
// Modal panels over a screen: the pause panels of the tutorial and the endless mode, the notice
// about the endless mode, the continue offer after an endless death, and the more-games panel.
// At most one is active (activePopUp); opening another closes it. A pop-up slides or grows in over
// a darkening tint, answers Escape (or pad B) and Space by pressing its closing button, and
// resumes the game when it closes. Pop-ups live in a canvas of their own over the screen
// ("popUps"), and step once per frame after the game's step (StepAll), so the controller sees the
// frame's keys first: Escape on an open pause panel is the controller's (it closes the panel), and
// the panel, closing by then, does nothing more with it.
//
// Each layout names its transit and its closing button with a <PopUp transit="..."
// closingButton="path"/> component on its root.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/atlas.h"
#include "platform/math.h"
#include "platform/node.h"
#include "platform/ui/element.h"
#include "platform/ui/widgets.h"

namespace platform {
class Input;
}

namespace tc {

class GameController;
class ScoreUI;

// The authored part of a pop-up layout: how it enters and leaves, and which control Escape and
// Space press (empty: none, they close the pop-up).
class PopUpLook : public platform::ui::Component {
  public:
    enum class Transit { SLIDE = 0, EXPAND = 1, SLIDE_UP = 2 };
    Transit transit = Transit::SLIDE;
    std::string closingButton;
};

// The coins button of the continue offer: its price, which sinks by 2 units while the button is
// pressed or the pointer is over it.
class ContinueCoinButton : public platform::ui::Component {
  public:
    static constexpr platform::Vec3 numOffset{11.5f, 1.5f, 0};
    static constexpr platform::Vec3 numOffsetRollover{11.5f, -0.5f, 0};
    bool over = false;
    ScoreUI* num = nullptr;
    void SetOver(bool o);
    void Update() override;
};

class PopUp {
  public:
    enum class ID { NONE = 0, PAUSE_TUTORIAL = 1, PAUSE_ENDLESS = 2, ENDLESS_NEW = 3, CONTINUE = 4, MORE_GAMES = 6 };
    using Transit = PopUpLook::Transit;
    enum class State { IDLE = 0, OPENING = 1, OPEN = 2, CLOSING = 3 };

    static constexpr int SLIDE_FRAMES = 10;
    static constexpr int EXPAND_FRAMES = 5;
    static constexpr int SLIDE_UP_FRAMES = 5;

    // The layout of each id ("cogPopUpLevels", ...); empty for NONE.
    static std::string_view LayoutName(ID id);
    static std::string_view IdName(ID id);
    static std::string_view StateName(State s);

    // Opens the pop-up of id in the "popUps" canvas under parent (made there when missing): an
    // active pop-up of the same id is re-opened when it is closing and returned as it is when it
    // is opening or open; one of another id starts closing. templ, when given, is the layout to
    // build in place of the id's own (when the library has none of that name). Null when no
    // layout could be built.
    static PopUp* CreatePopUp(ID id, platform::Node& parent, std::string_view templ = {});
    // Every live pop-up's frame (the active one and those still closing); input is the frame's.
    static void StepAll(const platform::Input* input);
    // The active pop-up, if any.
    static inline PopUp* activePopUp = nullptr;
    // The sprites the pop-ups use (the tint, the free-continue looks), and where layouts come from.
    static inline const platform::Atlas* atlas = nullptr;
    // Forgets every pop-up (their nodes go with the scene).
    static void ResetClassState();
    // The live pop-ups, oldest first.
    static const std::vector<std::unique_ptr<PopUp>>& Live();

    // The two ways to continue a run after an endless death.
    static void CoinsContinue();
    static void FreeContinue();

    void Open();
    void Close();
    // Puts the pop-up at its waiting place left of the screen and the tint over the screen.
    void SetPos();
    // Presses the closing button as a tap would (nothing while idle or closing); closes when there
    // is none.
    void ClickClosingButton();
    // One frame of this pop-up.
    void Step(const platform::Input* input);

    ID id = ID::NONE;
    Transit transit = Transit::SLIDE;
    State state = State::IDLE;
    platform::ui::Button* closingButton = nullptr;
    // The moved holder (named after the id) and the built layout inside it.
    platform::ui::Element* root = nullptr;
    platform::ui::Element* layout = nullptr;
    platform::ui::Element* tint = nullptr;
    platform::ui::Element* panel = nullptr;
    platform::Vec3 openPos;
    platform::Vec3 leftPos;
    // Press the closing button once the pop-up is open (Space while it opens).
    bool queueClose = false;

    // The running ease: frame t of steps.
    int t = 0;
    int steps = 0;
    bool easing() const { return t < steps; }

  private:
    void StartEase(int frames, bool in);
    void ApplyEase();
    void CheckKeys(const platform::Input* input);
    void WireControls();
    void SetupContinue();
    void Finish();
    bool easeIn_ = true;
    bool done_ = false;
};

// Installs the controller's pop-up seams: one is up, it is open, close it, the pause panel, the
// continue offer.
void InstallPopUpSeams();

}  // namespace tc
