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

extern char** environ;

namespace {

using platform::sdl::DrawPath;

// Our own virtual display for the whole run, so the numbers do not depend on the desktop the
// benchmark happens to be started from. Falls back to $DISPLAY when Xvfb is not installed.
class VirtualDisplay {
public:
    static bool Ensure(std::string* why) {
        static VirtualDisplay display;
        if (!display.ok_) *why = display.why_;
        return display.ok_;
    }
    ~VirtualDisplay() {
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            waitpid(pid_, nullptr, 0);
        }
    }

private:
    VirtualDisplay() {
        int fds[2];
        if (pipe(fds) != 0) {
            Fallback("no pipe");
            return;
        }
        const std::string fd = std::to_string(fds[1]);
        const char* argv[] = {"Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1280x1024x24", "-nolisten", "tcp",
                              nullptr};
        if (posix_spawnp(&pid_, "Xvfb", nullptr, nullptr, const_cast<char**>(argv), environ) != 0) {
            pid_ = -1;
            close(fds[0]);
            close(fds[1]);
            Fallback("Xvfb is not installed");
            return;
        }
        close(fds[1]);
        // Xvfb writes its display number once it accepts connections.
        char buf[32] = {};
        ssize_t n = read(fds[0], buf, sizeof buf - 1);
        close(fds[0]);
        if (n <= 0) {
            Fallback("Xvfb did not start");
            return;
        }
        std::string number(buf, size_t(n));
        while (!number.empty() && (number.back() == '\n' || number.back() == ' ')) number.pop_back();
        setenv("DISPLAY", (":" + number).c_str(), 1);
        unsetenv("SDL_VIDEODRIVER");
        ok_ = true;
    }
    void Fallback(const char* why) {
        ok_ = std::getenv("DISPLAY") != nullptr;
        why_ = std::string(why) + " and no DISPLAY is set";
        if (ok_) std::fprintf(stderr, "render_bench: %s; using DISPLAY=%s\n", why, std::getenv("DISPLAY"));
    }
    pid_t pid_ = -1;
    bool ok_ = false;
    std::string why_;
};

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
    if (!VirtualDisplay::Ensure(&why)) {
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
