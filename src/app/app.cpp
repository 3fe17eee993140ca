#include "app/app.h"

#include "actors/actor.h"
#include "actors/player.h"
#include "app/test_board.h"
#include "audio/clip_library.h"
#include "audio/sound_manager.h"
#include "board/map.h"
#include "core/dirs.h"
#include "core/rng.h"
#include "engine/game_controller.h"
#include "engine/wiring.h"
#include "services/achievements.h"
#include "services/saved_progress.h"
#include "gfx/lib.h"
#include "platform/atlas_builder.h"
#include "platform/log.h"
#include "platform/paths.h"

namespace tc {

AppContext::AppContext() = default;
AppContext::~AppContext() {
    EndGameScene(*this);
}

namespace {

// The parts of the game's one-time start-up that exist, in their order: the achievement state,
// the generator's seed (the clock's unless one is given), with sound every clip and the sound
// manager (which reads the mute switches), then the stored scores. (The rotation constants and
// fade tables are constants; the kinds are wired in by StartUp.)
void InitGameOnce(AppContext& app, platform::Engine& engine) {
    SavedProgress::store = &app.prefs;
    Achievements::Init();
    Rng::Init(app.seed.value_or(0));
    if (app.sound) {
        ClipRenderer renderer;
        renderer.Start(app.assets);
        ClipSet clips = renderer.Finish();
        for (const std::string& e : clips.errors) platform::Log::Line(e, platform::LogLevel::Warning);
        for (platform::AudioClip& c : clips.clips) engine.audio().AddClip(std::move(c));
        SoundManager::Init(engine.audio(), app.prefs, &engine.stage.persistentRoot());
    }
    SavedProgress::CheckStored();
    GameController::InitScores();
}

}  // namespace

void EndGameScene(AppContext& app) {
    if (!app.game) return;
    app.game->EndScene();
    app.game.reset();
    Player::inputSource = nullptr;
}

void BuildGameScene(AppContext& app, platform::Engine& engine, platform::Stage& stage) {
    EndGameScene(app);
    app.lib = std::make_unique<Lib>();
    app.lib->Fill(app.atlas);
    Lib::Init(app.lib.get());
    if (!app.initialised) {
        InitGameOnce(app, engine);
        app.initialised = true;
    }
    app.game = std::make_unique<GameController>(stage);
    app.game->input = &engine.input;
    app.game->assets = &app.assets;
    // The level given on the command line; the mode is the one chosen last.
    GameController::selectedLevel = app.level;
    app.game->StartScene();
    // The game's music, except on the test board.
    if (app.sound && Map::name != "test") SoundManager::PlayMusic("marrowv4");
}

void GameStep(AppContext& app, platform::Engine& engine) {
    if (app.sound) SoundManager::HandleAppEvents(engine.events);
    // Leaving the app may be the end of the process: what the run earned goes to disk first.
    const platform::AppEvents& e = engine.events;
    if (e.focusLost || e.paused || e.quit) SavedProgress::Flush();
    if (app.game && engine.scenes.ActiveName() == kGameScene) app.game->Update();
    // Loop fades advance once per frame, after the frame's game work.
    if (app.sound) SoundManager::Update();
}

bool StartUp(const Options& options, std::string_view argv0, std::string_view sourceAssets, AppContext& app,
             std::string& error) {
    app.options = options;
    // The game's own kinds and hooks, before any board is made.
    Wiring::InstallGame();

    platform::RootChoice root =
        platform::FindAssetRoot(options.assetsDir, platform::ExecutableDir(argv0), sourceAssets);
    if (!root.ok()) {
        error = root.error;
        return false;
    }
    if (!app.assets.SetRoot(root.dir)) {
        error = "asset folder " + root.dir + " is not a folder";
        return false;
    }

    // Tools that only read assets need no saved progress.
    bool needsData = options.dumpAtlas.empty() && !options.checkAssets && options.checkLevel.empty() &&
                     options.exportAudio.empty() && options.levelToXml.empty() && options.levelToText.empty() &&
                     options.solve.empty();
    platform::DirResult data = needsData ? platform::DataDir(options.dataDir) : platform::DirResult{};

    if (!data.error.empty()) {
        error = data.error;
        return false;
    }
    app.dataDir = data.dir;
    if (needsData) app.prefs.Open(app.dataDir + "/prefs.sqlite");

    app.spriteErrors.clear();
    std::vector<platform::SpriteFile> files =
        platform::ReadSpriteFolder(app.assets.root() + "/sprites", app.spriteErrors);
    app.atlas = platform::BuildAtlas(files, app.spriteErrors);
    for (const platform::SpriteError& e : app.spriteErrors)
        platform::Log::Line(platform::FormatSpriteError(e), platform::LogLevel::Warning);
    // The scene sets every later library builds; a bad row is left out and logged, like a bad
    // sprite file.
    for (const std::string& e : Lib::LoadSceneTable(app.assets).errors)
        platform::Log::Line(e, platform::LogLevel::Warning);
    return true;
}

std::vector<std::string> SceneNames() {
    return {kGameScene, kTestBoardScene};
}

std::string SceneNameList() {
    std::string list;
    for (const std::string& name : SceneNames()) list += (list.empty() ? "" : ", ") + name;
    return list;
}

void RegisterSceneBuilders(AppContext& app, platform::Engine& engine) {
    engine.scenes.Register(kTestBoardScene, [&app](platform::Stage& stage) {
        EndGameScene(app);
        BuildTestBoard(stage, app.atlas);
    });
    engine.scenes.Register(kGameScene,
                           [&app, &engine](platform::Stage& stage) { BuildGameScene(app, engine, stage); });
    engine.onStep = [&app](platform::Engine& e) { GameStep(app, e); };
}

bool RegisterScenes(AppContext& app, platform::Engine& engine, std::string& error) {
    RegisterSceneBuilders(app, engine);
    std::string first = app.options.scene.empty() ? kStartScene : app.options.scene;
    if (!engine.scenes.CanLoad(first)) {
        error = "no scene named '" + first + "' (the scenes are " + SceneNameList() + ")";
        return false;
    }
    return engine.scenes.LoadNow(first, engine.stage);
}

}  // namespace tc
