// A tutorial level played to its end through the headless harness: the player passes a
// checkpoint (the level reloads there), reaches the exit (the win countdown), and the next level
// of the level table follows behind the transitions, with the won level stored as complete.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "../support/scenario.h"
#include "../support/temp_dir.h"
#include "app/app.h"
#include "app/harness.h"
#include "board/map.h"
#include "engine/game_controller.h"
#include "engine/wiring.h"
#include "ui/screens.h"

namespace tc {
namespace {

using State = GameController::State;

void Write(const std::string& file, const std::string& text) {
    std::filesystem::create_directories(std::filesystem::path(file).parent_path());
    std::ofstream(file) << text;
}

// The scenario app (with its atlas) on another asset root, its store emptied, for one test.
struct AppOnRoot {
    explicit AppOnRoot(const std::string& root) : app(testsupport::ScenarioApp()), old(app.assets.root()) {
        app.assets.SetRoot(root);
        app.prefs.DeleteAll();
    }
    ~AppOnRoot() {
        app.assets.SetRoot(old);
        app.prefs.DeleteAll();
    }
    AppContext& app;
    std::string old;
};

struct Step {
    State state;
    std::string level;
    Pos player;
    size_t newGames;
};

TEST(ExitCheckpointScenario, ACheckpointReloadsTheLevelThereAndTheExitWinsIntoTheNextLevel) {
    testsupport::TempDir root;
    // A corridor: the player at (1,1), a checkpoint at (3,1), the exit at (6,1).
    Write(root / "Levels/pack1/zarp1 basic movement.xml", R"(<level name="1-first" background="0" w="8" h="3" lockX="false" lockY="false">
  <tile>Wall:9,Floor:6,Wall:9</tile>
  <entity>-:9,Player,-,Checkpoint,-:2,Exit,-:9</entity>
</level>)");
    Write(root / "Levels/pack1/zarp2 attack and switches.xml", R"(<level name="2-second" background="0" w="5" h="3" lockX="false" lockY="false">
  <tile>Wall:6,Floor:3,Wall:6</tile>
  <entity>-:7,Player,-:7</entity>
</level>)");

    AppOnRoot on(root.path());
    AppContext& app = on.app;
    WiringGuard wiring;
    InstallScreenSeams();
    std::vector<Step> steps;
    HeadlessRun run;
    run.level = "pack1/zarp1 basic movement";
    run.moves = "RRRRR";
    run.frames = 200;
    run.afterStep = [&](GameController& gc, long long) {
        const Tile* p = gc.player;
        steps.push_back({gc.state, Map::name, p ? p->pos : Pos(-1, -1), platform::Log::Count("new game")});
    };
    platform::Log::SetEcho(false);
    const HeadlessResult result = RunHeadless(app, run);
    ASSERT_EQ(result.status, 0) << result.error;

    auto first = [&](auto pred) {
        for (size_t i = 0; i < steps.size(); ++i)
            if (pred(steps[i])) return long(i);
        return -1L;
    };
    // The second move ends on the checkpoint: the level reloads behind a flash, with the player
    // on it.
    const long checkpoint = first([](const Step& s) { return s.newGames == 2; });
    ASSERT_GE(checkpoint, 0);
    EXPECT_EQ(steps[size_t(checkpoint)].player, Pos(3, 1));
    EXPECT_EQ(steps[size_t(checkpoint)].level, "1-first");
    // Three more moves reach the exit: 50 frames of the win countdown, then the next level.
    const long win = first([](const Step& s) { return s.state == State::WIN; });
    ASSERT_GT(win, checkpoint);
    EXPECT_EQ(steps[size_t(win)].player, Pos(6, 1));
    for (long n = win; n < win + 50; ++n) EXPECT_EQ(steps[size_t(n)].state, State::WIN) << n;
    const long next = first([](const Step& s) { return s.level == "2-second"; });
    ASSERT_GT(next, win + 49);
    EXPECT_EQ(steps[size_t(next)].player, Pos(2, 1));
    EXPECT_EQ(app.prefs.GetInt("TUTORIALzarp1 basic movement", 0), 2) << "the won level is complete";
    EXPECT_EQ(app.prefs.GetInt("TUTORIALzarp2 attack and switches", 0), 1) << "the next one unlocked";
}

// The player's balloon lift and the win: only the player wins at an exit; a monster crossing it
// does nothing.
TEST(ExitCheckpointScenario, OnlyThePlayerWinsAtAnExit) {
    testsupport::TempDir root;
    // The skull at (3,1) walks over the exit at (2,1) toward the player in the nook at (1,2).
    Write(root / "Levels/pack1/1-nook.xml", R"(<level name="1-nook" background="0" w="5" h="4" lockX="false" lockY="false">
  <tile>Wall:6,Floor:3,Wall:2,Floor,Wall:8</tile>
  <entity>-:7,Exit,Skeleton,-:2,Player,-:8</entity>
</level>)");
    AppOnRoot on(root.path());
    AppContext& app = on.app;
    bool won = false, crossed = false;
    HeadlessRun run;
    run.level = "pack1/1-nook";
    run.moves = "UD";  // the player steps up beside the exit and back into its nook
    run.afterStep = [&](GameController& gc, long long) {
        won = won || gc.state == State::WIN;
        if (gc.map)
            for (const Actor* a : gc.map->enemyActors) crossed = crossed || (a->active && a->pos == Pos(2, 1));
    };
    platform::Log::SetEcho(false);
    const HeadlessResult result = RunHeadless(app, run);
    ASSERT_EQ(result.status, 0) << result.error;
    EXPECT_TRUE(crossed) << "the skull stood on the exit";
    EXPECT_FALSE(won);
}

}  // namespace
}  // namespace tc
