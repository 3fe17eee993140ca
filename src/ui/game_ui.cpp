/*
 * Turns a press and drag on the game screen into one board direction and keeps the HUD in step
 * with the game. The GameUI constructor builds the "hud" layout, adds the SwipePlate and then
 * registers its clock handler there; a part the layout lacks stays null and is skipped. The
 * plate's state is static, so the player can read the direction through a plain pointer. The
 * controller and the player reach the HUD through hooks that look up GameUI::inst when called. The
 * weapon flash and the clock's double tap are frame counters that GameUI::Update drives.
 */
#include "ui/game_ui.h"

#include <cmath>
#include <string>

#include "actors/player.h"
#include "audio/sound_manager.h"
#include "board/map.h"
#include "core/stored_keys.h"
#include "engine/game_controller.h"
#include "gfx/camera_control.h"
#include "gfx/lib.h"
#include "platform/log.h"
#include "platform/ui/layout.h"
#include "platform/ui/time_of_day.h"
#include "services/saved_progress.h"
#include "ui/image_text.h"
#include "ui/score_ui.h"
#include "ui/small_widgets.h"

namespace tc {

namespace ui = platform::ui;
using platform::Vec2;

// --- SwipePlate ---

SwipePlate::SwipePlate() {
    inst = this;
    // The plate's handlers are its screen's: the HUD registers its own after this.
    tapCalls.clear();
    mouseDown = false;
    swipe = Tile::NONE;
}

SwipePlate::~SwipePlate() {
    if (inst == this) inst = nullptr;
    tapCalls.clear();
    mouseDown = false;
    swipe = Tile::NONE;
}

namespace {

Vec2 ToUi(Vec2 pixels) {
    return ui::UiSystem::fit().PixelToUi(pixels);
}

// The first touch that is still down, or null.
const platform::Touch* FirstTouch(const platform::Input& in) {
    // The front entry is returned whatever its phase, so OnPointerDown tests for Began itself.
    return in.touches().empty() ? nullptr : &in.touches().front();
}

bool AnyTouchHeld(const platform::Input& in) {
    // An entry whose phase is Ended can still be in the list, so a non-empty list does not prove
    // that a finger is down.
    for (const platform::Touch& t : in.touches())
        if (t.phase != platform::Touch::Phase::Ended) return true;
    return false;
}

}  // namespace

void SwipePlate::UpdateMousePos() {
    if (!input) return;
    if (touchDevice) {
        // With no touch in the list, mousePos keeps its last value, so the drag is still measured
        // from the last known point.
        if (const platform::Touch* t = FirstTouch(*input)) mousePos = ToUi(t->position);
        return;
    }
    mousePos = ToUi(input->mousePosition());
}

bool SwipePlate::IsInsideSwipeArea(Vec2 uiPos) {
    const float height = ui::UiSystem::fit().height;
    // The origin is the screen's centre, so half the height is added to get the distance from the
    // bottom edge. With a height of 200 the area runs from y = -88 (distance 12, accepted) up to
    // but not including y = 88 (distance 188).
    const float fromBottom = uiPos.y + height / 2;
    return fromBottom >= SWIPE_BORDER && fromBottom < height - SWIPE_BORDER;
}

Tile::Dir SwipePlate::DirOf(Vec2 v) {
    // The length is compared, not the single axes: (4, 4) is about 5.7 long and gives NONE, while
    // (5, -5) is about 7.1 long, ties, and gives DOWN. A length of exactly 6 is still NONE.
    if (std::sqrt(v.x * v.x + v.y * v.y) <= SWIPE_TOLERANCE) return Tile::NONE;
    if (std::fabs(v.x) > std::fabs(v.y)) return v.x < 0 ? Tile::LEFT : Tile::RIGHT;
    // A tie goes to the vertical; UI y grows upward, so a drag up the screen is UP.
    if (v.y < 0) return Tile::DOWN;
    if (v.y > 0) return Tile::UP;
    // A zero y cannot get this far, because past the length check x would have won above; a NaN y
    // is what ends here.
    return Tile::NONE;
}

void SwipePlate::OnPointerDown(const ui::PointerEvent&) {
    if (!input) return;
    if (!touchDevice) mousePos = ToUi(input->mousePosition());
    bool acceptedTouch = false;
    if (const platform::Touch* t = FirstTouch(*input)) {
        // Set before the phase is looked at, so even a touch that did not just begin switches the
        // plate from mouse to touch. It stays set until ResetClassState.
        touchDevice = true;
        // A second finger pressed while the first is held finds the first touch past Began:
        // acceptedTouch stays false, the running drag goes on and the tap handlers are not called.
        if (t->phase == platform::Touch::Phase::Began) {
            mouseDownPos = ToUi(t->position);
            // A press in the top or bottom band clears mouseDown, so Update reports NONE for it
            // however far it is then dragged.
            mouseDown = IsInsideSwipeArea(mouseDownPos);
            acceptedTouch = mouseDown;
        }
        mousePos = ToUi(t->position);
    }
    if (touchDevice) {
        if (!acceptedTouch) return;
    } else {
        // A press without button 0 leaves the drag state as it was and calls no handlers.
        if (!input->GetMouseButtonDown(0)) return;
        mouseDownPos = mousePos;
        mouseDown = IsInsideSwipeArea(mouseDownPos);
        if (!mouseDown) return;
    }
    // A handler may add another; those added now wait for the next press.
    const std::vector<TapCall> calls = tapCalls;
    // The handlers run after mouseDownPos has been set to this press; GameUI::ClockTap depends on
    // that to test its corner.
    for (const TapCall& c : calls)
        if (c) c();
}

void SwipePlate::Update() {
    // Without an accepted press the direction is put back to NONE on each frame, so an old drag
    // cannot keep steering the player.
    if (!mouseDown || !input) {
        swipe = Tile::NONE;
        return;
    }
    UpdateMousePos();
    // Measured from where the press began, not from the last frame. A held drag therefore keeps
    // its direction, can turn into another one, and falls back to NONE when the pointer returns to
    // within the tolerance.
    mouseV = mousePos - mouseDownPos;
    swipe = DirOf(mouseV);
    // Lifting the finger or the button ends the drag on this frame.
    const bool released = touchDevice ? !AnyTouchHeld(*input) : !input->GetMouseButton(0);
    // The release wins over the direction just computed, so the frame on which the pointer is
    // lifted shows NONE. A drag has to be seen held on at least one Update to give a direction.
    if (released) {
        swipe = Tile::NONE;
        mouseDown = false;
    }
}

void SwipePlate::ResetClassState() {
    inst = nullptr;
    mousePos = mouseDownPos = mouseV = {};
    mouseDown = false;
    swipe = Tile::NONE;
    // Back to reading the mouse until the next press that finds a touch.
    touchDevice = false;
    tapCalls.clear();
    input = nullptr;
}

// --- GameUI ---

namespace {

// Passes null through, so a lookup by Find can be chained with the component fetch and a missing
// element simply leaves its field null.
template <typename T>
T* Comp(ui::Element* e) {
    return e ? e->Get<T>() : nullptr;
}

// The sprite of a library field, or the test sprite when the art is missing.
const platform::Sprite* OrTest(const platform::Sprite* s) {
    // The result can still be null when Lib is not loaded or has no test sprite.
    if (s) return s;
    return Lib::inst ? Lib::inst->texTest : nullptr;
}

struct WeaponLooks {
    const platform::Sprite* icon = nullptr;
    const platform::Sprite* plate = nullptr;
    const char* trigger = nullptr;  // the panel's animation for special weapons
};

WeaponLooks LooksOf(WeaponType type) {
    const Lib* l = Lib::inst;
    if (!l) return {};
    switch (type) {
        case WeaponType::AXE: return {l->axeUI, l->axePlate, nullptr};
        case WeaponType::BOW: return {l->bowUI, l->bowPlate, nullptr};
        case WeaponType::DAGGERS: return {l->daggersUI, l->daggersPlate, nullptr};
        case WeaponType::HAMMER: return {l->hammerUI, l->hammerPlate, nullptr};
        case WeaponType::SPEAR: return {l->spearUI, l->spearPlate, nullptr};
        case WeaponType::BOW_BOMB: return {l->bowBombUI, l->bowBombPlate, "bowBomb"};
        case WeaponType::SWORD_FIRE: return {l->swordFireUI, l->swordFirePlate, "swordFire"};
        case WeaponType::WAND_FIRE: return {l->wandFireUI, l->wandFirePlate, "wandFire"};
        case WeaponType::NONE: break;
    }
    // NONE and any type without its own case above get the plain sword.
    return {l->swordUI, l->swordPlate, nullptr};
}

}  // namespace

GameUI::GameUI(platform::Stage& stage, const platform::Atlas& atlas, const platform::Input* input)
    : stage_(stage), atlas_(atlas) {
    inst = this;
    // The plate reads input through this static pointer and does nothing while it is null.
    SwipePlate::input = input;
    if (const ui::LayoutLibrary* lib = ui::LayoutLibrary::current) {
        root = lib->Build("hud", stage.sceneRoot(), {&atlas, nullptr, nullptr});
    }
    if (!root) {
        platform::Log::Line("no \"hud\" layout: the game screen has no HUD and no swipe plate",
                            platform::LogLevel::Warning);
        // The object stays usable without a layout: inst is set and the element pointers are null,
        // which the methods check for. The steps below, among them the clock handler, are skipped.
        return;
    }
    swipePlate = Find("swipePlate");
    // Must come before AddCall at the end of the constructor, because the SwipePlate constructor
    // empties tapCalls and would drop the clock handler.
    if (swipePlate) swipePlate->Add<SwipePlate>();
    cogButton = Comp<ui::Button>(Find("cogButton"));
    resetButton = Comp<ui::Button>(Find("resetButton"));
    tutorialHolder = Find("tutorialHolder");
    debugInfo = Comp<ImageText>(Find("debugInfo"));
    roomScoreUI = Comp<ScoreUI>(Find("roomScore"));
    coinScoreUI = Comp<ScoreUI>(Find("coinScore"));
    levelNumber = Comp<ScoreUI>(Find("levelNumber"));
    clockButton = Comp<ui::Image>(Find("clockButton"));
    clockUI = Comp<ImageText>(Find("clockButton/clock"));
    weaponPlate = Comp<ui::Image>(Find("weaponPlate"));
    weapon = Comp<ui::Image>(Find("weaponPlate/weapon"));
    weaponAnimator = Comp<ui::Animator>(Find("weaponPlate"));
    weaponCharges = Comp<ScoreUI>(Find("weaponPlate/charges"));

    // The room score sits lower on a long screen, clear of its rounded corners.
    if (ui::Element* e = Find("roomScore")) {
        e->SetAnchor(ui::Anchor::Top, CameraControl::IsLongScreen() ? 38 : 28);
        e->MarkLayoutDirty();
    }
    if (cogButton) {
        // The listeners capture nothing and look the controller up when clicked, so they do not
        // hold on to one that has since been replaced.
        cogButton->AddListener([] {
            SoundManager::UIButtonSound();
            if (GameController::inst) GameController::inst->PauseGame();
        });
    }
    if (resetButton) {
        resetButton->AddListener([] {
            SoundManager::UIButtonSound();
            if (GameController::inst) GameController::inst->Reset(false);
        });
    }
    if (debugInfo) debugInfo->SetVisible(false);

    // The endless notice, once per installation, for a player who already has a best room.
    if (GameController::Value(GameController::roomBest) > 0 && GameController::mode == GameController::Mode::ENDLESS &&
        SavedProgress::Int(keys::kEndlessNotification, 0) <= 1) {
        if (openEndlessNotice) {
            openEndlessNotice();
        } else {
            platform::Log::Line("no endless notice pop-up is installed: it is not shown");
        }
    }
    // The panel stands still until SelectWeapon picks a weapon that has an animation trigger.
    if (weaponAnimator) weaponAnimator->enabled = false;
    if (weapon) weapon->SetFlash(0);
    SavedProgress::SetInt(keys::kEndlessNotification, 2);

    clockVis = SavedProgress::Int(keys::kClockVis, 0) != 0;
    ShowClock(clockVis);
    SwipePlate::AddCall([this] { ClockTap(); });
}

GameUI::~GameUI() {
    if (inst == this) inst = nullptr;
    // The clock handler captured this object, so it must be gone before the object is. If the
    // plate went first, its destructor has already emptied the list.
    if (SwipePlate::inst) SwipePlate::tapCalls.clear();
    SwipePlate::input = nullptr;
}

ui::Element* GameUI::Find(const char* path) const {
    return root ? ui::Element::Find(root->node(), path) : nullptr;
}

void GameUI::ShowClock(bool shown) {
    if (clockUI) clockUI->SetVisible(shown);
    // The button is made transparent and not switched off: ClockTap still needs its rectangle to
    // find the corner while the clock is hidden.
    if (clockButton) clockButton->SetAlpha(shown ? 1.f : 0.f);
}

void GameUI::Update() {
    // A tap sets this to 10 and each frame takes one off, so a second tap counts after nine
    // updates (1 left) but not after ten (0).
    if (clockTap > 0) --clockTap;
    if (clockUI && clockUI->visible())
        clockUI->SetText(ui::FormatTime(ui::WallClock::Current().Now(), '.'));
    if (flashRunning_) StepFlash();
    // The panel's animator shows its first state when it starts; a still panel keeps its weapon's.
    if (weaponPlate && plateSprite_ && (!weaponAnimator || !weaponAnimator->enabled) &&
        weaponPlate->sprite() != plateSprite_)
        weaponPlate->SetSprite(plateSprite_);
    if (const GameController* gc = GameController::inst; gc && levelNumber) {
        levelNumber->SetVisible(gc->levelNumberVisible);
        if (gc->levelNumberVisible) levelNumber->SetAlpha(gc->levelNumberAlpha);
    }
}

// The paused test keeps a game that is already paused from being paused again when focus loss and
// app pause arrive in separate steps.
void GameUI::OnAppEvents(const platform::AppEvents& e) {
    // (The checkpoint is stored by the engine's lifecycle hook, at once.) The game pauses itself under its pause pop-up when the app is left.
    if ((e.focusLost || e.paused) && GameController::inst && !GameController::inst->paused)
        GameController::inst->PauseGame();
}

// --- the controller's HUD ---

void GameUI::NewGameHud(GameController& gc) {
    if (GameController::mode == GameController::Mode::ENDLESS) {
        if (levelNumber) levelNumber->SetImage(OrTest(Lib::inst ? Lib::inst->endless : nullptr));
        if (roomScoreUI) {
            // UpdateScoreText may replace these lists with gold digits. The first endless game
            // copies the layout's own digits before that can happen on this HUD, and later ones
            // start from the copy.
            if (!roomDigitsKept_) {
                roomDigits_ = roomScoreUI->sprites;
                roomSmallDigits_ = roomScoreUI->smallSprites;
                roomDigitsKept_ = true;
            } else {
                roomScoreUI->sprites = roomDigits_;
                roomScoreUI->smallSprites = roomSmallDigits_;
            }
            roomScoreUI->SetVisible(true);
            roomScoreUI->UpdateDigits();
        }
        if (coinScoreUI) coinScoreUI->SetVisible(true);
    } else {
        if (roomScoreUI) roomScoreUI->SetVisible(false);
        if (coinScoreUI) coinScoreUI->SetVisible(false);
        // selectedLevelN counts from 0 and the player sees 1 for it.
        if (levelNumber) levelNumber->SetValue(GameController::selectedLevelN + 1);
        if (showTutorial && GameController::selectedLevelN == 0) InitTutorial();
    }
    (void)gc;
}

void GameUI::UpdateScoreText(GameController&) {
    if (GameController::mode == GameController::Mode::ENDLESS && roomScoreUI) {
        // A gold set is used when it holds a sprite for each of the ten digits; otherwise the
        // present ones stay. The large and small sets are checked separately, so gold large digits
        // can go with plain small ones.
        if (GameController::paidGame && Lib::inst && Lib::inst->goldDigitsLarge().size() == 10) {
            roomScoreUI->sprites = Lib::inst->goldDigitsLarge();
            if (Lib::inst->goldDigitsSmall().size() == 10) roomScoreUI->smallSprites = Lib::inst->goldDigitsSmall();
        }
        roomScoreUI->SetValue(GameController::Value(GameController::roomScore));
    }
    // Runs in every mode, so the coin count is up to date even while NewGameHud has hidden it.
    if (coinScoreUI) coinScoreUI->SetValue(GameController::Value(GameController::totalCoins));
}

// --- the weapon panel ---

void GameUI::SelectWeapon(WeaponType type, int32_t charges, bool flash) {
    if (weaponCharges) {
        // Zero hides the counter. A negative count writes no number, whereas SetWeaponCharge turns
        // it into 0.
        weaponCharges->SetVisible(charges != 0);
        if (charges > 0) weaponCharges->SetValue(charges);
    }
    // Switched off first, so that a plain weapon chosen after an animated one gets a still panel.
    // It comes back on below just for looks that name a trigger.
    if (weaponAnimator) weaponAnimator->enabled = false;
    const WeaponLooks looks = LooksOf(type);
    if (looks.trigger && weaponAnimator) {
        weaponAnimator->SetTrigger(looks.trigger);
        weaponAnimator->enabled = true;
    }
    if (weapon) {
        weapon->SetEnabled(true);
        weapon->SetSprite(OrTest(looks.icon));
        weapon->SetNativeSize();
    }
    if (weaponPlate) {
        weaponPlate->SetEnabled(true);
        // Remembered so that Update can put the plate back if the sprite changes while the
        // animator is off.
        plateSprite_ = OrTest(looks.plate);
        weaponPlate->SetSprite(plateSprite_);
    }
    if (flash) WeaponPanelFlash();
}

void GameUI::SetWeaponCharge(int32_t charges, bool flash) {
    if (weaponCharges) weaponCharges->SetValue(std::max(0, charges));
    if (flash) WeaponPanelFlash();
}

void GameUI::WeaponPanelFlash() {
    // A flash asked for during another one starts again at full strength. The running one then
    // carries on from Update; calling StepFlash here as well would use up two steps in one frame.
    flashFade = FLASH_FADE;
    if (flashRunning_) return;
    flashRunning_ = true;
    StepFlash();
}

void GameUI::StepFlash() {
    if (flashFade <= 0) {
        flashRunning_ = false;
        return;
    }
    // f falls from 1 in tenths and is eased, so the flash stays bright at first and drops faster
    // towards the end: 10 left gives 1, 9 gives 0.99, 5 gives 0.75 and 2 gives 0.36. With 1 left
    // the amount is forced to 0, so the icon does not keep a faint tint.
    const float f = float(flashFade) / float(FLASH_FADE);
    float amount = 1 - (1 - f) * (1 - f);
    if (--flashFade == 0) {
        amount = 0;
        flashRunning_ = false;
    }
    if (weapon) weapon->SetFlash(amount);
}

// SelectWeapon switches the icon and the plate on again; SetWeaponCharge alone does not.
void GameUI::HideWeapon() {
    if (weapon) weapon->SetEnabled(false);
    if (weaponPlate) weaponPlate->SetEnabled(false);
    if (weaponAnimator) weaponAnimator->enabled = false;
    if (weaponCharges) weaponCharges->SetVisible(false);
}

// --- the hint ---

void GameUI::InitTutorial() {
    // A new game of level 1 while its hint is still up keeps that one.
    if (fadeTutorial) return;
    const ui::LayoutLibrary* lib = ui::LayoutLibrary::current;
    ui::Element* hint = lib && tutorialHolder ? lib->Instantiate("swipeHint", tutorialHolder->node(), {&atlas_, nullptr, nullptr})
                                              : nullptr;
    fadeTutorial = hint ? hint->Get<FadeImages>() : nullptr;
    if (!fadeTutorial) {
        // A hint without FadeImages could not be faded out by KillTutorial, so it is removed at
        // once. Clearing showTutorial also stops further attempts and makes the tutorialHintsOn
        // hook answer false.
        if (hint) hint->node().Destroy();
        showTutorial = false;
        return;
    }
    hint->position = {0, 0};
    hint->MarkLayoutDirty();
}

void GameUI::KillTutorial() {
    // Cleared even when no hint is up, so that a later game of the first level does not bring one.
    showTutorial = false;
    if (!fadeTutorial) return;
    fadeTutorial->Fade();
    // Dropped as soon as the fade is started, so tutorialShown() turns false without waiting for
    // it to end.
    fadeTutorial = nullptr;
}

void GameUI::HideUI() {
    const platform::Sprite* blank = Lib::inst ? Lib::inst->blank : nullptr;
    for (ui::Button* b : {cogButton, resetButton}) {
        if (ui::Image* img = b ? b->image() : nullptr) {
            img->SetSprite(blank);
            // The sprites of the other states go blank too, or hovering over or pressing the
            // button would bring its art back.
            b->highlightedSprite = b->pressedSprite = b->disabledSprite = blank;
            b->ApplyLook();
        }
    }
    for (ScoreUI* s : {roomScoreUI, coinScoreUI, levelNumber})
        if (s) s->SetVisible(false);
    if (clockUI) clockUI->SetVisible(false);
}

// --- the clock ---

void GameUI::ClockTap() {
    if (!clockButton) return;
    const ui::Rect r = clockButton->element().CanvasRect();
    const Vec2 p = SwipePlate::mouseDownPos;
    // The edges themselves count as outside. Both sides are in UI units: mouseDownPos was
    // converted when the press was taken.
    const bool inside = p.x > r.Left() && p.x < r.Right() && p.y > r.Bottom() && p.y < r.Top();
    // A tap elsewhere neither toggles the clock nor cuts short a window that is already running.
    if (!inside) return;
    if (clockTap > 0) {
        clockVis = !clockVis;
        ShowClock(clockVis);
        SavedProgress::SetInt(keys::kClockVis, clockVis ? 1 : 0);
    }
    // Set after a toggle as well as after a first tap, so a third quick tap toggles the clock
    // back.
    clockTap = CLOCK_TAP_DELAY;
}

// --- the checkpoint ---

void GameUI::CheckpointSave() {
    // Nothing is stored outside tutorial mode or while no level is selected (a negative index).
    if (GameController::mode != GameController::Mode::TUTORIAL || GameController::selectedLevelN < 0) return;
    const std::string at = keys::StoredPos(Map::playerStart);
    SavedProgress::SetText(keys::kCheckpointStart, at);
    SavedProgress::SetInt(keys::kCheckpointLevel, GameController::selectedLevelN);
    // Written out at once, so the start and its level are stored together without waiting for a
    // later save.
    SavedProgress::Flush();
    platform::Log::Line("Checkpoint save on " + std::to_string(GameController::selectedLevelN) + " at " + at);
}

void GameUI::ClearCheckpoint() {
    if (GameController::mode != GameController::Mode::TUTORIAL) return;
    // The stored level number is left as it is.
    SavedProgress::SetText(keys::kCheckpointStart, "");
}

void GameUI::ResetClassState() {
    showTutorial = true;
    inst = nullptr;
    // The plate's static data is reset along with the HUD's. openEndlessNotice is left alone,
    // since the pop-ups install it once.
    SwipePlate::ResetClassState();
}

// --- the seams ---

void InstallHudSeams() {
    ControllerSeams& s = GameController::seams;
    s.updateScoreText = [](GameController& gc) {
        if (GameUI::inst) GameUI::inst->UpdateScoreText(gc);
    };
    s.newGameHud = [](GameController& gc) {
        if (GameUI::inst) GameUI::inst->NewGameHud(gc);
    };
    // On while the first level's hint is up: the level number then waits.
    s.tutorialHintsOn = [] { return GameUI::showTutorial && GameUI::inst && GameUI::inst->tutorialShown(); };
    s.removeTutorialHint = [] {
        if (GameUI::inst) GameUI::inst->KillTutorial();
    };
    Player::hud.selectWeapon = [](WeaponType type, int32_t charges, bool flash) {
        if (GameUI::inst) GameUI::inst->SelectWeapon(type, charges, flash);
    };
    Player::hud.setWeaponCharge = [](int32_t charges, bool flash) {
        if (GameUI::inst) GameUI::inst->SetWeaponCharge(charges, flash);
    };
    Player::hud.weaponPanelFlash = [] {
        if (GameUI::inst) GameUI::inst->WeaponPanelFlash();
    };
    // Points at a static member, so the pointer stays valid when plates come and go and need not
    // be set again for a new screen.
    Player::swipeSource = &SwipePlate::swipe;
}

}  // namespace tc
