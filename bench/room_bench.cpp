// The endless generator: one room built behind the advancing gate and the room before last
// removed, timed room by room over a 200-room run of a fixed seed. Every iteration is one room;
// the counters give the median and the slowest room (by the wall clock and by the thread's own
// clock, which a loaded machine does not stretch) and the room with the most tiles.
#include <benchmark/benchmark.h>
#include <time.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <vector>

#include "board/map.h"
#include "core/rng.h"
#include "dungeon/room.h"
#include "engine/game_controller.h"
#include "engine/process_state.h"
#include "engine/wiring.h"
#include "furniture/gate.h"
#include "gfx/lib.h"
#include "platform/atlas.h"
#include "platform/assets.h"
#include "platform/atlas_builder.h"
#include "platform/log.h"
#include "platform/node.h"

namespace {

constexpr int kRooms = 200;

// Seconds this thread has run on a core.
double ThreadSeconds() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) * 1e-9;
}

tc::Gate* Advancing() {
    for (tc::Gate* g : tc::Room::rooms.back()->gates)
        if (g->active && g->advance) return g;
    return nullptr;
}

void BM_RoomBuiltAndOldestRemoved(benchmark::State& state) {
    tc::ResetProcessState();
    tc::Wiring::InstallGame();
    platform::Log::SetEcho(false);
    // The game's own art, so one-shot effects (spawn puffs, step dust) run and end as they do in
    // play; with no art a one-frame scene never finishes and its sprite never leaves the board.
    std::vector<platform::SpriteError> errors;
    const platform::Atlas atlas =
        platform::BuildAtlas(platform::ReadSpriteFolder(std::string(TILECRYPT_SOURCE_ASSETS) + "/sprites", errors), errors);
    platform::Assets assets;
    assets.SetRoot(TILECRYPT_SOURCE_ASSETS);
    tc::Lib::LoadSceneTable(assets);
    tc::Lib lib;
    lib.Fill(atlas);
    tc::Lib::Init(&lib);
    platform::Stage stage;
    auto gc = std::make_unique<tc::GameController>(stage);
    tc::Rng::r = 20240607u;
    gc->map = std::make_unique<tc::Map>(nullptr, true);

    std::vector<double> times;
    std::vector<double> cpuTimes;
    size_t busiest = 0;
    double busiestTime = 0;
    for (auto _ : state) {
        tc::Gate* g = Advancing();
        if (!g || times.size() >= size_t(kRooms)) {
            state.SkipWithError("no advancing gate");
            break;
        }
        tc::Tile* p = gc->player;
        const tc::Pos inside = g->pos.Dir(tc::Tile::FLIP_DIR[g->dir]);
        if (gc->map->occupied.GetOr(p->pos, nullptr) == p) gc->map->occupied.erase(p->pos);
        p->pos = inside;
        gc->map->occupied[inside] = p;
        const auto t0 = std::chrono::steady_clock::now();
        const double c0 = ThreadSeconds();
        g->Hit(p, true);
        const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        cpuTimes.push_back(ThreadSeconds() - c0);
        state.SetIterationTime(s);
        times.push_back(s);
        const size_t tiles = tc::Room::rooms.back()->roomTiles.size();
        if (tiles >= busiest) {
            busiest = tiles;
            busiestTime = s;
        }
        // Frames as the loop runs them: effects and animations, then the nodes destroyed in
        // the frame are freed.
        for (int i = 0; i < 10; ++i) {
            gc->UpdateGfx();
            stage.FlushDestroyed();
        }
    }
    if (!times.empty()) {
        std::vector<double> sorted = times;
        std::sort(sorted.begin(), sorted.end());
        state.counters["median_ms"] = sorted[sorted.size() / 2] * 1e3;
        state.counters["max_ms"] = sorted.back() * 1e3;
        // The same on this thread's own clock: what the room cost, without the time other
        // processes held the core.
        std::sort(cpuTimes.begin(), cpuTimes.end());
        state.counters["cpu_median_ms"] = cpuTimes[cpuTimes.size() / 2] * 1e3;
        state.counters["cpu_max_ms"] = cpuTimes.back() * 1e3;
        state.counters["busiest_tiles"] = double(busiest);
        state.counters["busiest_ms"] = busiestTime * 1e3;
        state.counters["board_sprites"] = double(gc->anchor ? gc->anchor->childCount() : 0);
    }
    gc.reset();
    tc::ResetProcessState();
}
BENCHMARK(BM_RoomBuiltAndOldestRemoved)->Iterations(kRooms)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
