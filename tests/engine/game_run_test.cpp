// Game runs: the coins, the purse and the bests as the setters keep them in the store, the
// continue price, achievements once each, usage reports, stored values that are garbage, and a
// purse that survives a killed process because focus loss flushed it.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <memory>
#include <string>
#include <vector>

#include "core/stored_keys.h"
#include "engine/game_controller.h"
#include "engine/process_state.h"
#include "engine/wiring.h"
#include "platform/log.h"
#include "platform/prefs.h"
#include "services/achievements.h"
#include "services/saved_progress.h"
#include "../support/scenario.h"
#include "../support/temp_dir.h"

namespace tc {
namespace {

using GC = GameController;

// A store of its own in a fresh folder, the run's scores read from it.
class GameRunTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ResetProcessState();
        platform::Log::SetEcho(false);
        store.Open(dir / "prefs.sqlite");
        SavedProgress::store = &store;
    }
    void TearDown() override { ResetProcessState(); }

    // The store as a fresh process would read it.
    int32_t Stored(std::string_view key) {
        platform::Prefs fresh;
        fresh.Open(dir / "prefs.sqlite");
        return fresh.GetInt(key, -999);
    }
    std::vector<std::string> AchievementLines() {
        std::vector<std::string> out;
        for (const std::string& l : platform::Log::Lines())
            if (l.rfind("Achievement! ", 0) == 0) out.push_back(l);
        return out;
    }

    testsupport::TempDir dir;
    platform::Prefs store;
};

// A run's coins grow the purse by as much and set the best; a new game's zero takes nothing
// back out of the purse, and the next coins add to it again.
TEST_F(GameRunTest, CoinsGrowThePurseAndTheBestButNeverShrinkThePurse) {
    store.SetInt(keys::kTotalCoins, 4);
    store.SetInt(keys::kCoinsBest, 6);
    GC::InitScores();
    EXPECT_EQ(GC::Value(GC::totalCoins), 4);
    GC::SetCoins(3);
    EXPECT_EQ(GC::Value(GC::totalCoins), 7);
    EXPECT_EQ(GC::Value(GC::coinsBest), 6) << "three is no new best";
    GC::SetCoins(0);  // a new game, or a checkpoint reload
    EXPECT_EQ(GC::Value(GC::totalCoins), 7);
    GC::SetCoins(8);
    EXPECT_EQ(GC::Value(GC::totalCoins), 15);
    EXPECT_EQ(GC::Value(GC::coinsBest), 8);
    SavedProgress::Flush();
    EXPECT_EQ(Stored(keys::kTotalCoins), 15);
    EXPECT_EQ(Stored(keys::kCoinsBest), 8);
    EXPECT_EQ(Stored(keys::kUpdateCount), GC::VERSION_UPDATE_COUNT);
}

TEST_F(GameRunTest, ANegativeStoredPurseIsRaisedToZeroAndCorrectedAtTheNextWrite) {
    store.SetInt(keys::kTotalCoins, -3);
    GC::InitScores();
    EXPECT_EQ(GC::Value(GC::totalCoins), 0);
    GC::SetCoins(2);
    SavedProgress::Flush();
    EXPECT_EQ(Stored(keys::kTotalCoins), 2);
}

// Rooms count for the plain best until the run is paid, then for the paid best only.
TEST_F(GameRunTest, PaidAndUnpaidRoomBestsAreKeptApart) {
    store.SetInt(keys::kTotalCoins, 30);
    GC::InitScores();
    GC::SetRoomScore(4);
    EXPECT_EQ(GC::Value(GC::roomBest), 4);
    EXPECT_FALSE(GC::BuyWithGold(31)) << "too little in the purse";
    EXPECT_FALSE(GC::paidGame);
    EXPECT_TRUE(GC::BuyWithGold(10));
    EXPECT_TRUE(GC::paidGame);
    EXPECT_EQ(Stored(keys::kTotalCoins), 20) << "a purchase is flushed at once";
    GC::SetRoomScore(7);
    EXPECT_EQ(GC::Value(GC::roomBest), 4);
    EXPECT_EQ(GC::Value(GC::roomPaidBest), 7);
    SavedProgress::Flush();
    EXPECT_EQ(Stored(keys::kRoomBest), 4);
    EXPECT_EQ(Stored(keys::kRoomPaidBest), 7);
}

// Continues paid with coins cost 5, 10, 20 and 20; the third continue of any kind unlocks
// REANIMATOR, once.
TEST_F(GameRunTest, TheContinuePriceLadderAndTheThirdRevival) {
    store.SetInt(keys::kTotalCoins, 100);
    GC::InitScores();
    GC::continueCost = HideInt(GC::CONTINUE_COST);
    std::vector<int32_t> paid;
    for (int i = 0; i < 4; ++i) {
        const int32_t cost = GC::Value(GC::continueCost);
        ASSERT_TRUE(GC::BuyWithGold(cost));
        paid.push_back(cost);
        GC::RaiseContinueCost();
    }
    EXPECT_EQ(paid, (std::vector<int32_t>{5, 10, 20, 20}));
    EXPECT_EQ(GC::Value(GC::totalCoins), 45);

    platform::Stage stage;
    GC gc(stage);
    for (int i = 0; i < 4; ++i) gc.Continue();
    EXPECT_EQ(GC::Value(GC::revivalCount), 4);
    EXPECT_TRUE(GC::paidGame);
    EXPECT_EQ(AchievementLines(), std::vector<std::string>{"Achievement! REANIMATOR ach_reanimator"});
}

// Achievements are announced once each, in the order they are earned: RICH at the tenth coin,
// the fiftieth skull killed by hits being the fiftieth monster unlocks HUNTER, then MORBID, in
// the same kill, and the hundredth monster being the fiftieth slime SLAYER, then ICKY. A kill of
// something still active, or of no monster, counts for nothing.
TEST_F(GameRunTest, AchievementLinesAppearOnceEachInTheOrderEarned) {
    GC::InitScores();
    Achievements::InitSession({Achievements::ENEMIES, Achievements::COINS, Achievements::SLIMES,
                               Achievements::SKULLS, Achievements::PIGS});
    GC::SetCoins(9);
    EXPECT_TRUE(AchievementLines().empty());
    GC::SetCoins(10);
    GC::SetCoins(11);
    Achievements::CountKill("Skeleton", /*monster=*/true, /*active=*/true);    // not dead
    Achievements::CountKill("Breakable1", /*monster=*/false, /*active=*/false);  // no monster
    for (int i = 0; i < 49; ++i) Achievements::CountKill("Skeleton", true, false);
    EXPECT_EQ(AchievementLines().size(), 1u);
    Achievements::CountKill("SkeletonGold", true, false);
    for (int i = 0; i < 60; ++i) Achievements::CountKill("Slime2", true, false);
    EXPECT_EQ(AchievementLines(),
              (std::vector<std::string>{"Achievement! RICH ach_rich", "Achievement! HUNTER ach_hunter",
                                        "Achievement! MORBID ach_morbid", "Achievement! SLAYER ach_slayer",
                                        "Achievement! ICKY ach_icky"}));
    EXPECT_EQ(Achievements::trackingSession.at("enemies"), 110);
    EXPECT_EQ(Achievements::trackingSession.at("slimes"), 60);
}

TEST_F(GameRunTest, UsageReportsGroupLevelsRoomsAndCoins) {
    struct Case {
        GC::Mode mode;
        int32_t level;  // selectedLevelN
        const char* scene;
        int32_t rooms, coins;
        const char* report;
    } cases[] = {
        {GC::Mode::TUTORIAL, 0, "Main", 0, 0, "Start Levels: 1-4"},
        {GC::Mode::TUTORIAL, 4, "Main", 0, 0, "Start Levels: 5-9"},
        {GC::Mode::TUTORIAL, 39, "Main", 0, 0, "Start Levels: 40-40"},
        {GC::Mode::TUTORIAL, -1, "Main", 0, 0, ""},  // a level from a file
        {GC::Mode::ENDLESS, -1, "Main", 0, 0, "Start Endless"},
        {GC::Mode::ENDLESS, -1, "FailEndless", 2, 0, "Endless Score: 1-2"},
        {GC::Mode::ENDLESS, -1, "FailEndless", 7, 0, "Endless Score: 6-8"},
        {GC::Mode::ENDLESS, -1, "TrackCoins", 0, 3, "Total Coins: 1-4"},
        {GC::Mode::ENDLESS, -1, "TrackCoins", 0, 12, "Total Coins: 10-14"},
        {GC::Mode::ENDLESS, -1, "Title", 0, 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.report);
        GC::mode = c.mode;
        GC::selectedLevelN = c.level;
        GC::roomScore = HideInt(c.rooms);
        GC::coins = HideInt(c.coins);
        EXPECT_EQ(GC::TrackingReport(c.scene), c.report);
    }
}

// Garbage in the store: each bad value is reported once and read as its default.
TEST_F(GameRunTest, GarbageInTheStoreReadsAsDefaultsWithOneLineEach) {
    store.SetString(keys::kCheckpointStart, "7");
    store.SetInt(keys::kCheckpointLevel, 99);
    store.SetInt(keys::kLastPlayed, -5);
    store.SetString(keys::kPreviousModeSelected, "SIDEWAYS");
    store.SetString(keys::kTotalCoins, "lots");
    store.SetString(keys::kCoinsBest, "");
    EXPECT_EQ(SavedProgress::CheckStored(), 6);
    size_t lines = 0;
    for (const std::string& l : platform::Log::Lines()) lines += l.rfind("stored \"", 0) == 0;
    EXPECT_EQ(lines, 6u);
    EXPECT_EQ(SavedProgress::CheckpointStart(), std::nullopt);
    EXPECT_EQ(SavedProgress::CheckpointLevel(), std::nullopt);
    EXPECT_EQ(SavedProgress::LastPlayed(), -1);
    GC::InitScores();
    EXPECT_EQ(GC::Value(GC::totalCoins), 0);
    EXPECT_EQ(GC::Value(GC::coinsBest), 0);

    // Good values are read as they are.
    store.SetString(keys::kCheckpointStart, "(3,12)");
    store.SetInt(keys::kCheckpointLevel, 4);
    EXPECT_EQ(SavedProgress::CheckpointStart(), Pos(3, 12));
    EXPECT_EQ(SavedProgress::CheckpointLevel(), 4);
}

// A child plays a board, earns 5 coins, loses focus (the game flushes), earns 4 more and is
// killed with SIGKILL. A fresh process finds the purse of the moment focus was lost.
TEST_F(GameRunTest, AKilledProcessKeepsThePurseItHadAtFocusLoss) {
    const std::string path = dir / "kill.sqlite";
    fflush(nullptr);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        tc::AppContext& app = testsupport::ScenarioApp();
        app.prefs.Open(path);
        HeadlessRun run;
        run.level = testsupport::FixtureLevel("corridor");
        run.frames = 40;
        run.script.Focus(10, false);
        run.afterStep = [&](GameController&, long long step) {
            if (step == 5) GC::SetCoins(5);
            if (step == 20) GC::SetCoins(9);
            if (step == 30) raise(SIGKILL);
        };
        RunHeadless(app, run);
        _exit(3);  // never reached: the kill comes first
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "status " << status;
    platform::Prefs fresh;
    fresh.Open(path);
    EXPECT_EQ(fresh.GetInt(keys::kTotalCoins, -1), 5);
}

// A restart during the win countdown is ignored: the countdown runs out and leaves the level once.
TEST(GameRunScenario, TheWinCountdownIgnoresRestarts) {
    testsupport::ScenarioOptions o = testsupport::Options("corridor", "", 60);
    o.afterStep = [](GameController& gc, long long n) {
        if (n == 3) gc.Win();
        if (n == 5) gc.Reset(false);
        if (n == 6) gc.TryAgain(false);
    };
    const testsupport::Scenario s = testsupport::RunScenario(o);
    ASSERT_EQ(s.result.status, 0) << s.result.error;
    EXPECT_EQ(s.at(53).state, GameController::State::WIN);
    EXPECT_EQ(s.at(53).newGames, 1u);
    EXPECT_EQ(s.at(54).newGames, 2u);
}

// A checkpoint reached while a transition still runs asks for its reload again every frame, and
// gets it as soon as the transition is over.
TEST(GameRunScenario, ACheckpointReachedDuringATransitionReloadsWhenItEnds) {
    WiringGuard wiring;
    static long long step = 0;
    GameController::seams.transitionRunning = [] { return step < 10; };
    testsupport::ScenarioOptions o = testsupport::Options("corridor", "", 20);
    o.afterStep = [](GameController& gc, long long n) {
        step = n;
        if (n == 3) gc.state = GameController::State::CHECKPOINT;
    };
    const testsupport::Scenario s = testsupport::RunScenario(o);
    ASSERT_EQ(s.result.status, 0) << s.result.error;
    // The transition reads as running through the machine of step 10 (step is set after it).
    EXPECT_EQ(s.at(10).state, GameController::State::CHECKPOINT);
    EXPECT_EQ(s.at(10).newGames, 1u);
    EXPECT_EQ(s.at(11).newGames, 2u);
    EXPECT_EQ(s.at(11).state, GameController::State::IDLE);
}

}  // namespace
}  // namespace tc
