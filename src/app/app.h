#pragma once
// What the executable sets up before the first frame, with no window involved: the asset root,
// the data folder and its preference store, and the sprite atlas; and the scenes it knows,
// among them the game scene that runs the controller.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/options.h"
#include "platform/assets.h"
#include "platform/atlas.h"
#include "platform/engine.h"
#include "platform/prefs.h"
#include "platform/sprite_format.h"
#include "platform/ui/layout.h"
#include "ui/screen_host.h"
#include "ui/screens.h"

namespace tc {

class GameController;
class GameUI;
class Lib;

struct AppContext {
    AppContext();
    ~AppContext();
    AppContext(const AppContext&) = delete;
    AppContext& operator=(const AppContext&) = delete;

    Options options;
    platform::Assets assets;
    // The folder of --levels (no root: the tutorial's levels are under the assets' Levels/).
    platform::Assets levelAssets;
    std::string dataDir;
    platform::Prefs prefs;
    platform::Atlas atlas;
    std::vector<platform::SpriteError> spriteErrors;
    // The screen layouts under assets/Layouts (LayoutLibrary::current points here) and what was
    // wrong with them when they were read.
    platform::ui::LayoutLibrary layouts;
    std::vector<platform::ui::LayoutError> layoutErrors;

    // --- the game scene ---
    // The level the command line names (none: the level table's, or "Levels/test").
    std::optional<platform::TextAsset> level;
    // The game scene plays the endless dungeon instead of a level.
    bool endless = false;
    // The generator's seed for the one-time start-up; none (or 0) seeds from the clock.
    std::optional<uint32_t> seed;
    // Synthesize every clip and start the sound manager at start-up (the window does; headless
    // runs go silent, which changes nothing on the board).
    bool sound = false;
    std::unique_ptr<Lib> lib;
    std::unique_ptr<GameController> game;
    // The game screen's HUD and swipe plate (made before the controller's first game).
    std::unique_ptr<GameUI> hud;
    // The controller of the screen that is up, when it is not the game.
    std::unique_ptr<Screen> screen;
    // What the screens reach of the engine (installed as ScreenHost::inst by RegisterSceneBuilders).
    ScreenHost host;
};

// Finds the asset root and the data folder, opens the preference store and builds the atlas.
// A bad sprite file is not fatal (its errors are logged and the test sprite stands in); no asset
// root or no usable data folder is: returns false with one line in error.
// sourceAssets is the source tree's asset folder ("" when there is none).
bool StartUp(const Options& options, std::string_view argv0, std::string_view sourceAssets, AppContext& app,
             std::string& error);

// Reads the screen layouts of the asset root (the game's UI components known to the reader) and
// makes them the UI's; bad files are logged and left out. StartUp runs it.
void LoadLayouts(AppContext& app);
// Gives the UI's focus mark the atlas's corner sprite (LoadLayouts does; a headless run does
// again after its process reset).
void InstallFocusMark(const AppContext& app);

// Registers the scenes the executable knows, runs the start-up of the screens and loads the
// first one (FirstScene of the options). The engine's step runs the controller of the screen
// that is up, then the transition overlays.
bool RegisterScenes(AppContext& app, platform::Engine& engine, std::string& error);

// Registers the scenes and the engine's step, fills in the screens' host and runs the screens'
// start-up (InitGame::Go), without loading any scene. The level the command line names becomes
// the selected level.
void RegisterSceneBuilders(AppContext& app, platform::Engine& engine);
// The names of the scenes RegisterSceneBuilders registers, in that order; and the same as one
// line ("Intro, Title, ...") for messages.
std::vector<std::string> SceneNames();
std::string SceneNameList();

// The game scene: the asset library from the atlas, the screens' start-up, then a controller
// over the stage that starts a new game of the selected level.
void BuildGameScene(AppContext& app, platform::Engine& engine, platform::Stage& stage);
// One engine step: the frame's flush on leaving the app, the UI, the controller of the screen
// that is up (the game's frame entry and its HUD in "Main", which pauses the game when the app
// is left), the transition overlays, the sound fades.
void GameStep(AppContext& app, platform::Engine& engine);
// The app is being left or closed (the engine tells at once, step or no step): the tutorial
// checkpoint of the game screen is stored and the store flushed.
void OnLifecycle(AppContext& app, platform::Engine& engine, const platform::AppEvents& events);
// The game scene ends: the HUD, the controller and its board go.
void EndGameScene(AppContext& app);
// Whatever screen is up goes (before its scene's tree is thrown away).
void EndScreens(AppContext& app);

}  // namespace tc
