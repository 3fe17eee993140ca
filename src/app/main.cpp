// The game executable: command line, start-up, then the 30 fps loop on the window back end or
// headless.
#include <cstdio>
#include <fstream>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/app.h"
#include "app/check_level.h"
#include "app/harness.h"
#include "app/options.h"
#include "audio/wav_export.h"
#include "engine/game_controller.h"
#include "gfx/asset_check.h"
#include "platform/atlas_dump.h"
#include "platform/engine.h"
#include "platform/headless/headless_backend.h"
#include "platform/log.h"
#include "platform/sdl/sdl_backend.h"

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

// The game played in the window from a --moves string, one step per frame: each move goes in as
// key events in the window's own event queue when the game waits for input, as if typed. Ends
// when the moves are done and the game waits again, after --frames N, or when the window closes.
void RunScriptedWindow(tc::AppContext& app, platform::Engine& engine,
                       const platform::sdl::SdlBackend& window) {
    const tc::Options& o = app.options;
    tc::MovesPlayer moves(o.moves);
    long long seen = -1;
    while (!engine.quitRequested()) {
        if (o.frames > 0 && engine.stepCount() >= o.frames) break;
        if (engine.stepCount() != seen && app.game) {
            seen = engine.stepCount();
            if (seen > 0 && !o.moves.empty() && moves.Done(app.game->state)) break;
            if (std::optional<tc::MovesPlayer::Change> c = moves.Next(app.game->state))
                window.PushKey(c->key, c->pressed);
        }
        engine.Frame();
    }
}

}  // namespace

int main(int argc, char** argv) {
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

    auto app = std::make_unique<tc::AppContext>();
    if (!tc::StartUp(options, argc > 0 ? argv[0] : "", TILECRYPT_SOURCE_ASSETS, *app, error)) return Fail(error);

    if (!options.dumpAtlas.empty()) {
        if (platform::DumpAtlas(app->atlas, options.dumpAtlas) != 0)
            return Fail("could not write " + options.dumpAtlas);
        return 0;
    }

    if (!options.checkLevel.empty()) return tc::CheckLevel(options.checkLevel, std::cout);
    if (!options.exportAudio.empty()) return tc::ExportAudio(app->assets, options.exportAudio);

    if (options.checkAssets) {
        for (const platform::SpriteError& e : app->spriteErrors)
            std::printf("sprite error: %s\n", platform::FormatSpriteError(e).c_str());
        std::printf("sprite file errors: %zu\n", app->spriteErrors.size());
        int rc = tc::CheckAssets(app->atlas, std::cout);
        return app->spriteErrors.empty() ? rc : 1;
    }

    const bool game = options.scene.empty() || options.scene == tc::kGameScene;
    if (options.headless && game) {
        // The harness: its log goes into the dump, so stderr carries only what went wrong.
        platform::Log::SetEcho(false);
        tc::HeadlessRun run;
        run.level = options.level;
        if (options.seed) run.seed = *options.seed;
        run.moves = options.moves;
        run.frames = options.frames;
        const tc::HeadlessResult result = tc::RunHeadless(*app, run);
        if (result.status != 0) return Fail(result.error, result.status);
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
    app->sound = !options.headless;
    const bool scripted = !options.moves.empty() || !options.dump.empty();

    std::unique_ptr<platform::Backend> backend;
    platform::sdl::SdlBackend* window = nullptr;
    if (options.headless) {
        backend = std::make_unique<platform::HeadlessBackend>();
    } else {
        platform::sdl::SdlOptions sdl;
        sdl.width = options.windowWidth;
        sdl.height = options.windowHeight;
        sdl.screenshotPath = options.screenshot;
        sdl.screenshotAfterFrames = options.frames;
        // Scripted play steps once per frame, so the moves and the dump do not hang on timing.
        sdl.fixedStep = scripted;
        auto made = platform::sdl::CreateSdlBackend(sdl, app->atlas, &error);
        if (!made) return Fail(error + " (use --headless to run without a window)");
        window = made.get();
        backend = std::move(made);
    }

    platform::Engine engine(std::move(backend));
    if (!tc::RegisterScenes(*app, engine, error)) return Fail(error);

    int status = 0;
    if (!options.screenshot.empty()) {
        // The window back end writes the picture after the frame and then asks to quit.
        engine.Run(0);
        if (window && !window->screenshotWritten())
            status = Fail("screenshot failed: " + window->screenshotError());
    } else if (scripted && window && game) {
        RunScriptedWindow(*app, engine, *window);
    } else {
        engine.Run(options.frames);
    }
    if (status == 0 && !options.dump.empty() && app->game &&
        !WriteDumpTo(options.dump, tc::DumpJson(*app->game, engine.stepCount())))
        status = Fail("could not write the dump to " + options.dump);
    // The board goes before the stage it hangs from.
    tc::EndGameScene(*app);
    app->prefs.Save();
    return status;
}
