/*
 * Runs CheckLevel on fixture files and compares its return code and printed report with literal
 * text. Check keeps the report in a member, and ExpectHas then searches it for pieces. A report
 * without problems goes with 0, one with problems with 1, even when the file cannot be opened.
 * Process-wide state is reset before and after each test, so that no test depends on what another
 * left in it.
 */
#include "app/check_level.h"

#include <gtest/gtest.h>

#include <set>
#include <sstream>
#include <string>

#include "board/catalogue.h"
#include "board/map.h"
#include "engine/game_controller.h"
#include "engine/process_state.h"
#include "platform/log.h"

namespace tc {
namespace {

class CheckLevelTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ResetProcessState();
        Map::ResetClassState();
        platform::Log::SetEcho(false);
    }
    void TearDown() override {
        ResetProcessState();
        Map::ResetClassState();
    }

    static std::string Fixture(const char* name) {
        return std::string(TILECRYPT_FIXTURES) + "/levels/" + name;
    }
    // Replaces the text of the previous call, so the expectations on one file must come before the
    // next file is checked.
    int Check(const std::string& file) {
        std::ostringstream out;
        const int rc = CheckLevel(file, out);
        text = out.str();
        return rc;
    }
    // Separate calls say nothing about the order of their pieces; a piece of several lines also
    // pins that those lines follow each other directly.
    void ExpectHas(const std::string& piece) { EXPECT_NE(text.find(piece), std::string::npos) << text; }

    std::string text;
};

TEST_F(CheckLevelTest, PrintsEachLayerWithALegendAndNoProblem) {
    EXPECT_EQ(Check(Fixture("wired.xml")), 0);
    ExpectHas("name: wired, 6 x 4, background 2, lockX true, lockY false\n");
    ExpectHas("layer \"tile\":\n  WWWWWW\n  WFFFFW\n  WFFFFW\n  WWWWW.\n");
    ExpectHas("layer \"entity\":\n  ......\n  .SP.D.\n  .HskD.\n  ......\n");
    ExpectHas("layer \"area\":\n  ......\n  ..AA..\n  ...A..\n  ......\n");
    // One legend serves the three layers, in the order the kinds first appear, so no letter may
    // stand for two kinds. Snake comes first and takes S, SoftSwitch gets s, and Skeleton, with
    // both taken, gets k.
    ExpectHas(
        "legend:\n  . nothing\n  W Wall\n  F Floor\n  S Snake\n  P Player\n  D Door\n  H HardSwitch\n  s SoftSwitch\n"
        "  k Skeleton\n  A AreaSwitch\n");
    ExpectHas("problems: 0\n");

    // Plain kinds and switches are built; the line names exactly the kinds still made as plain
    // tiles for want of their class.
    std::string notBuilt;
    for (const char* kind :
         {"AreaSwitch", "Door", "Floor", "HardSwitch", "Skeleton", "Snake", "SoftSwitch", "Wall"})
        if (!KindBuilt(kind)) notBuilt += std::string(" ") + kind;
    EXPECT_EQ(notBuilt.find("Wall"), std::string::npos);
    EXPECT_EQ(notBuilt.find("Switch "), std::string::npos);
    // With only Door and Snake unbuilt the line would end in " Door Snake"; the newline makes a
    // further kind fail the match.
    ExpectHas("kinds not built yet:" + (notBuilt.empty() ? std::string(" none") : notBuilt) + "\n");

    // The check leaves no board behind.
    EXPECT_EQ(GameController::inst, nullptr);
    EXPECT_EQ(Tile::map, nullptr);
}

TEST_F(CheckLevelTest, ReportsEveryProblemAndFails) {
    const std::string file = Fixture("broken_runs.xml");
    EXPECT_EQ(Check(file), 1);
    // The skipped run takes up no cells: the unknown id lands at (0,1), right after the three
    // walls, and is drawn as '?'.
    ExpectHas("layer \"tile\":\n  WWW\n  ?F.\n");
    ExpectHas("  ? unknown: Flor\n");
    ExpectHas("problems: 3\n  " + file +
              ": layer \"tile\", run 2 \"Floor:99999999999\": the count does not fit 32 bits; skipped\n  " +
              file + ": layer \"tile\", run 3: unknown id \"Flor\" at (0,1); a plain tile with the test sprite stands in\n  " +
              file + ": the level has no \"Player\" on its entity layer; there is nothing to play\n");
}

TEST_F(CheckLevelTest, FilesThatAreNoLevel) {
    const std::string notXml = Fixture("not_xml.xml");
    EXPECT_EQ(Check(notXml), 1);
    // The parser's own message follows the colon and is left open; only the end of the line is
    // pinned below.
    ExpectHas("problems: 1\n  " + notXml + ":");
    ExpectHas("; the board is empty\n");
    EXPECT_EQ(text.find("layer "), std::string::npos);

    const std::string missing = Fixture("no_such_level.xml");
    EXPECT_EQ(Check(missing), 1);
    ExpectHas("problems: 1\n  " + missing + ": cannot be opened\n");
}

TEST_F(CheckLevelTest, ReportsTurretsWithoutAFacingOrAUsableDelay) {
    const std::string file = std::string(TILECRYPT_FIXTURES) + "/scenarios/turret_faults.xml";
    EXPECT_EQ(Check(file), 1);
    ExpectHas("problems: 3\n");
    ExpectHas(file + ": Turret at (3,1) has a delay of 0; it has no path to give it one, and never fires\n");
    // Both turrets have a delay of 0, but only the one with a path is raised to 1; the one without
    // stays silent.
    ExpectHas(file + ": Turret at (3,3) has a delay of 0; its path's first two points are no distance apart; it is kept "
                     "at 1 and fires every turn\n");
    ExpectHas(file + ": \"Turret5\" at (5,3) has no facing (a turret is numbered 1 to 4); it does nothing\n");
}

TEST_F(CheckLevelTest, ReportsASpawnerPathAskingForADelayBelowOne) {
    const std::string file = std::string(TILECRYPT_FIXTURES) + "/scenarios/lurker_spawner_delay.xml";
    EXPECT_EQ(Check(file), 1);
    ExpectHas("problems: 1\n  " + file +
              ": Spawner at (3,1) has a delay of 0; its path's first two points are no distance apart; it is kept at 1 "
              "and spawns every turn\n");
}

TEST_F(CheckLevelTest, ReportsWhatIsNeitherFloorNorWallInTheTileLayer) {
    const std::string file = Fixture("entity_in_tile_layer.xml");
    EXPECT_EQ(Check(file), 1);
    ExpectHas("problems: 2\n");
    // With the count of 2 above, finding both of these leaves no room for a further problem.
    for (const char* what : {"\"Exit\" at (2,1)", "\"Skeleton\" at (3,1)"})
        ExpectHas(file + ": " + what +
                  " is in the tile layer but is neither a floor nor a wall; nothing can stand there (does it belong on "
                  "the entity layer?)\n");
}

}  // namespace
}  // namespace tc
