/*
 * Checks the scene table reader, first alone and then through the library. The SceneTable tests
 * pass short texts to ParseSceneTable with a small set of known field names, so errors, line
 * numbers and kept rows can be compared exactly. The LibSceneTable tests use the library's own
 * fields and member sets, and one of them loads a table from a temporary folder and builds scenes
 * from it with Init. Loading changes the table that Lib shares between tests, so that fixture
 * saves it and puts it back.
 */
#include "gfx/scene_table.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "gfx/lib.h"
#include "platform/assets.h"
#include "platform/atlas.h"
#include "platform/log.h"
#include "../support/temp_dir.h"

namespace tc {
namespace {

// The reader accepts these seven names in this order only; a table with two of them swapped is
// refused as a whole.
const std::string kHeader = "set\tscene\tsource\telement\tonce_loop\tsegue\tmirrored\n";

// Knows just three source fields, which keeps these tests independent of the library's field list.
// With no required sets by default, a short table gives no errors about sets it lacks.
SceneTable Parse(const std::string& text, const std::vector<std::string>& required = {}) {
    // The transparent comparator lets count() take a string_view without building a string.
    static const std::set<std::string, std::less<>> fields = {"playerLeft", "flame", "blank"};
    return ParseSceneTable(
        text, "f.tsv", [](std::string_view name) { return fields.count(name) > 0; }, required);
}

// Joins set and scene into one string per row, in table order, so that an expected list stays
// short.
std::vector<std::string> Kept(const SceneTable& t) {
    std::vector<std::string> kept;
    for (const SceneRow& r : t.rows) kept.push_back(r.set + " " + r.scene);
    return kept;
}

TEST(SceneTable, ReadsEveryColumnAndSkipsCommentsAndBlankLines) {
    const SceneTable t = Parse("# the player\n\n" + kHeader +
                               "  # a comment after the header\n"
                               "p\tleft\tplayerLeft\t\tloop\t\tno\r\n"
                               "p\tright\tplayerLeft\t\tloop\t\tyes\n"
                               "\n"
                               "p\tspark\tflame\t1\tonce\tleft\tno\n"
                               "q\tidle\tblank\t0\tloop\t\tno");
    EXPECT_TRUE(t.errors.empty()) << t.errors.front();
    EXPECT_EQ(t.file, "f.tsv");
    ASSERT_EQ(t.rows.size(), 4u);
    // A set is listed once, at its first row, although p has three rows here.
    EXPECT_EQ(t.sets, (std::vector<std::string>{"p", "q"}));

    const SceneRow& left = t.rows[0];
    EXPECT_EQ(left.line, 5);
    EXPECT_EQ(left.source, "playerLeft");
    EXPECT_FALSE(left.element.has_value());
    EXPECT_FALSE(left.once);
    EXPECT_EQ(left.segue, "");
    EXPECT_FALSE(left.mirrored);
    EXPECT_TRUE(t.rows[1].mirrored);
    const SceneRow& spark = t.rows[2];
    EXPECT_EQ(spark.line, 8);
    EXPECT_EQ(spark.element, 1u);
    EXPECT_TRUE(spark.once);
    EXPECT_EQ(spark.segue, "left");
    // Element 0 is the first picture of the list and must not be confused with an empty column,
    // which means the whole list.
    EXPECT_EQ(t.rows[3].element, 0u);
}

// Each bad row is left out with one error naming the file and line; the good rows stay.
TEST(SceneTable, BadRowsAreReportedWithFileAndLineAndLeftOut) {
    // One bad table and its full outcome. Both lists are compared whole and in order, so an extra
    // error or a wrongly kept row fails the case.
    struct Case {
        const char* what;
        std::string rows;  // after the header, so the first is line 2
        std::vector<std::string> errors;
        std::vector<std::string> kept;
    };
    // Some cases turn on more than one row. Of two rows for the same scene the first is kept, and
    // the same scene name in another set is no clash. A segue must land in its own set, so q
    // cannot use p's "idle". Dropping a row can strand another: b goes because c does not exist,
    // then a goes because b is gone, yet the errors still come in line order. The 20-digit element
    // is too big for 64 bits and must be reported, not wrapped round.
    const Case cases[] = {
        {"unknown field", "p\tup\tplayerUpp\t\tloop\t\tno\np\tleft\tplayerLeft\t\tloop\t\tno\n",
         {"f.tsv:2: unknown source field 'playerUpp': not a sprite field of the asset library"},
         {"p left"}},
        {"too few columns", "p\tup\tplayerLeft\tloop\tno\n",
         {"f.tsv:2: expected 7 tab-separated columns, found 5"}, {}},
        {"too many columns", "p\tup\tplayerLeft\t\tloop\t\tno\textra\n",
         {"f.tsv:2: expected 7 tab-separated columns, found 8"}, {}},
        {"bad elements",
         "p\ta\tflame\tx\tloop\t\tno\np\tb\tflame\t-1\tloop\t\tno\np\tc\tflame\t1.5\tloop\t\tno\n"
         "p\td\tflame\t99999999999999999999\tloop\t\tno\n",
         {"f.tsv:2: bad element 'x': a number from 0, or empty for the whole list",
          "f.tsv:3: bad element '-1': a number from 0, or empty for the whole list",
          "f.tsv:4: bad element '1.5': a number from 0, or empty for the whole list",
          "f.tsv:5: bad element '99999999999999999999': a number from 0, or empty for the whole list"},
         {}},
        {"bad once_loop and mirrored", "p\ta\tflame\t\ttwice\t\tno\np\tb\tflame\t\tonce\t\tmaybe\n",
         {"f.tsv:2: bad once_loop 'twice': 'once' or 'loop'", "f.tsv:3: bad mirrored 'maybe': 'yes' or 'no'"},
         {}},
        {"bad names", "my set\ta\tflame\t\tloop\t\tno\np\t\tflame\t\tloop\t\tno\np\ta\tflame\t\tloop\tb-c\tno\n",
         {"f.tsv:2: bad set name 'my set': letters, digits and '_' only",
          "f.tsv:3: bad scene name '': letters, digits and '_' only",
          "f.tsv:4: bad segue 'b-c': a scene name, or empty for none"},
         {}},
        {"a scene twice", "p\tup\tflame\t\tloop\t\tno\np\tup\tblank\t\tloop\t\tno\nq\tup\tblank\t\tloop\t\tno\n",
         {"f.tsv:3: set p already has a scene 'up' (line 2)"}, {"p up", "q up"}},
        {"segues that do not land",
         "p\tidle\tflame\t\tloop\t\tno\nq\tin\tflame\t\tonce\tidle\tno\np\tspin\tflame\t\tonce\tspin\tno\n"
         "p\tgo\tflame\t\tonce\tidle\tno\n",
         {"f.tsv:3: segue 'idle' is no scene of set q", "f.tsv:4: scene spin segues to itself: mark it 'loop' instead"},
         {"p idle", "p go"}},
        {"a segue to a row left out", "p\ta\tflame\t\tonce\tb\tno\np\tb\tflame\t\tonce\tc\tno\n",
         {"f.tsv:2: segue 'b' is no scene of set p", "f.tsv:3: segue 'c' is no scene of set p"}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const SceneTable t = Parse(kHeader + c.rows);
        EXPECT_EQ(t.errors, c.errors);
        EXPECT_EQ(Kept(t), c.kept);
    }
}

TEST(SceneTable, AWrongOrMissingHeaderReadsNoRows) {
    const SceneTable swapped = Parse("# scenes\nset\tscene\tsource\tonce_loop\telement\tsegue\tmirrored\n"
                                     "p\tup\tflame\tloop\t\t\tno\n",
                                     {"p"});
    EXPECT_EQ(swapped.errors, (std::vector<std::string>{"f.tsv:2: the first row must be the header, its names "
                                                        "tab-separated: set scene source element once_loop segue "
                                                        "mirrored"}));
    EXPECT_TRUE(swapped.rows.empty());

    // With no header there is no line to point at, so the message names only the file.
    for (const char* text : {"", "# only a comment\n\n"}) {
        const SceneTable empty = Parse(text, {"p"});
        EXPECT_EQ(empty.errors, (std::vector<std::string>{"f.tsv: no header row, and no scenes"}));
        EXPECT_TRUE(empty.rows.empty());
    }
}

TEST(SceneTable, EveryRequiredSetNeedsARow) {
    // The only row of p is rejected, so p counts as missing just like r, which has no row at all.
    // Errors about sets come after those about rows and carry no line number.
    const SceneTable t = Parse(kHeader + "p\tup\tbad\t\tloop\t\tno\nq\tup\tflame\t\tloop\t\tno\n", {"p", "q", "r"});
    EXPECT_EQ(t.errors, (std::vector<std::string>{
                            "f.tsv:2: unknown source field 'bad': not a sprite field of the asset library",
                            "f.tsv: no scene of set p, which the game reads",
                            "f.tsv: no scene of set r, which the game reads"}));
    EXPECT_EQ(Kept(t), (std::vector<std::string>{"q up"}));
}

class LibSceneTable : public ::testing::Test {
  protected:
    void SetUp() override {
        platform::Log::SetEcho(false);
        // A copy, because LoadSceneTable replaces the current table during a test.
        shipped_ = Lib::sceneTable();
    }
    void TearDown() override {
        // A test's Lib is a local that ends with the test body, so Lib::inst must not be left for
        // the next test to find.
        Lib::Reset();
        Lib::UseSceneTable(shipped_);
    }
    SceneTable shipped_;
};

// The library's own check: a source must be one of its sprite fields, not a screen layout or a
// font, and every member set the game reads must have a row.
TEST_F(LibSceneTable, SourcesMustBeSpriteFieldsAndMemberSetsMustHaveRows) {
    const SceneTable t =
        Lib::ReadSceneTable(kHeader + "playerScenes\tleft\tplayerLeft\t\tloop\t\tno\n"
                                      "playerScenes\tfont\tfont\t\tloop\t\tno\n"
                                      "playerScenes\tcoin\tcoin\t\tloop\t\tno\n",
                            "lib.tsv");
    ASSERT_FALSE(t.errors.empty());
    EXPECT_EQ(t.errors[0], "lib.tsv:3: unknown source field 'font': not a sprite field of the asset library");
    // One error for the font row, plus one for each member set except playerScenes: with 20 member
    // sets that would be 1 + 20 - 1 = 20.
    EXPECT_EQ(t.errors.size(), 1 + Lib::MemberSceneSetNames().size() - 1);
    EXPECT_EQ(t.errors[1], "lib.tsv: no scene of set animWallScenes, which the game reads");
    EXPECT_EQ(Kept(t), (std::vector<std::string>{"playerScenes left", "playerScenes coin"}));
}

// A missing or broken table never stops the library: Init builds what rows there are.
TEST_F(LibSceneTable, LoadReportsAMissingFileAndInitBuildsTheGoodRowsOfABrokenOne) {
    testsupport::TempDir dir;
    platform::Assets assets;
    ASSERT_TRUE(assets.SetRoot(dir.path()));
    platform::Atlas atlas;
    Lib lib;
    // The atlas is empty, so the sprite fields hold the test sprite and the scenes below can show
    // nothing else.
    lib.Fill(atlas);

    const SceneTable& none = Lib::LoadSceneTable(assets);
    // An unreadable file gives this one error, not a further one for each member set without a
    // scene.
    EXPECT_EQ(none.errors, (std::vector<std::string>{dir.path() + "/sprites/scene_sets.tsv: cannot be read"}));
    EXPECT_TRUE(none.rows.empty());
    // LoadSceneTable has already made its result the current table, so Init builds from no rows
    // and the sets stay empty.
    Lib::Init(&lib);
    EXPECT_TRUE(lib.playerScenes.empty());
    EXPECT_TRUE(lib.sceneSetsWithMissingFrames.empty());

    std::filesystem::create_directories(dir / "sprites");
    // The stream is a temporary that closes at the end of this statement, so the text is on disk
    // before the table is loaded again.
    std::ofstream(dir / "sprites/scene_sets.tsv") << kHeader << "playerScenes\tleft\tplayerLeft\t\tloop\t\tno\n"
                                                  << "playerScenes\tright\tplayerLeft\t\tloop\tnowhere\tyes\n"
                                                  << "turretScenes\tdown\tturret\t2\tloop\t\tno\n";
    const SceneTable& broken = Lib::LoadSceneTable(assets);
    ASSERT_FALSE(broken.errors.empty());
    // Only the first error is compared, since the member sets without a row add theirs after it.
    EXPECT_EQ(broken.errors[0], dir.path() + "/sprites/scene_sets.tsv:3: segue 'nowhere' is no scene of set playerScenes");
    Lib::Init(&lib);
    ASSERT_EQ(lib.playerScenes.size(), 1u);
    EXPECT_EQ(lib.playerScenes.at("left").frames, Lib::Sprites{&atlas.testSprite()});
    EXPECT_EQ(lib.turretScenes.at("down").frames, Lib::Sprites{&atlas.testSprite()});
    // Both scenes show the test sprite, but only turretScenes is marked. Its row asks for element
    // 2 of a list that holds one sprite, while playerScenes takes its whole list as it stands.
    EXPECT_EQ(lib.sceneSetsWithMissingFrames, (std::vector<std::string>{"turretScenes"}));
}

}  // namespace
}  // namespace tc
