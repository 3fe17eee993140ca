// The tutorial level table: the unlocks a fresh store gets, completing levels, what the level
// buttons read, and starting levels.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "board/map.h"
#include "core/stored_keys.h"
#include "platform/assets.h"
#include "platform/log.h"
#include "screen_fixture.h"
#include "ui/level_table.h"
#include "ui/transition_canvas.h"

namespace tc {
namespace {

using L = LevelSelectUI;

// The stored state hangs on the level's name, not its number, so `i` has to be a valid index of
// LEVELS; for the last level `Key(i + 1)` has nothing to read.
std::string Key(int i) {
    return keys::LevelKey("TUTORIAL", L::LEVELS[size_t(i)]);
}

// Level files for the given indexes (spread over the pack folders as a pack's levels would be).
struct LevelFolder {
    // Indexes left out of `present` get no file, which is how the tests make a level missing. Ten
    // levels share a folder: 0 to 9 go to pack1, and 39 goes to 39 / 10 + 1 = pack4. An empty list
    // writes nothing.
    explicit LevelFolder(const std::vector<int>& present) {
        for (int i : present) {
            const std::string dir = root / ("Levels/pack" + std::to_string(i / 10 + 1));
            std::filesystem::create_directories(dir);
            // The stream is a temporary, so the file is flushed and closed at the end of this
            // statement, before SetRoot runs. Each layer fills the 3 x 3 board: 4 + 1 + 4 = 9
            // cells, the player on the middle one.
            std::ofstream(dir + "/" + std::string(L::LEVELS[size_t(i)]) + ".xml")
                << "<level name=\"l" << i << "\" background=\"0\" w=\"3\" h=\"3\"><tile>Wall:4,Floor,Wall:4</tile>"
                << "<entity>-:4,Player,-:4</entity></level>\n";
        }
        assets.SetRoot(root.path());
    }
    // Declared before `assets`, so the folder is removed only after the assets that were pointed
    // at it are gone.
    testsupport::TempDir root{"tilecrypt-levels"};
    platform::Assets assets;
};

std::vector<int> AllLevels() {
    std::vector<int> v;
    for (int i = 0; i < L::LEVEL_COUNT; ++i) v.push_back(i);
    return v;
}

TEST(LevelTable, AFreshStoreUnlocksTheFirstLevelOfEveryPackAndNothingElse) {
    testing::ScreenFixture f;
    LevelFolder levels(AllLevels());
    L::InitLevels(levels.assets);
    EXPECT_EQ(L::DATA_LOOKUP.size(), 40u);
    for (int i = 0; i < L::LEVEL_COUNT; ++i) {
        const bool first = i == 0 || i == 10 || i == 20 || i == 30;
        // A locked level is one with no key at all; ButtonState turns the absence into LOCKED.
        EXPECT_EQ(f.prefs.HasKey(Key(i)), first) << i;
        EXPECT_EQ(L::ButtonState(i), first ? L::UNLOCKED : L::LOCKED) << i;
        EXPECT_EQ(L::NUM_LOOKUP.at(std::string(L::LEVELS[size_t(i)])), i);
    }
    // A completed level's successor is unlocked at every start.
    f.prefs.SetInt(Key(4), L::COMPLETE);
    // Level 4 was marked complete straight in the store, so only this second InitLevels can have
    // unlocked level 5. It goes one step: 5 is unlocked but not complete, so 6 stays without a
    // key.
    L::InitLevels(levels.assets);
    EXPECT_EQ(f.prefs.GetInt(Key(5)), L::UNLOCKED);
    EXPECT_FALSE(f.prefs.HasKey(Key(6)));
}

TEST(LevelTable, CompletingALevelUnlocksTheNextAndSaysWhenAPackEnds) {
    struct Case {
        int level;
        int nextBefore;  // stored state of the next level before (-1: none stored)
        bool lastOfPack;
        int nextAfter;  // -1: no next level
    };
    for (const Case& c : {Case{4, -1, false, L::UNLOCKED}, Case{9, L::UNLOCKED, true, L::UNLOCKED},
                          Case{9, -1, true, L::UNLOCKED}, Case{6, L::COMPLETE, false, L::COMPLETE},
                          Case{39, -1, true, -1}}) {
        SCOPED_TRACE(c.level);
        testing::ScreenFixture f;
        // No level files are needed here: completing a level works on the level table and the
        // store alone.
        LevelFolder levels({});
        L::InitLevels(levels.assets);
        // Stored after InitLevels, so that the state CompleteLevel meets is exactly the one the
        // case asks for.
        if (c.nextBefore >= 0) f.prefs.SetInt(Key(c.level + 1), c.nextBefore);
        EXPECT_EQ(L::CompleteLevel(L::LEVELS[size_t(c.level)], "TUTORIAL"), c.lastOfPack);
        EXPECT_EQ(f.prefs.GetInt(Key(c.level)), L::COMPLETE);
        // A successor that is already complete keeps that state (level 6's case); unlocking must
        // not set it back. Level 39 has no successor to read.
        if (c.nextAfter >= 0) {
            EXPECT_EQ(f.prefs.GetInt(Key(c.level + 1)), c.nextAfter);
        }
        // Completing it again changes nothing, and still unlocks a locked successor.
        if (c.level < 39) {
            // Deleting the key locks the successor again. The second completion then has to unlock
            // it although the completed level's own state does not change.
            f.prefs.DeleteKey(Key(c.level + 1));
            L::CompleteLevel(L::LEVELS[size_t(c.level)], "TUTORIAL");
            EXPECT_EQ(f.prefs.GetInt(Key(c.level)), L::COMPLETE);
            EXPECT_EQ(f.prefs.GetInt(Key(c.level + 1)), L::UNLOCKED);
        }
    }
}

TEST(LevelTable, TheButtonsReadTheTutorialsStatesInEveryModeAndLockMissingLevels) {
    testing::ScreenFixture f;
    LevelFolder levels({0, 1, 2, 10});
    L::InitLevels(levels.assets);
    f.prefs.SetInt(Key(1), L::COMPLETE);
    f.prefs.SetInt(Key(2), L::UNLOCKED);
    f.prefs.SetInt(Key(3), L::UNLOCKED);  // stored, but its file is missing
    // Button states come from the tutorial's keys in both modes, so changing the mode must not
    // change one of them.
    for (GameController::Mode m : {GameController::Mode::TUTORIAL, GameController::Mode::ENDLESS}) {
        GameController::SetMode(m);
        EXPECT_EQ(L::ButtonState(0), L::UNLOCKED);
        EXPECT_EQ(L::ButtonState(1), L::COMPLETE);
        EXPECT_EQ(L::ButtonState(2), L::UNLOCKED);
        // The missing file outweighs the stored UNLOCKED.
        EXPECT_EQ(L::ButtonState(3), L::LOCKED);
        // The test stored nothing for level 10: this state comes from InitLevels, which unlocks
        // the first level of a pack.
        EXPECT_EQ(L::ButtonState(10), L::UNLOCKED);
    }
    // A missing level is never started (and never falls back to the test board).
    EXPECT_FALSE(L::PlayLevel(3, false));
    EXPECT_FALSE(TransitionCanvas::Running());
    EXPECT_FALSE(GameController::selectedLevel);
}

TEST(LevelTable, PlayingALevelSelectsItsFileAndGoesToTheGame) {
    testing::ScreenFixture f;
    LevelFolder levels({0, 1, 2});
    L::InitLevels(levels.assets);
    // Level 2 has a file but no stored state, so it is still locked, and it starts all the same.
    // The lock is not checked on this path; a caller that must respect it has to look at
    // ButtonState first.
    ASSERT_TRUE(L::SegueLevel(2, false));
    EXPECT_EQ(GameController::mode, GameController::Mode::TUTORIAL);
    EXPECT_TRUE(Map::firstPlay);
    EXPECT_FALSE(Map::loadCheckpoint);
    ASSERT_TRUE(GameController::selectedLevel);
    EXPECT_EQ(GameController::selectedLevel->name, L::LEVELS[2]);
    EXPECT_EQ(GameController::selectedLevelN, 2);
    // The default of -1 tells a key that was never written from level 0.
    EXPECT_EQ(f.prefs.GetInt(std::string(keys::kLastPlayed), -1), 2);
    EXPECT_EQ(platform::Log::Count("load checkpoint: False level2"), 1u);
    ASSERT_TRUE(TransitionCanvas::current);
    // No frame is run, so the Main scene is only named as the transition's target here and has not
    // been built.
    EXPECT_EQ(TransitionCanvas::current->scene, "Main");
}

TEST(LevelTable, AStoredCheckpointIsUsedOnlyWhenItReadsAsACell) {
    for (const auto& [text, used] : {std::pair{"(3,12)", true}, std::pair{"oops", false}}) {
        testing::ScreenFixture f;
        LevelFolder levels({0, 1});
        L::InitLevels(levels.assets);
        f.prefs.SetString(keys::kCheckpointStart, text);
        ASSERT_TRUE(L::PlayLevel(1, true));
        // Text that does not parse is no failure: PlayLevel still returns true and starts the
        // level afresh. The two flags are opposites, so a level is either played for the first
        // time or resumed from the checkpoint.
        EXPECT_EQ(Map::loadCheckpoint, used) << text;
        EXPECT_EQ(Map::firstPlay, !used) << text;
        if (used) {
            EXPECT_EQ(Map::playerStart, Pos(3, 12));
        }
        EXPECT_EQ(platform::Log::Count(used ? "load checkpoint: True level1" : "load checkpoint: False level1"), 1u)
            << text;
    }
}

TEST(LevelTable, AWonLevelLeadsToTheNextOrToCongratsAfterThePacksLast) {
    struct Case {
        int won;
        std::string scene;
        int next;
    };
    for (const Case& c : {Case{2, "Main", 3}, Case{9, "Congrats", 9}, Case{39, "Congrats", 39}}) {
        SCOPED_TRACE(c.won);
        testing::ScreenFixture f;
        LevelFolder levels(AllLevels());
        L::InitLevels(levels.assets);
        // No level was played in this test, so both parts of the selection, the level's data and
        // its number, are set by hand to the same level.
        GameController::selectedLevel = L::DATA_LOOKUP.at(std::string(L::LEVELS[size_t(c.won)]));
        GameController::selectedLevelN = c.won;
        platform::Stage stage;
        GameController gc(stage);
        L::TutorialLevelWon(gc);
        ASSERT_TRUE(TransitionCanvas::current);
        EXPECT_EQ(TransitionCanvas::current->scene, c.scene);
        // Inside a pack the selection moves on, from 2 to 3. At a pack's end it stays on the level
        // just won, even where a next pack exists, as after 9.
        EXPECT_EQ(GameController::selectedLevelN, c.next);
        EXPECT_EQ(f.prefs.GetInt(Key(c.won)), L::COMPLETE);
        if (c.won == 9) {
            // InitLevels had already unlocked level 10 as a pack's first; winning level 9 must
            // leave it so.
            EXPECT_EQ(f.prefs.GetInt(Key(10)), L::UNLOCKED);
        }
    }
}

}  // namespace
}  // namespace tc
