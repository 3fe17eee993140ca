#pragma once
// The screens as the executable sees them: the game controller's hooks into the scene flow
// (transitions, scene changes, the level table), the per-frame step of the screen that is up and
// of the transition overlays, and the reset of all of it for a fresh run.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "ui/transition_canvas.h"

namespace platform {
class Assets;
class Input;
class Stage;
class Atlas;
}  // namespace platform

namespace tc {

// A screen's controller: made when its scene is built, stepped once per frame while it is up.
class Screen {
  public:
    virtual ~Screen() = default;
    virtual void Update() {}
};

// The scene names the screens use.
inline constexpr const char* kIntroScene = "Intro";
inline constexpr const char* kTitleScene = "Title";
inline constexpr const char* kModeSelectScene = "ModeSelect";
inline constexpr const char* kLevelSelectScene = "LevelSelect";
inline constexpr const char* kMainScene = "Main";
inline constexpr const char* kCongratsScene = "Congrats";
inline constexpr const char* kFailEndlessScene = "FailEndless";
inline constexpr const char* kSettingsScreenScene = "Settings";

// The controller of a screen scene ("Intro", "Title", "ModeSelect", "LevelSelect",
// "Congrats", "FailEndless", "Settings"), built into the stage's fresh scene tree; null for any other name.
std::unique_ptr<Screen> MakeScreen(std::string_view name, platform::Stage& stage, const platform::Atlas& atlas,
                                   const platform::Assets& assets);

// The transition overlay's look, drawn from the atlas's sprites.
TransitionCanvas::Template OverlayTemplate(const platform::Atlas& atlas);

// Installs the controller's seams that the screens fill: whether a transition runs, a transition
// with an action behind it, a change of scene, a won tutorial level, and the HUD's.
void InstallScreenSeams();

// The transition overlays' frame (after the screen's or the game's own).
void StepTransitions();

// Every piece of the screens' class-level state back to a fresh process's: no overlay, the
// start-up not run, no level tables, no text font map, no frame count. ResetProcessState runs
// it as well.
void ResetScreenState();

}  // namespace tc
