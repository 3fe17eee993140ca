// Frame time of the window back end drawing 1,000 sprites in a 480 x 852 window on a virtual X
// display, for each render driver and both ways of reaching the window: the world drawn once at
// one texel per unit and scaled in one copy, or every sprite scaled as it is drawn.
#include <benchmark/benchmark.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "platform/atlas_builder.h"
#include "platform/log.h"
#include "platform/node.h"
#include "platform/sdl/sdl_backend.h"
#include "virtual_display.h"

extern char** environ;

namespace {

using platform::sdl::DrawPath;

std::string AssetsDir() {
#ifdef TILECRYPT_SOURCE_ASSETS
    return TILECRYPT_SOURCE_ASSETS;
#else
    // This file sits in bench/ next to assets/.
    std::string here = __FILE__;
    return here.substr(0, here.rfind('/')) + "/../assets";
#endif
}

const platform::Atlas& GameAtlas() {
    static const platform::Atlas atlas = [] {
        std::vector<platform::SpriteError> errors;
        return platform::BuildAtlas(platform::ReadSpriteFolder(AssetsDir() + "/sprites", errors), errors);
    }();
    return atlas;
}

// A thousand sprites over the view the way a busy board uses them: mostly plain, some mirrored,
// turned, tinted or flashing, on every layer.
void FillStage(platform::Stage& stage, const platform::Atlas& atlas) {
    const char* names[] = {"floorDungeon", "wallDungeon", "playerDown", "texTest"};
    std::mt19937 rng(1234);
    std::uniform_int_distribution<int> x(-88, 88), y(-150, 140), pick(0, 3), layer(0, 4), roll(0, 99);
    for (int i = 0; i < 1000; ++i) {
        platform::Node* n = platform::Node::Create("s", &stage.sceneRoot());
        n->localPosition = {float(x(rng)), float(y(rng)), 0};
        platform::SpriteRenderer& r = n->AddRenderer();
        r.sprite = &atlas.FrameOrTest(names[pick(rng)]);
        r.sortingLayer = platform::kSortingLayers[layer(rng)];
        const int d = roll(rng);
        if (d < 12) n->localRotation = platform::Rotation::MirrorX();
        else if (d < 18) n->localRotation = platform::Rotation::Z(90);
        else if (d < 28) r.color = {1, 0.6f, 0.6f, 1};
        else if (d < 33) r.flashAmount = 0.5f;
    }
}

void DrawThousandSprites(benchmark::State& state, const char* driver, DrawPath path) {
    std::string why;
    if (!benchsupport::VirtualDisplay::Ensure(&why)) {
        state.SkipWithError(why.c_str());
        return;
    }
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    platform::Log::SetEcho(false);  // the back end's start-up line would break up the table
    platform::sdl::SdlOptions o;
    o.renderDriver = driver;
    o.drawPath = path;
    o.fixedStep = true;
    std::string error;
    auto backend = platform::sdl::CreateSdlBackend(o, GameAtlas(), &error);
    if (!backend) {
        state.SkipWithError(("no " + std::string(driver) + " renderer: " + error).c_str());
        return;
    }
    if (backend->drawPath() != path) {
        state.SkipWithError("this renderer cannot draw into textures");
        return;
    }
    platform::Stage stage;
    FillStage(stage, GameAtlas());
    platform::Input input;
    platform::AppEvents events;
    for (auto _ : state) {
        backend->Pump(input, events);
        backend->Present(stage);
    }
    state.counters["sprites"] = 1000;
    state.SetLabel(backend->rendererName());
}

BENCHMARK_CAPTURE(DrawThousandSprites, software_world_texture, "software", DrawPath::WorldTexture)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(DrawThousandSprites, software_each_sprite_scaled, "software", DrawPath::Direct)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(DrawThousandSprites, opengl_world_texture, "opengl", DrawPath::WorldTexture)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(DrawThousandSprites, opengl_each_sprite_scaled, "opengl", DrawPath::Direct)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
