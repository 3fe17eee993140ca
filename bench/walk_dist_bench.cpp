// The enemies' walk-distance flood on a 64 x 64 board with 30 % walls, beside the Dijkstra map
// a roguelike would reach for (libtcod's, four-way, no diagonals) on the same grid. Both fields
// are checked against each other cell by cell before anything is timed.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <random>
#include <vector>

#include "board/map.h"
#include "engine/process_state.h"
#include "gfx/lib.h"
#include "platform/atlas.h"
#include "platform/log.h"

#ifdef TILECRYPT_HAVE_TCOD
#include <libtcod/fov.h>
#include <libtcod/path.h>
#endif

namespace {

constexpr int kSide = 64;
constexpr int kRootX = 32;
constexpr int kRootY = 32;

// The same walls every run: about 30 % of the cells, never the target's.
std::vector<bool> Walls() {
    std::mt19937 gen(20240607u);
    std::bernoulli_distribution wall(0.3);
    std::vector<bool> walls(kSide * kSide);
    for (int i = 0; i < kSide * kSide; ++i) walls[size_t(i)] = wall(gen);
    walls[size_t(kRootY * kSide + kRootX)] = false;
    return walls;
}

struct Board {
    platform::Atlas atlas;
    tc::Lib lib;
    std::unique_ptr<tc::Map> map;
    std::vector<tc::Tile*> targets;

    Board() {
        tc::ResetProcessState();
        platform::Log::SetEcho(false);
        lib.Fill(atlas);
        tc::Lib::Init(&lib);
        map = std::make_unique<tc::Map>(kSide, kSide);
        const std::vector<bool> walls = Walls();
        for (int y = 0; y < kSide; ++y) {
            for (int x = 0; x < kSide; ++x) {
                const bool w = walls[size_t(y * kSide + x)];
                map->tiles[tc::Pos(x, y)] = map->Make<tc::Tile>(w ? "Wall" : "Floor", x, y, "tile");
            }
        }
        targets.push_back(map->Make<tc::Tile>("Player", kRootX, kRootY, "entity"));
    }
    void Fill() { map->FillWalkDist(targets, tc::Tile::Prop::MONSTER); }
};

Board& TheBoard() {
    static Board board;
    return board;
}

#ifdef TILECRYPT_HAVE_TCOD
struct Tcod {
    TCOD_Map* map = nullptr;
    TCOD_dijkstra_t dijkstra = nullptr;

    Tcod() {
        map = TCOD_map_new(kSide, kSide);
        const std::vector<bool> walls = Walls();
        for (int y = 0; y < kSide; ++y)
            for (int x = 0; x < kSide; ++x) {
                const bool open = !walls[size_t(y * kSide + x)];
                TCOD_map_set_properties(map, x, y, open, open);
            }
        dijkstra = TCOD_dijkstra_new(map, 0.0f);  // no diagonal steps
    }
    ~Tcod() {
        TCOD_dijkstra_delete(dijkstra);
        TCOD_map_delete(map);
    }
    void Fill() { TCOD_dijkstra_compute(dijkstra, kRootX, kRootY); }
};

Tcod& TheTcod() {
    static Tcod tcod;
    return tcod;
}

// Both fields must agree before their times mean anything: ten per step, nothing where the
// Dijkstra map finds no way.
void CheckSameField() {
    static bool checked = false;
    if (checked) return;
    checked = true;
    Board& b = TheBoard();
    Tcod& t = TheTcod();
    b.Fill();
    t.Fill();
    for (int y = 0; y < kSide; ++y) {
        for (int x = 0; x < kSide; ++x) {
            const int32_t* ours = b.map->walkDist.Get(tc::Pos(x, y));
            const float theirs = TCOD_dijkstra_get_distance(t.dijkstra, x, y);
            const bool reached = theirs >= 0;
            if (reached != (ours != nullptr) || (ours && *ours != int32_t(theirs) * tc::Map::AI_TRAIL_MAX)) {
                std::fprintf(stderr, "fields differ at (%d,%d): ours %d, libtcod %g\n", x, y,
                             ours ? *ours : -1, double(theirs));
                std::abort();
            }
        }
    }
}
#endif

void BM_FillWalkDist(benchmark::State& state) {
#ifdef TILECRYPT_HAVE_TCOD
    CheckSameField();
#endif
    Board& b = TheBoard();
    for (auto _ : state) {
        b.Fill();
        benchmark::DoNotOptimize(b.map->walkDist.size());
    }
}
BENCHMARK(BM_FillWalkDist)->Unit(benchmark::kMicrosecond);

#ifdef TILECRYPT_HAVE_TCOD
void BM_TcodDijkstra(benchmark::State& state) {
    CheckSameField();
    Tcod& t = TheTcod();
    for (auto _ : state) {
        t.Fill();
        benchmark::DoNotOptimize(TCOD_dijkstra_get_distance(t.dijkstra, 0, 0));
    }
}
BENCHMARK(BM_TcodDijkstra)->Unit(benchmark::kMicrosecond);

// The two side by side in one loop, so the ratio is read off one line: speedup is libtcod's
// time divided by ours (the target is at least 4).
void BM_WalkDistSpeedup(benchmark::State& state) {
    CheckSameField();
    Board& b = TheBoard();
    Tcod& t = TheTcod();
    using Clock = std::chrono::steady_clock;
    double ours = 0, theirs = 0;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        b.Fill();
        const auto t1 = Clock::now();
        t.Fill();
        const auto t2 = Clock::now();
        ours += std::chrono::duration<double, std::micro>(t1 - t0).count();
        theirs += std::chrono::duration<double, std::micro>(t2 - t1).count();
    }
    const double n = double(state.iterations());
    state.counters["ours_us"] = ours / n;
    state.counters["libtcod_us"] = theirs / n;
    state.counters["speedup"] = ours > 0 ? theirs / ours : 0;
}
BENCHMARK(BM_WalkDistSpeedup)->Unit(benchmark::kMicrosecond);
#endif

}  // namespace
