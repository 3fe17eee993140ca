/*
 * Builds the game's pop-ups from named layouts and takes each through opening, open, closing and
 * idle, frame by frame. CreatePopUp puts a tint and a holder on a shared canvas, wires the buttons
 * by id and adds the object to live, which owns it; activePopUp only points at the latest one.
 * StepAll advances the easing, reads the keys and drops pop-ups that have finished. A replaced
 * pop-up stays in live until its way out ends, so two can be on screen at once. The game
 * controller and the HUD reach this code through the callbacks that InstallPopUpSeams sets.
 */
#include "ui/pop_up.h"

#include <algorithm>
#include <cctype>

#include "audio/sound_manager.h"
#include "engine/game_controller.h"
#include "platform/input.h"
#include "platform/log.h"
#include "platform/ui/canvas.h"
#include "platform/ui/layout.h"
#include "services/game_services.h"
#include "ui/game_ui.h"
#include "ui/score_ui.h"
#include "ui/small_widgets.h"
#include "ui/transition_canvas.h"

namespace tc {

namespace ui = platform::ui;

namespace {

// Owns the pop-ups. The objects stay where they are when the vector grows, so activePopUp and the
// this held by button listeners remain valid until the entry is dropped.
std::vector<std::unique_ptr<PopUp>> live;

// Draws over the screens and the HUD, under the transition overlay.
constexpr int kPopUpSortingOrder = 20;

// Fast at first, then slowing: 0.5 gives 1 - 0.125 = 0.875. ApplyEase uses it while easeIn_ is
// set; that flag means the way in, not the curve.
float EaseOut(float x) {
    const float u = 1 - x;
    return 1 - u * u * u;
}
// Slow at first, for the way out: 0.5 gives 0.125.
float EaseIn(float x) {
    return x * x * x;
}

// Moves an element's pivot to p and lays it out in its parent at once.
void MoveTo(ui::Element* e, platform::Vec2 p) {
    if (!e) return;
    e->position = p;
    if (ui::Element* parent = e->ParentElement()) {
        e->Layout(parent->Size());
    } else {
        // An element without a parent is laid out against the fitted screen, or against 160 x 284
        // while there is no fit.
        e->Layout(ui::UiSystem::fit().width > 0 ? platform::Vec2{ui::UiSystem::fit().width, ui::UiSystem::fit().height}
                                               : platform::Vec2{160, 284});
    }
}

// Null for a null start, an unknown path or an element without a button, so callers can treat each
// button as optional.
ui::Button* ButtonIn(ui::Element* from, std::string_view path) {
    ui::Element* e = from ? ui::Element::Find(from->node(), path) : nullptr;
    return e ? e->Get<ui::Button>() : nullptr;
}

const platform::Sprite* Sprite(std::string_view name) {
    return PopUp::atlas ? &PopUp::atlas->FrameOrTest(name) : nullptr;
}

ui::Element& PopUpCanvas(platform::Node& parent) {
    // Found again by name, so pop-ups under the same parent share one canvas.
    if (platform::Node* n = parent.Find("popUps"))
        if (ui::Element* e = ui::Element::Of(n)) return *e;
    return ui::Canvas::Create("popUps", &parent, kPopUpSortingOrder).element();
}

}  // namespace

// --- ContinueCoinButton ---

void ContinueCoinButton::SetOver(bool o) {
    over = o;
    if (!num) return;
    num->offset = over ? numOffsetRollover : numOffset;
    num->UpdateDigits();
}

void ContinueCoinButton::Update() {
    const ui::Button* b = element().Get<ui::Button>();
    const bool o = b && (b->pointerOver() || b->look() == ui::Button::Look::Pressed);
    // Only a change gets through, so the digits are not updated again on every frame.
    if (o != over) SetOver(o);
}

// --- PopUp ---

std::string_view PopUp::LayoutName(ID id) {
    switch (id) {
        case ID::PAUSE_TUTORIAL: return "cogPopUpLevels";
        case ID::PAUSE_ENDLESS: return "cogPopUpEndless";
        case ID::ENDLESS_NEW: return "popUpEndlessNew";
        case ID::CONTINUE: return "popUpContinue";
        case ID::MORE_GAMES: return "popUpMoreGames";
        case ID::NONE: break;
    }
    return {};
}

std::string_view PopUp::IdName(ID id) {
    switch (id) {
        case ID::NONE: return "NONE";
        case ID::PAUSE_TUTORIAL: return "PAUSE_TUTORIAL";
        case ID::PAUSE_ENDLESS: return "PAUSE_ENDLESS";
        case ID::ENDLESS_NEW: return "ENDLESS_NEW";
        case ID::CONTINUE: return "CONTINUE";
        case ID::MORE_GAMES: return "MORE_GAMES";
    }
    return "?";
}

std::string_view PopUp::StateName(State s) {
    switch (s) {
        case State::IDLE: return "IDLE";
        case State::OPENING: return "OPENING";
        case State::OPEN: return "OPEN";
        case State::CLOSING: return "CLOSING";
    }
    return "?";
}

const std::vector<std::unique_ptr<PopUp>>& PopUp::Live() {
    return live;
}

void PopUp::ResetClassState() {
    live.clear();
    // Cleared together with live, since it points at an object that live owned.
    activePopUp = nullptr;
}

// Asking for the id that is already active returns the same object, reopened if it was on its way
// out. Another id closes the active pop-up first, and that one goes on closing in live. Null means
// that no layout was found under the id's name or templ, or that the build failed; the earlier
// pop-up is closing even then.
PopUp* PopUp::CreatePopUp(ID id, platform::Node& parent, std::string_view templ) {
    if (PopUp* a = activePopUp) {
        if (a->id == id) {
            if (a->state == State::CLOSING || a->state == State::IDLE) a->Open();
            return a;
        }
        a->Close();
    }
    const ui::LayoutLibrary* lib = ui::LayoutLibrary::current;
    std::string layout(LayoutName(id));
    if (lib && !lib->HasLayout(layout) && !templ.empty()) layout = templ;
    if (!lib || !lib->HasLayout(layout)) {
        platform::Log::Line("no pop-up layout \"" + layout + "\": the pop-up " + std::string(IdName(id)) +
                                " is not shown",
                            platform::LogLevel::Warning);
        return nullptr;
    }
    ui::Element& canvas = PopUpCanvas(parent);

    auto p = std::make_unique<PopUp>();
    p->id = id;
    // The tint first, so the pop-up draws over it.
    ui::Element& tint = ui::Element::Create("tint", &canvas.node());
    tint.SetAnchor(ui::Anchor::Stretch, -1);
    ui::Image& img = ui::AddImage(tint, Sprite("tint"));
    // Starts invisible; Step raises the alpha while the pop-up opens.
    img.SetColor({1, 1, 1, 0});
    p->tint = &tint;

    std::string name(IdName(id));
    std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    ui::Element& holder = ui::Element::Create(name, &canvas.node());
    holder.SetAnchor(ui::Anchor::Stretch);
    p->root = &holder;
    ui::Element* built = lib->Build(layout, holder.node(), {atlas, nullptr, nullptr});
    if (!built) {
        // Both nodes were made before the build, so a failed build has to take them away again.
        tint.node().Destroy();
        holder.node().Destroy();
        return nullptr;
    }
    // Read before Open, which chooses the movement and its number of frames from transit.
    if (const PopUpLook* look = built->Get<PopUpLook>()) {
        p->transit = look->transit;
        if (!look->closingButton.empty()) p->closingButton = ButtonIn(built, look->closingButton);
    }
    p->layout = built;
    p->panel = ui::Element::Find(built->node(), "Panel");
    canvas.MarkLayoutDirty();
    // Laid out here and not on a later pass, because a SLIDE_UP pop-up reads the panel's height as
    // soon as Open is called below.
    holder.Layout(canvas.Size().x > 0 ? canvas.Size() : platform::Vec2{160, 284});
    tint.Layout(canvas.Size().x > 0 ? canvas.Size() : platform::Vec2{160, 284});
    p->WireControls();
    p->SetPos();
    p->Open();
    PopUp* raw = p.get();
    live.push_back(std::move(p));
    activePopUp = raw;
    return raw;
}

// Attaches the actions that belong to the id; a button the layout lacks is passed over. Listeners
// that capture this rely on Finish destroying the buttons' nodes before StepAll deletes the
// pop-up.
void PopUp::WireControls() {
    auto wire = [this](std::string_view path, std::function<void()> action, bool click) {
        ui::Button* b = ButtonIn(layout, path);
        if (!b) return;
        b->AddListener(GuardedPress(std::move(action), click));
    };
    switch (id) {
        case ID::PAUSE_TUTORIAL:
        case ID::PAUSE_ENDLESS:
            wire("Panel/RestartButton", [this] {
                GameController* g = GameController::inst;
                if (!g) return;
                g->Reset(true);
                if (TransitionCanvas::Running()) {
                    // The panel slides away behind the flash; the board holds until it is rebuilt.
                    Close();
                    // Has to follow Close, which calls UnPauseGame.
                    g->paused = true;
                }
            }, true);
            wire("Panel/BackButton", [] {
                if (GameController* g = GameController::inst) g->QuitGame();
            }, false);
            wire("Panel/ResumeButton", [this] { Close(); }, true);
            break;
        case ID::ENDLESS_NEW:
            wire("Panel/CloseButton", [this] { Close(); }, true);
            break;
        case ID::CONTINUE: SetupContinue(); break;
        case ID::MORE_GAMES:
            wire("Panel/MoreGamesButton", [] { GameServices::inst().OpenMoreGames(); }, true);
            wire("Panel/CloseButton", [this] { Close(); }, false);
            break;
        case ID::NONE: break;
    }
}

// Paths start at the panel here, not at the layout as in WireControls, and without a panel nothing
// is wired. The listeners do not call Close themselves: they hand over to the controller's
// Continue or AcceptFail.
void PopUp::SetupContinue() {
    ui::Element* p = panel;
    if (!p) return;
    if (ui::Button* ad = ButtonIn(p, "AdButton")) {
        if (ui::Image* img = ad->image()) img->SetSprite(Sprite("freeContinueUp"));
        ad->highlightedSprite = Sprite("freeContinueUp");
        ad->pressedSprite = Sprite("freeContinueOver");
        ad->disabledSprite = Sprite("freeContinueDisabled");
        // Looked at once, while the pop-up is built. FreeContinue sets the flag, so a continue
        // pop-up built while it is still set shows the button disabled.
        if (!GameController::watchedIncentivizedAd) {
            ad->AddListener([] {
                if (!TransitionCanvas::Running()) FreeContinue();
            });
        } else {
            ad->interactable = false;
        }
    }
    if (ui::Button* coins = ButtonIn(p, "CoinsButton")) {
        ContinueCoinButton& c = coins->element().Add<ContinueCoinButton>();
        if (ui::Element* price = ui::Element::Find(coins->element().node(), "Price")) c.num = price->Get<ScoreUI>();
        if (c.num) {
            c.num->offset = ContinueCoinButton::numOffset;
            c.num->SetValue(std::max(0, GameController::Value(GameController::continueCost)));
        }
        coins->AddListener([] {
            if (TransitionCanvas::Running()) return;
            SoundManager::UIButtonSound();
            CoinsContinue();
        });
    }
    if (ui::Button* close = ButtonIn(p, "CloseButton")) {
        close->AddListener([] {
            if (TransitionCanvas::Running()) return;
            SoundManager::UIButtonSound();
            if (GameController* g = GameController::inst) g->AcceptFail();
        });
    }
    if (ui::Element* total = ui::Element::Find(p->node(), "TotalCoins"))
        if (ScoreUI* s = total->Get<ScoreUI>()) s->SetValue(std::max(0, GameController::Value(GameController::totalCoins)));
}

void PopUp::CoinsContinue() {
    // Kept in a local so that the sum checked is the sum paid. The cost goes up only after the
    // purchase succeeded; with 50 coins and a cost of 60 nothing happens and the pop-up stays
    // open.
    const int32_t cost = GameController::Value(GameController::continueCost);
    if (GameController::Value(GameController::totalCoins) < cost) return;
    if (!GameController::BuyWithGold(cost)) return;
    GameController::RaiseContinueCost();
    if (GameController* g = GameController::inst) g->Continue();
}

void PopUp::FreeContinue() {
    GameController::watchedIncentivizedAd = true;
    if (GameController* g = GameController::inst) g->Continue();
}

// The closed place is one screen width to the left, so on a screen 160 wide the holder waits at x
// -160. The tint does not slide; it stays at the centre and only fades.
void PopUp::SetPos() {
    const float w = ui::UiSystem::fit().width > 0 ? ui::UiSystem::fit().width : ui::kCanvasWidth;
    leftPos = {-w, 0, 0};
    openPos = {0, 0, 0};
    MoveTo(root, {leftPos.x, leftPos.y});
    MoveTo(tint, {openPos.x, openPos.y});
}

// Applies frame 0 at once, so the pop-up stands at the start of its path before the next Step.
// With no frames, x counts as 1 and it lands at the end.
void PopUp::StartEase(int frames, bool in) {
    t = 0;
    steps = frames;
    easeIn_ = in;
    ApplyEase();
}

void PopUp::ApplyEase() {
    const float x = steps > 0 ? float(t) / float(steps) : 1.f;
    const float k = easeIn_ ? EaseOut(x) : EaseIn(x);
    const float h = ui::UiSystem::fit().height > 0 ? ui::UiSystem::fit().height : ui::kCanvasMinHeight;
    switch (transit) {
        case Transit::SLIDE: {
            // On a screen 160 wide, halfway in gives -160 + 160 * 0.875 = -20, and halfway out
            // gives 0 - 160 * 0.125 = -20 as well: the way out retraces the way in.
            const platform::Vec3 a = easeIn_ ? leftPos : openPos, b = easeIn_ ? openPos : leftPos;
            MoveTo(root, {a.x + (b.x - a.x) * k, a.y + (b.y - a.y) * k});
            break;
        }
        case Transit::EXPAND:
            // Only the height is scaled, from 0 to 1 on the way in and back to 0 on the way out.
            if (root) root->node().localScale = {1, easeIn_ ? k : 1 - k, 1};
            break;
        case Transit::SLIDE_UP: {
            if (!panel) break;
            const float ph = panel->size.y > 0 ? panel->size.y : panel->Size().y;
            // Centre heights measured from the middle of the screen. With h 284 and ph 100, below
            // is -192, the panel's top just at the lower edge (-142), and rest is -92, its bottom
            // on that edge.
            const float below = -(h + ph) / 2, rest = ph / 2 - h / 2;
            const float a = easeIn_ ? below : rest, b = easeIn_ ? rest : below;
            MoveTo(panel, {panel->position.x, a + (b - a) * k});
            break;
        }
    }
}

void PopUp::Open() {
    done_ = false;
    if (transit == Transit::SLIDE) MoveTo(root, {leftPos.x, leftPos.y});
    // EXPAND and SLIDE_UP never move the holder themselves, and SetPos has left it off screen to
    // the left, so it has to be brought in here.
    if (transit != Transit::SLIDE) MoveTo(root, {openPos.x, openPos.y});
    const int frames = transit == Transit::SLIDE ? SLIDE_FRAMES : transit == Transit::EXPAND ? EXPAND_FRAMES
                                                                                             : SLIDE_UP_FRAMES;
    StartEase(frames, true);
    state = State::OPENING;
}

// Starts the way out from the fully open position, even if the pop-up was still opening. The game
// is unpaused at once, not when the movement ends; activePopUp stays set until Finish.
void PopUp::Close() {
    queueClose = false;
    state = State::CLOSING;
    MoveTo(root, {openPos.x, openPos.y});
    if (GameController* g = GameController::inst) g->UnPauseGame();
    const int frames = transit == Transit::SLIDE ? SLIDE_FRAMES : transit == Transit::EXPAND ? EXPAND_FRAMES
                                                                                             : SLIDE_UP_FRAMES;
    StartEase(frames, false);
}

void PopUp::ClickClosingButton() {
    if (state == State::IDLE || state == State::CLOSING) return;
    // One press per key press: a click that leaves the pop-up open (too few coins, a button
    // that only starts a transition) is not repeated on the frames after.
    queueClose = false;
    // Without a closing button in the layout the key closes the pop-up directly; with one, its
    // listeners decide what happens.
    if (!closingButton) {
        Close();
        return;
    }
    closingButton->ShowKeyPress();
    closingButton->Click();
}

// A Space during the opening is remembered only if there is a closing button; otherwise it is
// dropped. While closing or idle it does nothing.
void PopUp::CheckKeys(const platform::Input* input) {
    if (!input || !input->GetKeyDown(platform::Key::Space)) return;
    if (state == State::OPEN) {
        ClickClosingButton();
    } else if (state == State::OPENING && closingButton) {
        queueClose = true;
    }
}

// Ends the pop-up's life on screen but does not delete the object, because Step is still running
// on it; done_ tells StepAll to do that.
void PopUp::Finish() {
    state = State::IDLE;
    MoveTo(root, {leftPos.x, leftPos.y});
    // By now a newer pop-up may have taken this place, and it must stay active.
    if (activePopUp == this) activePopUp = nullptr;
    if (root) root->node().Destroy();
    if (tint) tint->node().Destroy();
    // These pointed into the nodes just destroyed, so they must not outlive them.
    root = layout = tint = panel = nullptr;
    closingButton = nullptr;
    done_ = true;
}

void PopUp::Step(const platform::Input* input) {
    // A skipped frame moves nothing and reads no keys, so the easing counts only frames that are
    // really stepped.
    if (FrameSkip::Skipped() || done_) return;
    ui::Image* tintImg = tint ? tint->Get<ui::Image>() : nullptr;
    switch (state) {
        case State::OPENING:
            if (easing()) {
                ++t;
                ApplyEase();
            } else {
                // The change to OPEN takes a frame of its own, after the last movement was
                // applied. The tint follows t / steps in a straight line, not the eased curve.
                state = State::OPEN;
            }
            if (tintImg) tintImg->SetAlpha(steps > 0 ? float(t) / float(steps) : 1.f);
            // A Space queued while it opened presses on the first open frame.
            if (state == State::OPEN && queueClose) {
                ClickClosingButton();
                // Leaves before CheckKeys, which could otherwise press the button a second time in
                // the same frame.
                break;
            }
            CheckKeys(input);
            break;
        case State::OPEN:
            // Back is read only here, so unlike Space it is not remembered from the opening. The
            // branches exclude each other, which allows one press a frame.
            if (input && ui::UiSystem::BackPressed(*input)) {
                ClickClosingButton();
            } else if (queueClose) {
                ClickClosingButton();
            } else {
                CheckKeys(input);
            }
            break;
        case State::CLOSING:
            if (easing()) {
                ++t;
                ApplyEase();
                if (tintImg) tintImg->SetAlpha(1 - (steps > 0 ? float(t) / float(steps) : 1.f));
            } else {
                Finish();
            }
            break;
        case State::IDLE: break;
    }
}

void PopUp::StepAll(const platform::Input* input) {
    // Steps over a copy of the pointers, because a button pressed in Step may create a pop-up and
    // so grow live. Such a pop-up gets its first step on the next call, and finished ones are
    // erased only after the loop.
    std::vector<PopUp*> now;
    for (const auto& p : live) now.push_back(p.get());
    for (PopUp* p : now) p->Step(input);
    live.erase(std::remove_if(live.begin(), live.end(), [](const std::unique_ptr<PopUp>& p) { return p->done_; }),
               live.end());
}

void InstallPopUpSeams() {
    ControllerSeams& s = GameController::seams;
    // True from creation until Finish, the movements included. While a pop-up is opening, this is
    // true and the two tests below are both false.
    s.popUpUp = [] { return PopUp::activePopUp != nullptr; };
    s.popUpOpen = [] { return PopUp::activePopUp && PopUp::activePopUp->state == PopUp::State::OPEN; };
    s.popUpClosing = [] { return PopUp::activePopUp && PopUp::activePopUp->state == PopUp::State::CLOSING; };
    s.closePopUp = [] {
        if (PopUp::activePopUp) PopUp::activePopUp->Close();
    };
    // Without a controller there is no scene root to hang the pop-up on, so this callback and the
    // two other opening ones do nothing.
    s.openPausePopUp = [](bool endless) {
        if (GameController* g = GameController::inst)
            PopUp::CreatePopUp(endless ? PopUp::ID::PAUSE_ENDLESS : PopUp::ID::PAUSE_TUTORIAL, g->stage.sceneRoot());
    };
    s.openContinuePopUp = [] {
        if (GameController* g = GameController::inst) PopUp::CreatePopUp(PopUp::ID::CONTINUE, g->stage.sceneRoot());
    };
    // The HUD's once-per-installation notice of the endless mode.
    GameUI::openEndlessNotice = [] {
        if (GameController* g = GameController::inst) PopUp::CreatePopUp(PopUp::ID::ENDLESS_NEW, g->stage.sceneRoot());
    };
}

}  // namespace tc
