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

namespace tc {

class GameController;
class Lib;

struct AppContext {
    AppContext();
    ~AppContext();
    AppContext(const AppContext&) = delete;
    AppContext& operator=(const AppContext&) = delete;

    Options options;
    platform::Assets assets;
    std::string dataDir;
    platform::Prefs prefs;
    platform::Atlas atlas;
    std::vector<platform::SpriteError> spriteErrors;

    // --- the game scene ---
    // The level the game scene plays (none: the map reads "Levels/test").
    std::optional<platform::TextAsset> level;
    // The game scene plays the endless dungeon instead of a level.
    bool endless = false;
    // The generator's seed for the one-time start-up; none (or 0) seeds from the clock.
    std::optional<uint32_t> seed;
    // Synthesize every clip and start the sound manager at start-up (the window does; headless
    // runs go silent, which changes nothing on the board).
    bool sound = false;
    // The one-time start-up has run (a fresh process, or a headless run after a process reset,
    // has it false).
    bool initialised = false;
    std::unique_ptr<Lib> lib;
    std::unique_ptr<GameController> game;
};

// Finds the asset root and the data folder, opens the preference store and builds the atlas.
// A bad sprite file is not fatal (its errors are logged and the test sprite stands in); no asset
// root or no usable data folder is: returns false with one line in error.
// sourceAssets is the source tree's asset folder ("" when there is none).
bool StartUp(const Options& options, std::string_view argv0, std::string_view sourceAssets, AppContext& app,
             std::string& error);

// Registers the scenes the executable knows and loads the first one (options.scene, or the
// default start scene). The engine's step runs the game scene's controller while that scene is
// the active one.
bool RegisterScenes(AppContext& app, platform::Engine& engine, std::string& error);

// Registers the scenes and the engine's step without loading any.
void RegisterSceneBuilders(AppContext& app, platform::Engine& engine);
// The names of the scenes RegisterSceneBuilders registers, in that order; and the same as one
// line ("Game, testboard") for messages.
std::vector<std::string> SceneNames();
std::string SceneNameList();

// The game scene: the asset library from the atlas, the one-time start-up on its first load,
// then a controller over the stage that starts a new game of app.level.
void BuildGameScene(AppContext& app, platform::Engine& engine, platform::Stage& stage);
// The game's share of one engine step: the controller's frame entry, while the game scene is
// the active one.
void GameStep(AppContext& app, platform::Engine& engine);
// The game scene ends: the controller and its board go.
void EndGameScene(AppContext& app);

// The default first scene.
inline constexpr const char* kStartScene = kGameScene;

}  // namespace tc
