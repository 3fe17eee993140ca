// Anonymous resident memory (RssAnon) of the window build: after start-up on the endless board
// (window, renderer, atlas textures, every clip loaded on a mixer), and after a 500-room endless
// run in which a bot breaks the advancing gate room after room, with frames drawn in between.
//
// The run happens in a child: this executable started again with TILECRYPT_MEMORY_PROBE naming
// the file it writes its figures to, so nothing earlier benchmarks left in this process's heap is
// counted. The child reads its own /proc/self/status. Audio uses SDL's dummy driver unless
// SDL_AUDIODRIVER says otherwise, so the mixer runs with no sound card.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <malloc.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "app/app.h"
#include "app/options.h"
#include "board/map.h"
#include "dungeon/room.h"
#include "engine/game_controller.h"
#include "furniture/gate.h"
#include "platform/engine.h"
#include "platform/headless/headless_desktop.h"
#include "platform/log.h"
#include "platform/sdl/sdl_backend.h"
#include "services/game_services.h"
#include "services/local_services.h"
#include "core/game_name.h"
#include "virtual_display.h"

extern char** environ;

#ifndef TILECRYPT_SOURCE_ASSETS
#define TILECRYPT_SOURCE_ASSETS ""
#endif

namespace {

constexpr int kRooms = 500;
constexpr const char* kProbeEnv = "TILECRYPT_MEMORY_PROBE";

// RssAnon of this process in kB, or -1.
long RssAnonKb() {
    std::ifstream in("/proc/self/status");
    std::string line;
    while (std::getline(in, line))
        if (line.rfind("RssAnon:", 0) == 0) return std::strtol(line.c_str() + 8, nullptr, 10);
    return -1;
}

tc::Gate* Advancing() {
    if (tc::Room::rooms.empty()) return nullptr;
    for (tc::Gate* g : tc::Room::rooms.back()->gates)
        if (g->active && g->advance) return g;
    return nullptr;
}

// The player stepped in front of the advancing gate and breaking it: the next room is built and
// the room before last removed.
bool BreakAdvancing(tc::GameController& gc) {
    tc::Gate* g = Advancing();
    tc::Tile* p = gc.player;
    if (!g || !p) return false;
    const tc::Pos inside = g->pos.Dir(tc::Tile::FLIP_DIR[g->dir]);
    if (gc.map->occupied.GetOr(p->pos, nullptr) == p) gc.map->occupied.erase(p->pos);
    p->pos = inside;
    gc.map->occupied[inside] = p;
    g->Hit(p, true);
    return true;
}

// The child's whole run; the figures or an error line go to `out`.
void Probe(benchmark::State& state, const std::string& out) {
    std::ofstream report(out, std::ios::trunc);
    auto fail = [&](const std::string& why) {
        report << "error " << why << "\n";
        state.SkipWithError(why.c_str());
    };
    for (auto _ : state) {
        const long atEntry = RssAnonKb();
        platform::Log::SetEcho(false);
        if (!std::getenv("SDL_AUDIODRIVER")) setenv("SDL_AUDIODRIVER", "dummy", 1);
        const std::filesystem::path data =
            std::filesystem::temp_directory_path() / ("tilecrypt-memory-" + std::to_string(getpid()));
        std::filesystem::create_directories(data);

        tc::Options options;
        options.endless = true;
        options.dataDir = data.string();
        auto app = std::make_unique<tc::AppContext>();
        std::string error;
        if (!tc::StartUp(options, "", TILECRYPT_SOURCE_ASSETS, *app, error)) return fail(error);
        app->endless = true;
        app->sound = true;
        app->seed = 20240607u;

        platform::sdl::SdlOptions sdl;
        sdl.title = std::string(tc::kGameName);
        sdl.width = options.windowWidth;
        sdl.height = options.windowHeight;
        sdl.fixedStep = true;
        auto window = platform::sdl::CreateSdlBackend(sdl, app->atlas, &error);
        if (!window) return fail("no window: " + error);
        {
            platform::Engine engine(std::move(window));
            platform::RecordingDesktop desktop;
            tc::InstallLocalServices(desktop, app->dataDir);
            if (!tc::RegisterScenes(*app, engine, error)) return fail(error);
            // The board is up and its first frames are drawn.
            for (int i = 0; i < 90; ++i) engine.Frame();
            if (!app->game) return fail("the game scene did not start");
            const long startUp = RssAnonKb();

            auto inUseKb = [] {
                const struct mallinfo2 m = mallinfo2();
                return long((m.uordblks + m.hblkhd) / 1024);
            };
            const long heapAtStart = inUseKb();
            const size_t tilesAtStart = app->game->map->allTiles.size();
            long afterTen = -1;
            for (int r = 0; r < kRooms; ++r) {
                if (!BreakAdvancing(*app->game)) return fail("room " + std::to_string(r) + " has no advancing gate");
                for (int i = 0; i < 8; ++i) engine.Frame();
                if (r == 9) afterTen = RssAnonKb();
            }
            const long end = RssAnonKb();
            report << atEntry << " " << startUp << " " << afterTen << " " << end << " " << heapAtStart << " "
                   << inUseKb() << " " << tilesAtStart << " " << app->game->map->allTiles.size() << "\n";
            tc::EndScreens(*app);
            tc::GameServices::Install(nullptr);
        }
        std::error_code ec;
        std::filesystem::remove_all(data, ec);
    }
}

// This executable again, running only the probe; its figures (kB, and tile counts), or the reason
// it failed.
bool RunProbe(std::vector<long>& kb, std::string& why) {
    char self[4096] = {};
    const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    if (n <= 0) {
        why = "cannot find this executable";
        return false;
    }
    const std::string out = (std::filesystem::temp_directory_path() /
                             ("tilecrypt-memory-" + std::to_string(getpid()) + ".txt"))
                                .string();
    const std::string env = std::string(kProbeEnv) + "=" + out;
    std::vector<std::string> envs{env};
    for (char** e = environ; *e; ++e)
        if (std::string(*e).rfind(kProbeEnv, 0) != 0) envs.emplace_back(*e);
    std::vector<char*> envp;
    for (std::string& e : envs) envp.push_back(e.data());
    envp.push_back(nullptr);
    std::string filter = "--benchmark_filter=^BM_MemoryProbe/";
    std::string quiet = "--benchmark_format=json";
    char* argv[] = {self, filter.data(), quiet.data(), nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    pid_t pid = -1;
    const int rc = posix_spawn(&pid, self, &actions, nullptr, argv, envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) {
        why = "cannot start the probe";
        return false;
    }
    int status = 0;
    waitpid(pid, &status, 0);
    std::ifstream in(out);
    std::string line;
    std::getline(in, line);
    std::filesystem::remove(out);
    if (line.rfind("error ", 0) == 0 || line.empty()) {
        why = line.empty() ? "the probe wrote nothing (status " + std::to_string(status) + ")" : line.substr(6);
        return false;
    }
    std::istringstream fields(line);
    for (long v; fields >> v;) kb.push_back(v);
    if (kb.size() != 8) {
        why = "the probe wrote '" + line + "'";
        return false;
    }
    return true;
}

void BM_ResidentMemory(benchmark::State& state) {
    std::string why;
    if (!benchsupport::VirtualDisplay::Ensure(&why)) {
        state.SkipWithError(why.c_str());
        return;
    }
    std::vector<long> kb;
    for (auto _ : state) {
        if (!RunProbe(kb, why)) {
            state.SkipWithError(why.c_str());
            return;
        }
    }
    const double startUp = double(kb[1]) / 1024, afterTen = double(kb[2]) / 1024, end = double(kb[3]) / 1024;
    state.counters["before_startup_MB"] = double(kb[0]) / 1024;
    state.counters["startup_MB"] = startUp;  // target < 64
    state.counters["room10_MB"] = afterTen;
    state.counters["room500_MB"] = end;
    state.counters["growth_pct"] = (end - startUp) / startUp * 100;  // target < 10
    state.counters["growth_after_room10_pct"] = (end - afterTen) / afterTen * 100;
    // What the allocator has handed out and not had back, and the tiles the board holds, at
    // start-up and after the run: growth here is kept data, not memory the allocator holds.
    state.counters["heap_in_use_startup_MB"] = double(kb[4]) / 1024;
    state.counters["heap_in_use_room500_MB"] = double(kb[5]) / 1024;
    state.counters["tiles_startup"] = double(kb[6]);
    state.counters["tiles_room500"] = double(kb[7]);
}

// The parent's benchmark, or, in the child, the probe alone.
const bool registered = [] {
    if (const char* out = std::getenv(kProbeEnv)) {
        const std::string file = out;
        benchmark::RegisterBenchmark("BM_MemoryProbe", [file](benchmark::State& s) { Probe(s, file); })
            ->Iterations(1)
            ->Unit(benchmark::kMillisecond);
    } else {
        benchmark::RegisterBenchmark("BM_ResidentMemory", BM_ResidentMemory)->Iterations(1)->Unit(benchmark::kSecond);
    }
    return true;
}();

}  // namespace
