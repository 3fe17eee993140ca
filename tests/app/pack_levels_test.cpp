// Every shipped tutorial level that has its winning moves stored with its source
// (assets/Levels/source/packN/NAME.moves for assets/Levels/packN/NAME.xml): the moves, replayed
// headless, reach the exit without a death, and the level checker finds no problem in the file.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "../support/scenario.h"
#include "app/check_level.h"
#include "board/map.h"
#include "engine/process_state.h"

namespace tc {
namespace {

namespace fs = std::filesystem;

struct PackLevel {
    std::string xml;
    std::string moves;
};

// Pairs each level with its moves by path: Levels/pack1/a.xml goes with
// Levels/source/pack1/a.moves.
std::vector<PackLevel> ShippedLevels() {
    std::vector<PackLevel> out;
    const fs::path root = fs::path(TILECRYPT_SOURCE_ASSETS) / "Levels";
    for (const fs::directory_entry& pack : fs::directory_iterator(root)) {
        // rfind with position 0 matches only at the start of the name, so the sibling "source"
        // directory is passed over.
        if (!pack.is_directory() || pack.path().filename().string().rfind("pack", 0) != 0) continue;
        for (const fs::directory_entry& f : fs::directory_iterator(pack.path())) {
            if (f.path().extension() != ".xml") continue;
            const fs::path movesFile =
                root / "source" / pack.path().filename() / (f.path().stem().string() + ".moves");
            std::ifstream in(movesFile);
            // A level with no moves file is left out, not failed.
            if (!in) continue;
            std::string moves;
            // Only the first line counts; an empty file gives an empty string, which the test
            // rejects.
            std::getline(in, moves);
            out.push_back({f.path().string(), moves});
        }
    }
    // Directory iteration has no specified order; sorting by path keeps the order of levels
    // stable.
    std::sort(out.begin(), out.end(), [](const PackLevel& a, const PackLevel& b) { return a.xml < b.xml; });
    return out;
}

TEST(PackLevels, StoredMovesWinAndTheFileHasNoProblem) {
    const std::vector<PackLevel> levels = ShippedLevels();
    // Without this check an empty list would skip the loop and pass.
    ASSERT_FALSE(levels.empty()) << "no level with its moves under " << TILECRYPT_SOURCE_ASSETS << "/Levels/pack*/";
    for (const PackLevel& level : levels) {
        SCOPED_TRACE(level.xml);
        ASSERT_FALSE(level.moves.empty());

        platform::Log::SetEcho(false);
        HeadlessRun run;
        run.level = level.xml;
        run.seed = 1;
        run.moves = level.moves;
        bool won = false;
        bool died = false;
        // Both flags latch, because a later restart would hide a win or a death from the final
        // state. The win is tested first, so an inactive player counts as a death only before the
        // win.
        run.afterStep = [&](GameController& gc, long long) {
            if (gc.state == GameController::State::WIN) won = true;
            if (!won && gc.PlayerActor() && !gc.PlayerActor()->active) died = true;
        };
        const HeadlessResult r = RunHeadless(testsupport::ScenarioApp(), run);
        ASSERT_EQ(r.status, 0) << r.error;
        EXPECT_TRUE(won) << "the moves end without reaching the exit";
        EXPECT_FALSE(died) << "the player dies on the way";

        std::ostringstream report;
        EXPECT_EQ(CheckLevel(level.xml, report), 0) << report.str();
        // Statics such as Map::playerStart outlive a run, so the resets come before the next level
        // is played.
        ResetProcessState();
        Map::ResetClassState();
    }
}

}  // namespace
}  // namespace tc
