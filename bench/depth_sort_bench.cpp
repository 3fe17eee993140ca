// The per-frame depth pass on a big endless board: the visibility check over every depth entry,
// then the sort and light of the visible ones. A square board with a floor under every cell, an
// object on every third and a shadow under each object: 24 cells a side is about 1 000 depth
// entries, 64 a side about 6 800, of which the 160 x 284 view (plus a cell of margin) sees some
// 500. The whole controller frame must stay well under 1 % of the 33.3 ms frame (333 us).
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>

#include "board/map.h"
#include "board/tile.h"
#include "engine/game_controller.h"
#include "engine/process_state.h"
#include "gfx/camera_control.h"
#include "gfx/depth_sorter.h"
#include "platform/log.h"
#include "platform/node.h"

namespace {

struct Board {
    int side;
    platform::Stage stage;
    std::unique_ptr<tc::GameController> gc;
    std::unique_ptr<tc::CameraControl> cam;
    platform::Sprite floor, object, shadow;

    explicit Board(int n) : side(n) {
        tc::ResetProcessState();
        tc::CameraControl::ResetClassState();
        platform::Log::SetEcho(false);
        tc::CameraControl::Init(stage.camera);
        gc = std::make_unique<tc::GameController>(stage);
        gc->height = side;
        floor.w = floor.h = 16;
        object.w = 16;
        object.h = 24;
        shadow.w = 14;
        shadow.h = 6;
        for (int y = 0; y < side; ++y) {
            for (int x = 0; x < side; ++x) {
                const platform::Vec3 at = tc::Tile::PointAtTile(x, y);
                gc->CreateSpriteObj(&floor, at, "tile", "floor", nullptr, true);
                if ((x + y) % 3 != 0) continue;
                gc->CreateSpriteObj(&shadow, at, "tile", "shadow", nullptr, true);
                tc::DepthSorter::last->zPos = tc::Tile::SHADOW_Z;
                gc->CreateSpriteObj(&object, at, "tile", "object", nullptr, true);
                tc::DepthSorter::last->zPos = tc::Tile::OBJ_Z;
            }
        }
        tc::DepthSorter::lighting = true;
        cam = std::make_unique<tc::CameraControl>(&stage.camera, false, false);
        cam->target = tc::Tile::CamAtTile({side / 2, side / 2});
        cam->SkipPan();
        // Settle the list so a timed frame only sees what a frame of play sees.
        tc::DepthSorter::UpdateVisibility(stage.camera);
        tc::DepthSorter::Sort();
    }
    ~Board() {
        cam.reset();
        gc.reset();
        tc::ResetProcessState();
        tc::CameraControl::ResetClassState();
    }

    void Frame() {
        cam->Main();
        tc::DepthSorter::lightSource = cam->target;
        tc::DepthSorter::UpdateVisibility(stage.camera);
        tc::DepthSorter::Sort();
    }
};

void Report(benchmark::State& state) {
    state.counters["entries"] = static_cast<double>(tc::DepthSorter::All().size());
    state.counters["visible"] = static_cast<double>(tc::DepthSorter::list.size());
}

// The player walks a loop around the middle: the camera glides a cell every few frames, so a
// few sprites enter and leave the view each frame.
void BM_DepthPassWhileFollowing(benchmark::State& state) {
    Board board(static_cast<int>(state.range(0)));
    int frame = 0;
    for (auto _ : state) {
        if (frame % 7 == 0) {
            const int step = (frame / 7) % 32;
            const int cx = board.side / 2 + (step < 16 ? step - 8 : 24 - step);
            board.cam->target = tc::Tile::CamAtTile({cx, board.side / 2 + (step % 8) - 4});
        }
        board.Frame();
        ++frame;
    }
    Report(state);
}
BENCHMARK(BM_DepthPassWhileFollowing)->Arg(24)->Arg(64)->Unit(benchmark::kMicrosecond);

// The worst frame: the camera jumps a whole screen (a restart or a new room), so the entire
// visible set is swapped at once.
void BM_DepthPassAfterAJump(benchmark::State& state) {
    Board board(static_cast<int>(state.range(0)));
    bool far = false;
    for (auto _ : state) {
        far = !far;
        const int n = board.side;
        board.cam->target = tc::Tile::CamAtTile(far ? tc::Pos{n / 6, n / 5} : tc::Pos{n * 5 / 6, n * 3 / 4});
        board.cam->SkipPan();
        board.Frame();
    }
    Report(state);
}
BENCHMARK(BM_DepthPassAfterAJump)->Arg(24)->Arg(64)->Unit(benchmark::kMicrosecond);

// The two halves of a still frame on their own: the check over every entry, and the sort and
// light of the visible ones.
void BM_VisibilityCheck(benchmark::State& state) {
    Board board(static_cast<int>(state.range(0)));
    for (auto _ : state) tc::DepthSorter::UpdateVisibility(board.stage.camera);
    Report(state);
}
BENCHMARK(BM_VisibilityCheck)->Arg(24)->Arg(64)->Unit(benchmark::kMicrosecond);

void BM_SortAndLight(benchmark::State& state) {
    Board board(static_cast<int>(state.range(0)));
    for (auto _ : state) tc::DepthSorter::Sort();
    Report(state);
}
BENCHMARK(BM_SortAndLight)->Arg(24)->Arg(64)->Unit(benchmark::kMicrosecond);

}  // namespace
