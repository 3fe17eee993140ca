// The game executable: command line, start-up, then the 30 fps loop on the window back end or
// headless.
#include <algorithm>
#include <chrono>
#include <functional>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/app.h"
#include "app/check_layouts.h"
#include "app/check_level.h"
#include "app/replay.h"
#include "app/soak.h"
#include "app/harness.h"
#include "app/level_text.h"
#include "app/options.h"
#include "app/solver.h"
#include "audio/wav_export.h"
#include "core/game_name.h"
#include "core/stored_keys.h"
#include "engine/game_controller.h"
#include "gfx/asset_check.h"
#include "platform/atlas_dump.h"
#include "platform/engine.h"
#include "platform/headless/headless_backend.h"
#include "platform/headless/headless_desktop.h"
#include "platform/input_script.h"
#include "platform/log.h"
#include "platform/png_write.h"
#include "platform/sdl/sdl_backend.h"
#include "platform/sdl/sdl_desktop.h"
#include "services/game_services.h"
#include "services/local_services.h"
#include "ui/transition_canvas.h"
#if defined(__EMSCRIPTEN__)
#include "platform/sqlite_file.h"
#include "platform/web/web_host.h"
#endif

#ifndef TILECRYPT_SOURCE_ASSETS
#define TILECRYPT_SOURCE_ASSETS ""
#endif

namespace {

int Fail(const std::string& message, int status = 1) {
    std::fprintf(stderr, "tilecrypt: %s\n", message.c_str());
    return status;
}

// A level that cannot be read ends the run with this status.
constexpr int kBadLevel = 3;

// Writes the dump to the file named by --dump ("-": stdout); false when it cannot be written.
bool WriteDumpTo(const std::string& where, const std::string& json) {
    if (where == "-") {
        std::fputs(json.c_str(), stdout);
        return std::fflush(stdout) == 0;
    }
    std::ofstream out(where, std::ios::binary | std::ios::trunc);
    out << json;
    out.close();
    return bool(out);
}

// The game played in the window from a --moves string or an --input script, one step per frame:
// each move goes in as key events in the window's own event queue when the game waits for input,
// and each scripted event on its frame, as if typed. Ends when the moves are done (and the
// script's last frame has run) and the game waits again (outside the game: once no transition
// runs), after --frames N (the screenshot's frame), or when the window closes.
void RunScriptedWindow(tc::AppContext& app, platform::Engine& engine, const platform::sdl::SdlBackend& window,
                       const platform::InputScript& script) {
    const tc::Options& o = app.options;
    tc::MovesPlayer moves(o.moves);
    const long long lastScripted = script.lastFrame();
    const bool untilIdle = o.screenshot.empty() && (!o.moves.empty() || (!script.empty() && o.frames == 0));
    long long seen = -1;
    while (!engine.quitRequested()) {
        if (o.frames > 0 && engine.stepCount() >= o.frames) break;
        if (engine.stepCount() != seen) {
            seen = engine.stepCount();
            const bool inGame = app.game && engine.scenes.ActiveName() == tc::kGameScene;
            const bool settled = !tc::TransitionCanvas::Running() && !engine.scenes.loading();
            if (seen > 0 && untilIdle && seen > lastScripted && settled &&
                (!inGame || moves.Done(app.game->state)))
                break;
            window.PushScripted(script, seen);
            if (engine.scenes.loading()) {
                // A new scene is coming: its board must not take the old board's move.
                if (std::optional<tc::MovesPlayer::Change> c = moves.Release()) window.PushKey(c->key, false);
            } else if (inGame)
                if (std::optional<tc::MovesPlayer::Change> c = moves.Next(app.game->state))
                    window.PushKey(c->key, c->pressed);
        }
        engine.Frame();
    }
}

// A replay played in the window, one step per frame: each recorded event is pushed on its frame
// and each recorded continue is called before its frame; every turn's board is checked against
// the recorded one. Ends at the recording's last frame, at the first difference, or when the
// window closes.
void RunReplayWindow(tc::AppContext& app, platform::Engine& engine, const platform::sdl::SdlBackend& window,
                     const tc::Replay& replay, tc::ReplayChecker& checker) {
    std::function<void(platform::Engine&)> inner = engine.onStep;
    bool stopped = false;
    engine.onStep = [&](platform::Engine& e) {
        const long long frame = e.stepCount();
        inner(e);
        const tc::GameController* gc =
            app.game && e.scenes.ActiveName() == tc::kGameScene ? app.game.get() : nullptr;
        if (!stopped && !checker.AfterStep(gc, frame)) {
            stopped = true;
            e.RequestQuit();
        }
    };
    long long seen = -1;
    while (!engine.quitRequested() && engine.stepCount() < replay.steps) {
        if (engine.stepCount() != seen) {
            seen = engine.stepCount();
            window.PushScripted(replay.script, seen);
            for (long long f : replay.continues)
                if (f == seen && app.game) app.game->Continue();
        }
        engine.Frame();
    }
    engine.onStep = inner;
}

// --record without a seed: one from the clock, so the replay can name it.
unsigned RecordSeed(const std::optional<unsigned>& seed) {
    if (seed && *seed != 0) return *seed;
    const auto now = std::chrono::steady_clock::now().time_since_epoch().count();
    return unsigned(now ^ (now >> 32)) | 1u;
}

// The replay of --record: what the command line plays.
tc::Replay RecordHeader(const tc::Options& o, const tc::AppContext& app) {
    tc::Replay r;
    r.seed = o.seed ? *o.seed : 0;
    r.endless = o.endless;
    r.level = o.level;
    if (!o.scene.empty() && o.scene != tc::kGameScene) r.scene = o.scene;
    if (o.level.empty() && !o.endless && o.scene.empty() && o.moves.empty()) r.scene = tc::kFirstScene;
    r.store = tc::RecordStore(app.prefs);
    return r;
}

// What the command line names must be there before anything runs: the scene, the input script,
// the level file of --check-level, the parent folder of --export-audio. 0, or the exit status
// after the reason is written.
int CheckNamedThings(const tc::Options& options, platform::InputScript& script) {
    namespace fs = std::filesystem;
    std::error_code ec;
    if (!options.scene.empty()) {
        const std::vector<std::string> names = tc::SceneNames();
        if (std::find(names.begin(), names.end(), options.scene) == names.end())
            return Fail("no scene named '" + options.scene + "' (the scenes are " + tc::SceneNameList() + ")",
                        2);
    }
    std::string error;
    if (!options.input.empty() && !platform::ReadInputScript(options.input, script, error))
        return Fail(error, 2);
    if (!options.checkLevel.empty() && fs::is_directory(options.checkLevel, ec))
        return Fail("--check-level needs a level file; " + options.checkLevel + " is a folder", 2);
    if (!options.exportAudio.empty()) {
        fs::path dir(options.exportAudio);
        if (!dir.has_filename()) dir = dir.parent_path();  // "out/" names the folder "out"
        if (fs::exists(dir, ec)) {
            if (!fs::is_directory(dir, ec))
                return Fail("--export-audio needs a folder; " + options.exportAudio + " is a file", 2);
        } else {
            const fs::path parent = dir.parent_path().empty() ? fs::path(".") : dir.parent_path();
            if (!fs::is_directory(parent, ec))
                return Fail("cannot make the folder " + options.exportAudio + ": its parent " +
                                parent.string() + " does not exist (only the last folder is made)",
                            2);
        }
    }
    return 0;
}

// --dump-atlas: the picture, then one line saying what was written.
int WriteAtlasDump(const platform::Atlas& atlas, const std::string& path) {
    const platform::DumpImage img = platform::RenderAtlasDump(atlas);
    if (!platform::WritePng(path, img.width, img.height, img.rgba.data()))
        return Fail("could not write " + path);
    std::printf("wrote %s (%d x %d pixels, %zu sprites)\n", path.c_str(), img.width, img.height,
                atlas.sheets.size());
    return 0;
}

int Main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    tc::Options options;
    std::string error;
    if (!tc::ParseOptions(args, options, error)) {
        std::fprintf(stderr, "tilecrypt: %s\n", error.c_str());
        return 2;
    }
    if (options.help) {
        std::fputs(tc::UsageText().c_str(), stdout);
        return 0;
    }
    platform::Log::SetVerbose(options.verbose);
    // A replay plays its own seed, level or mode.
    tc::Replay replay;
    if (!options.replay.empty()) {
        if (!tc::ReadReplayFile(options.replay, replay, error)) return Fail(error, 2);
        options.seed = replay.seed;
        options.endless = replay.endless;
        options.level = replay.level;
        options.scene = replay.scene.empty() ? std::string(tc::kGameScene) : replay.scene;
    }
    if (!options.record.empty()) options.seed = RecordSeed(options.seed);
    // A replay puts its stored values (the bests, the purse) into the store, and the soak's bot
    // spends and earns coins: without --data they keep a store of their own, so the player's
    // is never touched.
    if ((!options.replay.empty() || options.soakRooms > 0) && options.dataDir.empty()) {
        std::error_code ec;
        const std::filesystem::path dir = std::filesystem::temp_directory_path(ec) /
                                          ("tilecrypt-" + std::string(options.soakRooms > 0 ? "soak-" : "replay-") +
                                           std::to_string(RecordSeed(std::nullopt)));
        std::filesystem::create_directories(dir, ec);
        options.dataDir = dir.string();
    }
    platform::InputScript script;
    if (const int status = CheckNamedThings(options, script)) return status;

    auto app = std::make_unique<tc::AppContext>();
    if (!tc::StartUp(options, argc > 0 ? argv[0] : "", TILECRYPT_SOURCE_ASSETS, *app, error)) return Fail(error);

    if (!options.dumpAtlas.empty()) return WriteAtlasDump(app->atlas, options.dumpAtlas);

    if (!options.checkLevel.empty()) return tc::CheckLevel(options.checkLevel, std::cout);
    if (!options.levelToXml.empty())
        return tc::ConvertLevelFile(options.levelToXml, options.convertOut, /*toXml=*/true, std::cerr);
    if (!options.levelToText.empty())
        return tc::ConvertLevelFile(options.levelToText, options.convertOut, /*toXml=*/false, std::cerr);
    if (!options.solve.empty()) {
        // The search's own replays log nothing to the terminal.
        platform::Log::SetEcho(options.verbose);
        tc::SolveSettings settings;
        settings.level = options.solve;
        settings.maxStates = uint64_t(options.maxStates);
        if (options.seed) settings.seed = *options.seed;
        const tc::SolveResult result = tc::Solve(*app, settings);
        std::string text;
        const int status = tc::PrintSolveResult(result, settings, text);
        std::fputs(text.c_str(), status == 3 ? stderr : stdout);
        return status;
    }
    if (!options.exportAudio.empty()) return tc::ExportAudio(app->assets, options.exportAudio);

    if (options.checkAssets) {
        for (const platform::SpriteError& e : app->spriteErrors)
            std::printf("sprite error: %s\n", platform::FormatSpriteError(e).c_str());
        std::printf("sprite file errors: %zu\n", app->spriteErrors.size());
        int rc = tc::CheckAssets(app->atlas, std::cout);
        rc = std::max(rc, tc::CheckLayouts(*app, std::cout));
        return app->spriteErrors.empty() ? rc : 1;
    }

    if (options.soakRooms > 0) {
        platform::Log::SetEcho(options.verbose);
        platform::RecordingDesktop desktop;
        tc::InstallLocalServices(desktop, app->dataDir);
        tc::SoakSettings settings;
        settings.rooms = int32_t(options.soakRooms);
        settings.seeds = int32_t(options.soakSeeds);
        if (options.seed && *options.seed != 0) settings.firstSeed = *options.seed;
        settings.replayDir = options.soakOut;
        const tc::SoakResult result = tc::RunSoak(*app, settings, &std::cout);
        tc::GameServices::Install(nullptr);
        std::fputs(tc::SoakReport(result).c_str(), stdout);
        return result.failures.empty() ? 0 : 1;
    }
    if (!options.replay.empty()) {
        if (!replay.note.empty()) std::printf("replay note: %s\n", replay.note.c_str());
        tc::ApplyStore(replay, app->prefs);
    }
    if (!options.replay.empty() && options.headless) {
        platform::Log::SetEcho(options.verbose);
        platform::RecordingDesktop desktop;
        tc::InstallLocalServices(desktop, app->dataDir);
        const tc::ReplayOutcome outcome = tc::PlayReplayHeadless(*app, replay, !options.dump.empty());
        tc::GameServices::Install(nullptr);
        if (!options.dump.empty() && !WriteDumpTo(options.dump, outcome.dump))
            return Fail("could not write the dump to " + options.dump);
        std::fprintf(outcome.ok ? stdout : stderr, "%s\n", outcome.message.c_str());
        return outcome.ok ? 0 : 1;
    }
    std::optional<tc::Recorder> recorder;
    if (!options.record.empty()) {
        recorder.emplace();
        recorder->replay = RecordHeader(options, *app);
    }
    auto writeRecord = [&]() -> int {
        if (!recorder) return 0;
        std::string why;
        if (!tc::WriteReplayFile(options.record, recorder->replay, why)) return Fail(why);
        return 0;
    };

    const std::string first = tc::FirstScene(options);
    if (options.headless) {
        // The harness: its log goes into the dump, so stderr carries only what went wrong (and,
        // with --verbose, every log line).
        platform::Log::SetEcho(options.verbose);
        tc::HeadlessRun run;
        run.scene = first;
        run.level = options.level;
        run.endless = options.endless;
        run.endlessLevel = options.endlessLevel;
        if (options.seed) run.seed = *options.seed;
        run.moves = options.moves;
        run.frames = options.frames;
        run.script = script;
        if (recorder) {
            run.afterEveryStep = [&](platform::Engine& e, long long step) {
                const tc::GameController* gc =
                    app->game && e.scenes.ActiveName() == tc::kGameScene ? app->game.get() : nullptr;
                recorder->AfterStep(e.input, e.events, gc, step - 1);
            };
        }
        // The games services keep their profile beside the preferences; without a window the
        // clipboard and links are only recorded.
        platform::RecordingDesktop desktop;
        tc::InstallLocalServices(desktop, app->dataDir);
        const tc::HeadlessResult result = tc::RunHeadless(*app, run);
        tc::GameServices::Install(nullptr);
        if (result.status != 0) return Fail(result.error, result.status);
        if (const int rc = writeRecord()) return rc;
        if (!options.dump.empty() && !WriteDumpTo(options.dump, result.dump))
            return Fail("could not write the dump to " + options.dump);
        app->prefs.Save();
        return 0;
    }
    if (!options.level.empty()) {
        platform::TextAsset level;
        if (!tc::ResolveLevel(options.level, app->assets, level, error)) return Fail(error, kBadLevel);
        app->level = std::move(level);
    }
    if (options.seed) app->seed = *options.seed;
    app->endless = options.endless;
    if (options.endlessLevel) {
        tc::GameController::endlessOnLevel = true;
        tc::GameController::mode = tc::GameController::Mode::ENDLESS;
    }
    app->sound = !options.headless;
    const bool scripted = !options.moves.empty() || !options.dump.empty() || !script.empty() || !options.replay.empty();

    std::unique_ptr<platform::Backend> backend;
    platform::sdl::SdlBackend* window = nullptr;
    if (options.headless) {
        auto headless = std::make_unique<platform::HeadlessBackend>();
        // The UI is laid out for the window the run would have had.
        headless->pixelWidth = options.windowWidth;
        headless->pixelHeight = options.windowHeight;
        backend = std::move(headless);
    } else {
        platform::sdl::SdlOptions sdl;
        sdl.title = std::string(tc::kGameName);
        sdl.width = options.windowWidth;
        sdl.height = options.windowHeight;
        sdl.title = std::string(tc::kGameName);
        sdl.screenshotPath = options.screenshot;
        sdl.screenshotAfterFrames = options.frames;
        // Scripted play steps once per frame, so the moves and the dump do not hang on timing.
        sdl.fixedStep = scripted;
#if defined(__EMSCRIPTEN__)
        // The page's frame callback paces the loop. With --frames the page steps once per frame
        // and stops after the last, so the picture is the same frame the desktop's screenshot is.
        sdl.paced = false;
        sdl.fixedStep = options.frames > 0;
#endif
        bool noDisplay = false;
        auto made = platform::sdl::CreateSdlBackend(sdl, app->atlas, &error, &noDisplay);
        if (noDisplay) return Fail(error + "; use --headless to run without a window", 2);
        if (!made) return Fail(error + " (use --headless to run without a window)");
        window = made.get();
        backend = std::move(made);
    }

    platform::Engine engine(std::move(backend));
    // The games services keep their profile beside the preferences; sharing goes to the
    // clipboard, links to the system's browser.
    std::unique_ptr<platform::Desktop> desktop;
    if (window) {
        desktop = std::make_unique<platform::sdl::SdlDesktop>();
    } else {
        desktop = std::make_unique<platform::RecordingDesktop>();
    }
    tc::InstallLocalServices(*desktop, app->dataDir);
    struct Uninstall {
        ~Uninstall() { tc::GameServices::Install(nullptr); }
    } uninstall;
    if (!tc::RegisterScenes(*app, engine, error)) return Fail(error);

    if (recorder) {
        std::function<void(platform::Engine&)> inner = engine.onStep;
        engine.onStep = [&, inner](platform::Engine& e) {
            const long long frame = e.stepCount();
            inner(e);
            const tc::GameController* gc =
                app->game && e.scenes.ActiveName() == tc::kGameScene ? app->game.get() : nullptr;
            recorder->AfterStep(e.input, e.events, gc, frame);
        };
    }
    std::optional<tc::ContinueByCall> byCall;
    if (replay.continuesByCall) byCall.emplace();
    tc::ReplayChecker checker(replay);

#if defined(__EMSCRIPTEN__)
    // In the browser the page runs the frames, and main never returns: everything above lives on
    // for the page's life. What the game shows can be asked for at any time (the page's state()).
    platform::web::SetStateSource([&]() {
        const bool inGame = app->game && engine.scenes.ActiveName() == tc::kGameScene;
        return tc::DumpJson(inGame ? app->game.get() : nullptr, engine.stepCount(), engine.scenes.ActiveName());
    });
    platform::web::RunFrames([&]() {
        if (!engine.Frame()) {
            // The player quit: the page says the game has ended.
            app->prefs.Save();
            platform::web::Ended(0);
            return false;
        }
        platform::web::FramePresented();
        return options.frames == 0 || engine.stepCount() < options.frames;
    });
#endif
    int status = 0;
    if (!options.replay.empty() && window) {
        RunReplayWindow(*app, engine, *window, replay, checker);
        const bool ok = checker.Finish(engine.stepCount());
        std::fprintf(ok ? stdout : stderr, "%s\n",
                     ok ? ("the replay matches: " + std::to_string(checker.turnsChecked()) + " turns over " +
                           std::to_string(engine.stepCount()) + " frames")
                              .c_str()
                        : checker.message().c_str());
        if (!ok) status = 1;
    } else if (scripted && window) {
        RunScriptedWindow(*app, engine, *window, script);
    } else {
        // With a screenshot the window back end writes the picture after its frame and then asks
        // to quit.
        engine.Run(options.screenshot.empty() ? options.frames : 0);
    }
    if (!options.screenshot.empty() && window) {
        if (!window->screenshotWritten()) {
            status = Fail("screenshot failed: " + window->screenshotError());
        } else {
            std::printf("wrote %s (%d x %d pixels, frame %lld)\n", options.screenshot.c_str(),
                        window->capturedWidth(), window->capturedHeight(), window->framesPresented());
        }
    }
    const bool inGame = app->game && engine.scenes.ActiveName() == tc::kGameScene;
    if (status == 0 && !options.dump.empty() &&
        !WriteDumpTo(options.dump, tc::DumpJson(inGame ? app->game.get() : nullptr, engine.stepCount(),
                                                engine.scenes.ActiveName())))
        status = Fail("could not write the dump to " + options.dump);
    if (status == 0) status = writeRecord();
    // The screens and the board go before the stage they hang from.
    tc::EndScreens(*app);
    tc::ResetScreenState();
    app->prefs.Save();
    return status;
}

}  // namespace

int main(int argc, char** argv) {
#if defined(__EMSCRIPTEN__)
    // Every committed write to the save folder is copied to the browser's lasting storage.
    platform::sqlite::SetCommitListener(platform::web::SyncStore);
    // Returns only when the game ends before its loop starts (a bad option, a tool's run).
    const int status = Main(argc, argv);
    platform::web::Ended(status);
    return status;
#else
    return Main(argc, argv);
#endif
}
