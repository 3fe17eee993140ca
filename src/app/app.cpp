#include "app/app.h"

#if defined(__GLIBC__)
#include <malloc.h>
#endif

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
#include "ui/init_game.h"
#include "ui/level_table.h"
#include "ui/pop_up.h"
#include "ui/service_overlays.h"
#include "ui/screens.h"
#include "gfx/lib.h"
#include "platform/atlas_builder.h"
#include "platform/log.h"
#include "platform/paths.h"
#include "platform/threads.h"
#include "platform/ui/canvas.h"
#include "ui/components.h"
#include "ui/game_ui.h"

namespace tc {

AppContext::AppContext() = default;
AppContext::~AppContext() {
    EndScreens(*this);
    if (ScreenHost::inst == &host) ScreenHost::inst = nullptr;
}

namespace {

// Gives the pages of what start-up has freed back to the system: the allocator keeps freed
// memory for later use otherwise, and the synthesizer's buffers are large.
void ReturnFreedMemory() {
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
}

// Buffers of 256 kB and more get a mapping of their own, which goes back to the system when
// they are freed, and a heap keeps at most 1 MB free at its top. Left to itself the allocator
// raises both limits to the size of the first large buffer freed, so the synthesizer's buffers
// would stay resident for good in the heaps of the threads that rendered them.
void TuneAllocator() {
#if defined(__GLIBC__)
    mallopt(M_MMAP_THRESHOLD, 256 * 1024);
    mallopt(M_TRIM_THRESHOLD, 1024 * 1024);
#endif
}

// Every clip synthesized and the sound manager started (it reads the mute switches).
void InitSound(AppContext& app, platform::Engine& engine) {
    if (!app.sound) return;
    auto renderer = std::make_unique<ClipRenderer>();
    renderer->Start(app.assets);
    if (platform::WorkerThreads() == 1) {
        // On one thread the clips are rendered a little on each step (GameStep) instead of
        // holding up the first frame; a sound asked for before then has them finished at once.
        SoundManager::Init(engine.audio(), app.prefs, &engine.stage.persistentRoot());
        SoundManager::TakeClips(std::move(renderer));
        return;
    }
    ClipSet clips = renderer->Finish();
    for (const std::string& e : clips.errors) platform::Log::Line(e, platform::LogLevel::Warning);
    // Each clip is converted to the device's format as it is added, and its float samples go.
    for (platform::AudioClip& c : clips.clips) engine.audio().AddClip(std::move(c));
    clips = {};
    SoundManager::Init(engine.audio(), app.prefs, &engine.stage.persistentRoot());
    ReturnFreedMemory();
}

// How long each step may render clips still pending (a step is 33 ms).
constexpr double kClipSecondsPerStep = 0.008;

}  // namespace

void EndGameScene(AppContext& app) {
    app.hud.reset();
    if (!app.game) return;
    app.game->EndScene();
    app.game.reset();
    Player::inputSource = nullptr;
}

void EndScreens(AppContext& app) {
    // The pop-ups' nodes go with the scene's tree.
    PopUp::ResetClassState();
    ServiceOverlay::ResetClassState();
    app.screen.reset();
    EndGameScene(app);
}

void BuildGameScene(AppContext& app, platform::Engine& engine, platform::Stage& stage) {
    EndScreens(app);
    app.lib = std::make_unique<Lib>();
    app.lib->Fill(app.atlas);
    Lib::Init(app.lib.get());
    InitGame::Go(OverlayTemplate(app.atlas));
    app.game = std::make_unique<GameController>(stage);
    app.game->input = &engine.input;
    app.game->assets = &app.assets;
    // The HUD first: the new game sets it up and the player's weapon shows on it.
    app.hud = std::make_unique<GameUI>(stage, app.atlas, &engine.input);
    app.game->StartScene();
    // The game's music, except on the test board.
    if (app.sound && Map::name != "test") SoundManager::PlayMusic("marrowv4");
}

void GameStep(AppContext& app, platform::Engine& engine) {
    if (app.sound) {
        SoundManager::AdvanceClips(kClipSecondsPerStep);
        SoundManager::HandleAppEvents(engine.events);
    }
    // Leaving the app may be the end of the process: what the run earned goes to disk first.
    const platform::AppEvents& e = engine.events;
    if (e.focusLost || e.paused || e.quit) SavedProgress::Flush();
    if (app.game && engine.scenes.ActiveName() == kGameScene) {
        if (app.hud) app.hud->OnAppEvents(e);
        app.game->Update();
        if (app.hud) app.hud->Update();
    } else if (app.screen) {
        app.screen->Update();
    }
    // After the game's step: the controller has seen the frame's keys first.
    PopUp::StepAll(&engine.input);
    StepTransitions();
    // Loop fades advance once per frame, after the frame's game work.
    if (app.sound) SoundManager::Update();
}

void OnLifecycle(AppContext& app, platform::Engine& engine, const platform::AppEvents& events) {
    if (!(events.focusLost || events.paused || events.resumed || events.quit)) return;
    if (app.game && app.hud && engine.scenes.ActiveName() == kGameScene) GameUI::CheckpointSave();
    SavedProgress::Flush();
}

void LoadLayouts(AppContext& app) {
    // The screen layouts, with the game's UI components known to the reader; a bad file is
    // logged and left out, like a bad sprite file.
    RegisterUiComponents();
    app.layoutErrors.clear();
    app.layouts = platform::ui::LayoutLibrary();
    app.layouts.LoadFolder(app.assets, app.layoutErrors);
    for (const platform::ui::LayoutError& e : app.layoutErrors)
        platform::Log::Line(e.Format(), platform::LogLevel::Warning);
    platform::ui::LayoutLibrary::current = &app.layouts;
    platform::ui::UiSystem::Reset();
    InstallFocusMark(app);
}

void InstallFocusMark(const AppContext& app) {
    if (const platform::SpriteSheet* corner = app.atlas.Find("focusCorner"); corner && !corner->frames.empty())
        platform::ui::UiSystem::SetFocusMark(corner->frames.front());
}

bool StartUp(const Options& options, std::string_view argv0, std::string_view sourceAssets, AppContext& app,
             std::string& error) {
    app.options = options;
    TuneAllocator();
    // The game's own kinds and hooks, before any board is made; the screens' hooks into the game.
    Wiring::InstallGame();
    InstallScreenSeams();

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
    if (!options.levelsDir.empty() && !app.levelAssets.SetRoot(options.levelsDir)) {
        error = "--levels " + options.levelsDir + " is not a folder";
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
    LoadLayouts(app);
    return true;
}

std::vector<std::string> SceneNames() {
    return {kIntroScene,  kTitleScene,       kModeSelectScene,     kLevelSelectScene, kGameScene,
            kCongratsScene, kFailEndlessScene, kSettingsScreenScene, kTestBoardScene};
}

std::string SceneNameList() {
    std::string list;
    for (const std::string& name : SceneNames()) list += (list.empty() ? "" : ", ") + name;
    return list;
}

void RegisterSceneBuilders(AppContext& app, platform::Engine& engine) {
    engine.scenes.Register(kTestBoardScene, [&app](platform::Stage& stage) {
        EndScreens(app);
        BuildTestBoard(stage, app.atlas);
    });
    engine.scenes.Register(kGameScene,
                           [&app, &engine](platform::Stage& stage) { BuildGameScene(app, engine, stage); });
    for (const char* name : {kIntroScene, kTitleScene, kModeSelectScene, kLevelSelectScene, kCongratsScene,
                             kFailEndlessScene, kSettingsScreenScene}) {
        engine.scenes.Register(name, [&app, name](platform::Stage& stage) {
            EndScreens(app);
            app.screen = MakeScreen(name, stage, app.atlas, app.assets);
        });
    }
    // The old scene's controller lets go of its nodes before its tree is thrown away.
    engine.scenes.beforeLoad = [&app](const std::string&) { EndScreens(app); };
    // The UI takes its pointer, focus and layout work around the game's step, so a button
    // pressed this step acts in it and what the step builds is laid out before it is drawn.
    // The first screen is built for the real window (the engine has the camera fitted to it).
    platform::ui::UiSystem::LayoutAll(engine.stage);
    engine.onLifecycle = [&app](platform::Engine& e, const platform::AppEvents& events) { OnLifecycle(app, e, events); };
    engine.onStep = [&app](platform::Engine& e) {
        platform::ui::UiSystem::Step(e.stage, e.input);
        GameStep(app, e);
        platform::ui::UiSystem::LateStep(e.stage);
    };

    app.host.stage = &engine.stage;
    app.host.scenes = &engine.scenes;
    app.host.input = &engine.input;
    app.host.assets = &app.assets;
    app.host.levelAssets = app.levelAssets.root().empty() ? nullptr : &app.levelAssets;
    app.host.levelFolder = app.levelAssets.root().empty() ? "Levels" : "";
    app.host.seed = app.seed;
    app.host.initSound = [&app, &engine] { InitSound(app, engine); };
    app.host.quit = [&engine] { engine.RequestQuit(); };
    ScreenHost::inst = &app.host;
    PopUp::atlas = &app.atlas;
    ServiceOverlay::Install(&app.atlas);
    SavedProgress::store = &app.prefs;
    // Every scene, whichever opens first, starts from a started game.
    InitGame::Go(OverlayTemplate(app.atlas));
    if (app.endless) GameController::mode = GameController::Mode::ENDLESS;
    if (app.level) {
        // A level of the table keeps its place in it (the next level follows a win).
        GameController::selectedLevel = app.level;
        auto it = LevelSelectUI::NUM_LOOKUP.find(app.level->name);
        GameController::selectedLevelN = it == LevelSelectUI::NUM_LOOKUP.end() ? -1 : it->second;
    }
}

bool RegisterScenes(AppContext& app, platform::Engine& engine, std::string& error) {
    // The window has the atlas in its textures by now, and nothing reads the pixels again.
    if (!engine.backend().headless()) app.atlas.ReleasePixels();
    RegisterSceneBuilders(app, engine);
    const std::string first = FirstScene(app.options);
    if (!engine.scenes.CanLoad(first)) {
        error = "no scene named '" + first + "' (the scenes are " + SceneNameList() + ")";
        return false;
    }
    return engine.scenes.LoadNow(first, engine.stage);
}

}  // namespace tc
