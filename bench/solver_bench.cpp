// The solver's cost: one replay of a move string from the level's start on a 9 x 14 level (a
// skull, a hard switch and a door), by the length of the string, and a whole search of it. The
// search replays every board it sees from the start, so a replay of a string as long as the
// solution must stay around a millisecond for a search of tens of thousands of boards to take
// minutes, not hours.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "app/app.h"
#include "app/harness.h"
#include "app/solver.h"
#include "engine/wiring.h"
#include "platform/atlas_builder.h"
#include "platform/log.h"
#include "platform/sprite_format.h"

namespace {

constexpr const char* kLevel = R"(name: hall
background: 2
lockX: true
lockY: false

legend:
# = Wall
. = Floor
@ = Player
S = Skeleton
h = HardSwitch
D = Door
E = Exit

layer tile:
#########
#.......#
#.......#
#.......#
#.......#
####.####
#.......#
#.......#
#.......#
###.#####
#.......#
#.......#
#.......#
#########

layer entity:
---------
-@-------
---------
---S-----
---------
---------
---------
--h------
---------
---D-----
---------
---------
-------E-
---------

conn 3,9 <- 2,7
)";

// The solver's shortest for the level above.
constexpr const char* kSolution = "DDDUURRRDDDDLLDDRDDRRRRDD";

struct Fixture {
    std::string level = "/tmp/tilecrypt_solver_bench_hall.lvl";
    std::unique_ptr<tc::AppContext> app = std::make_unique<tc::AppContext>();
    Fixture() {
        std::ofstream(level) << kLevel;
        platform::Log::SetEcho(false);
        tc::Wiring::InstallGame();
        app->assets.SetRoot(TILECRYPT_SOURCE_ASSETS);
        std::vector<platform::SpriteError> errors;
        app->atlas =
            platform::BuildAtlas(platform::ReadSpriteFolder(app->assets.root() + "/sprites", errors), errors);
    }
};

Fixture& Shared() {
    static Fixture f;
    return f;
}

void BM_ReplayFromStart(benchmark::State& state) {
    Fixture& f = Shared();
    tc::HeadlessRun run;
    run.level = f.level;
    run.seed = 7;
    run.moves = std::string(kSolution).substr(0, size_t(state.range(0)));
    run.dump = false;
    for (auto _ : state) {
        const tc::HeadlessResult r = tc::RunHeadless(*f.app, run);
        benchmark::DoNotOptimize(r.steps);
    }
}
BENCHMARK(BM_ReplayFromStart)->Arg(0)->Arg(1)->Arg(12)->Arg(24)->ArgName("moves")->Unit(benchmark::kMicrosecond);

void BM_SolveNineByFourteen(benchmark::State& state) {
    Fixture& f = Shared();
    tc::SolveSettings settings;
    settings.level = f.level;
    uint64_t states = 0;
    for (auto _ : state) {
        const tc::SolveResult r = tc::Solve(*f.app, settings);
        if (r.moves.size() != std::string(kSolution).size()) state.SkipWithError("the solver's length changed");
        states = r.states;
    }
    state.counters["boards"] = double(states);
    state.counters["per_board_ms"] = benchmark::Counter(double(states), benchmark::Counter::kIsIterationInvariantRate |
                                                                           benchmark::Counter::kInvert);
}
BENCHMARK(BM_SolveNineByFourteen)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
