// The game executable: command line, start-up, then the 30 fps loop on the window back end or
// headless.
#include <cstdio>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "app/app.h"
#include "app/options.h"
#include "board/check_level.h"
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

int Fail(const std::string& message) {
    std::fprintf(stderr, "tilecrypt: %s\n", message.c_str());
    return 1;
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

    if (options.checkAssets) {
        for (const platform::SpriteError& e : app->spriteErrors)
            std::printf("sprite error: %s\n", platform::FormatSpriteError(e).c_str());
        std::printf("sprite file errors: %zu\n", app->spriteErrors.size());
        int rc = tc::CheckAssets(app->atlas, std::cout);
        return app->spriteErrors.empty() ? rc : 1;
    }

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
        auto made = platform::sdl::CreateSdlBackend(sdl, app->atlas, &error);
        if (!made) return Fail(error + " (use --headless to run without a window)");
        window = made.get();
        backend = std::move(made);
    }

    platform::Engine engine(std::move(backend));
    if (!tc::RegisterScenes(*app, engine, error)) return Fail(error);

    if (!options.screenshot.empty()) {
        // The window back end writes the picture after the frame and then asks to quit.
        engine.Run(0);
        if (window && !window->screenshotWritten()) return Fail("screenshot failed: " + window->screenshotError());
    } else {
        engine.Run(options.frames);
    }
    app->prefs.Save();
    return 0;
}
