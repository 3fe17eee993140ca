#pragma once
// The game screen's UI layer over the board: the cog (pause) and reset buttons, the room score at
// the top, the coin score at the bottom, the level number, the optional clock, the weapon panel
// with its charges and flash, and on the first level a hint that shows how to move. Under all of
// it lies the swipe plate, a full-screen surface that turns a finger or mouse drag into one of
// the four board directions, which the player reads each turn, and that calls its tap handlers
// on every accepted press. GameUI also saves the tutorial checkpoint when the app is left.
//
// Presses and drags are measured in UI units (art texels of the screen-fixed UI canvas), never
// through the game camera: the camera follows the player, so a still finger would seem to drift
// a cell every move.
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "actors/weapon_shapes.h"
#include "board/tile.h"
#include "platform/atlas.h"
#include "platform/input.h"
#include "platform/math.h"
#include "platform/node.h"
#include "platform/ui/canvas.h"
#include "platform/ui/element.h"
#include "platform/ui/widgets.h"

namespace tc {

class FadeImages;
class GameController;
class ImageText;
class ScoreUI;

// The swipe plate. One per game screen; its data is class-level, as the player reads it.
class SwipePlate : public platform::ui::Component {
  public:
    using TapCall = std::function<void()>;

    // A drag longer than this (UI units; a cell is 16) is a swipe.
    static constexpr float SWIPE_TOLERANCE = 6;
    // Presses in the top or bottom band this high (UI units) are ignored.
    static constexpr float SWIPE_BORDER = 12;

    static inline SwipePlate* inst = nullptr;
    // Pointer positions in UI units (origin the screen's centre, y up).
    static inline platform::Vec2 mousePos;
    static inline platform::Vec2 mouseDownPos;
    static inline platform::Vec2 mouseV;
    // A press that began inside the swipe area is held.
    static inline bool mouseDown = false;
    // The direction of the current drag, or NONE; the player reads it.
    static inline Tile::Dir swipe = Tile::NONE;
    // A touch has been seen: from then on the plate reads touches, not the mouse.
    static inline bool touchDevice = false;
    static inline std::vector<TapCall> tapCalls;
    // The frame's input (the game screen sets it).
    static inline const platform::Input* input = nullptr;

    SwipePlate();
    ~SwipePlate() override;

    static void AddCall(TapCall call) { tapCalls.push_back(std::move(call)); }
    // mousePos := the first touch (touch device) or the mouse, in UI units.
    static void UpdateMousePos();
    // A UI position lies outside the top and bottom bands of the UI screen.
    static bool IsInsideSwipeArea(platform::Vec2 uiPos);
    // The direction a drag by v gives: NONE up to the tolerance, ties to UP or DOWN.
    static Tile::Dir DirOf(platform::Vec2 v);
    static void ResetClassState();

    bool WantsPointer() const override { return true; }
    void OnPointerDown(const platform::ui::PointerEvent&) override;
    void Update() override;
};

// The clock's component in the layout; it carries no behaviour.
class ClockUI : public platform::ui::Component {};

class GameUI {
  public:
    static constexpr float PAUSE_BUTTON_INSET = 5;
    static constexpr int32_t FLASH_FADE = 10;
    static constexpr int32_t CLOCK_TAP_DELAY = 10;

    // The hint may still be shown; once cleared it stays cleared for the process.
    static inline bool showTutorial = true;
    // The HUD of the game screen that is up (null: none).
    static inline GameUI* inst = nullptr;
    // Opens the endless notice pop-up: wiring the pop-ups install, kept across resets (with none,
    // a log line says so).
    static inline std::function<void()> openEndlessNotice;

    // Builds the "hud" layout under the stage's scene root and sets it up for the screen.
    GameUI(platform::Stage& stage, const platform::Atlas& atlas, const platform::Input* input);
    ~GameUI();
    GameUI(const GameUI&) = delete;
    GameUI& operator=(const GameUI&) = delete;

    // Once per frame after the controller: the clock tap window, the clock text, the weapon
    // flash, the level number's fade.
    void Update();
    // The step's lifecycle events: leaving the app pauses the game.
    void OnAppEvents(const platform::AppEvents& events);

    // --- what the controller and the player ask of it ---
    void NewGameHud(GameController& gc);
    void UpdateScoreText(GameController& gc);
    void SelectWeapon(WeaponType type, int32_t charges, bool flash);
    void SetWeaponCharge(int32_t charges, bool flash);
    void WeaponPanelFlash();
    void HideWeapon();
    void InitTutorial();
    void KillTutorial();
    void HideUI();
    // The plate's tap handler: two taps on the clock corner within CLOCK_TAP_DELAY frames toggle it.
    void ClockTap();
    bool tutorialShown() const { return fadeTutorial != nullptr; }

    // The stored tutorial checkpoint: the player's start and the level (tutorial mode only).
    static void CheckpointSave();
    static void ClearCheckpoint();
    static void ResetClassState();

    // --- the layout's parts ---
    platform::ui::Element* root = nullptr;
    platform::ui::Element* swipePlate = nullptr;
    platform::ui::Button* cogButton = nullptr;
    platform::ui::Button* resetButton = nullptr;
    platform::ui::Element* tutorialHolder = nullptr;
    ImageText* debugInfo = nullptr;
    ScoreUI* roomScoreUI = nullptr;
    ScoreUI* coinScoreUI = nullptr;
    ScoreUI* levelNumber = nullptr;
    ImageText* clockUI = nullptr;
    platform::ui::Image* clockButton = nullptr;
    FadeImages* fadeTutorial = nullptr;
    platform::ui::Image* weapon = nullptr;
    platform::ui::Image* weaponPlate = nullptr;
    platform::ui::Animator* weaponAnimator = nullptr;
    ScoreUI* weaponCharges = nullptr;

    int32_t flashFade = 0;
    int32_t clockTap = 0;
    bool clockVis = false;

  private:
    void StepFlash();
    void ShowClock(bool shown);
    platform::ui::Element* Find(const char* path) const;

    platform::Stage& stage_;
    const platform::Atlas& atlas_;
    bool flashRunning_ = false;
    const platform::Sprite* plateSprite_ = nullptr;
    // The room score's own digits, remembered at the first endless game (gold digits undone).
    std::vector<const platform::Sprite*> roomDigits_, roomSmallDigits_;
    bool roomDigitsKept_ = false;
};

// Installs the HUD's hooks: the controller's HUD seams, the player's weapon panel and its swipe
// source. Each acts on GameUI::inst and does nothing without one.
void InstallHudSeams();

}  // namespace tc
