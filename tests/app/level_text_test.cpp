// The level source format and its two converters: the round trip over every fixture level, the
// game reading the canonical XML as it reads the original, and the errors naming their line and
// column.
#include "app/level_text.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>

#include "../support/scenario.h"
#include "../support/temp_dir.h"

namespace tc {
namespace {

namespace fs = std::filesystem;

std::string Read(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

std::vector<fs::path> FixtureXmls() {
    std::vector<fs::path> files;
    for (const char* dir : {"scenarios", "art"})
        for (const auto& e : fs::directory_iterator(fs::path(TILECRYPT_FIXTURES) / dir))
            if (e.path().extension() == ".xml") files.push_back(e.path());
    std::sort(files.begin(), files.end());
    return files;
}

TEST(LevelText, EveryFixtureGoesToTextAndBackToTheSameCanonicalXml) {
    const std::vector<fs::path> files = FixtureXmls();
    ASSERT_GT(files.size(), 20u);
    for (const fs::path& f : files) {
        SCOPED_TRACE(f.string());
        const LevelTextResult xml = ParseLevelXml(Read(f), f.string());
        ASSERT_TRUE(xml.ok()) << xml.errors.front().ToString();
        const std::string canonical = WriteLevelXml(xml.doc);
        const std::string text = WriteLevelText(xml.doc);
        const LevelTextResult back = ParseLevelText(text, "back.lvl");
        ASSERT_TRUE(back.ok()) << back.errors.front().ToString() << "\n" << text;
        EXPECT_EQ(WriteLevelXml(back.doc), canonical) << text;
        // The canonical form is a fixed point, and its source is too.
        const LevelTextResult again = ParseLevelXml(canonical, "canonical.xml");
        ASSERT_TRUE(again.ok());
        EXPECT_EQ(WriteLevelXml(again.doc), canonical);
        EXPECT_EQ(WriteLevelText(again.doc), text);
    }
}

// The dump without what differs between two files of one level (the file's path in the log).
std::string BoardOf(const std::string& level, const std::string& moves) {
    platform::Log::SetEcho(false);
    HeadlessRun run;
    run.level = level;
    run.seed = 7;
    run.moves = moves;
    const HeadlessResult r = RunHeadless(testsupport::ScenarioApp(), run);
    EXPECT_EQ(r.status, 0) << r.error;
    return std::regex_replace(r.dump, std::regex("\"loaded game level: [^\"]*\""), "\"loaded\"");
}

TEST(LevelText, TheGamePlaysTheSourceAsItPlaysTheXml) {
    testsupport::TempDir dir("tilecrypt-leveltext");
    // Wired levels: a snake path, switch groups, areas, a telepad pair, mirrored walls.
    for (const char* name : {"switch_group", "snake_path", "telepad", "friend_rescue", "turret_line"}) {
        SCOPED_TRACE(name);
        const std::string xml = testsupport::FixtureLevel(name);
        const LevelTextResult doc = ParseLevelXml(Read(xml), xml);
        ASSERT_TRUE(doc.ok());
        const std::string lvl = dir / (std::string(name) + ".lvl");
        std::ofstream(lvl) << WriteLevelText(doc.doc);
        EXPECT_EQ(BoardOf(lvl, "RRDDLU"), BoardOf(xml, "RRDDLU"));
    }
}

TEST(LevelText, ErrorsNameTheLineAndColumn) {
    const std::string head = "name: t\nbackground: 0\nlockX: false\nlockY: false\n\nlegend:\n# = Wall\n. = Floor\n\n";
    struct Case {
        std::string body;
        std::string where;  // "line:column"
        std::string what;
    };
    const std::vector<Case> cases{
        {"layer tile:\n###\n#q#\n###\n", "12:2", "unknown legend character 'q'"},
        {"layer tile:\n###\n#.\n###\n", "12:3", "ragged grid"},
        {"layer tile:\n###\n\nlayer entity:\n###\n###\n", "13:1", "has 2 rows; the board is 1 rows high"},
        {"layer tile:\n###\n\npath 1,0: [1,0]>[2\n", "13:11", "bad path points"},
        {"layer tile:\n###\n\npath 1: [1,0]\n", "13:1", "a path is"},
        {"layer tile:\n###\n\nconn 1,0 - 2,0\n", "13:1", "a connection is"},
        {"layer tile:\n###\n\nw: 3\n", "13:1", "grids' size"},
        {"layer tile:\n###\n\nbackgrund: 1\n", "13:1", "unknown setting"},
        {"layer path:\n###\n", "10:7", "a layer's name is a letter"},
        {"layer ti<le:\n###\n", "10:7", "not \"ti<le\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.body);
        const LevelTextResult r = ParseLevelText(head + c.body, "t.lvl");
        ASSERT_FALSE(r.ok());
        const std::string first = r.errors.front().ToString();
        EXPECT_EQ(first.rfind("t.lvl:" + c.where + ": ", 0), 0u) << first;
        EXPECT_NE(first.find(c.what), std::string::npos) << first;
    }
    // A legend character already taken, "-" in a legend, and a missing setting.
    const LevelTextResult dup = ParseLevelText("name: t\n\nlegend:\n# = Wall\n# = Floor\n- = Exit\n\nlayer tile:\n#\n",
                                               "d.lvl");
    ASSERT_EQ(dup.errors.size(), 5u);
    EXPECT_EQ(dup.errors[0].ToString(), "d.lvl:5:1: '#' already stands for Wall (line 4)");
    EXPECT_EQ(dup.errors[1].line, 6);
    EXPECT_NE(dup.errors[2].what.find("\"background:\" is missing"), std::string::npos);
}

TEST(LevelText, AnUnknownIdIsAWarningAtItsLegendEntry) {
    const LevelTextResult r = ParseLevelText(
        "name: t\nbackground: 0\nlockX: false\nlockY: false\n\nlegend:\n@ = Player\nz = Zombie3\n\nlayer entity:\n@z\n",
        "u.lvl");
    ASSERT_TRUE(r.ok());
    ASSERT_EQ(r.warnings.size(), 1u);
    EXPECT_EQ(r.warnings[0].ToString().rfind("u.lvl:8:5: unknown id \"Zombie3\"", 0), 0u) << r.warnings[0].ToString();
}

TEST(LevelText, XmlThatTheSourceCannotHold) {
    const std::string top = R"(<level name="x" background="0" w="2" h="1" lockX="false" lockY="false">)";
    for (const char* layer : {"<tile>Floor:3</tile>", "<tile>Floor,,Floor</tile>", "<tile>Floor:x</tile>"}) {
        SCOPED_TRACE(layer);
        EXPECT_FALSE(ParseLevelXml(top + layer + "</level>", "x.xml").ok());
    }
}

// A source is text: a control character, which no XML file can carry, is an error at its line and
// column, never a canonical XML that does not read. The fuzzer's find, a NUL in the note, is kept.
TEST(LevelText, AControlCharacterIsAnErrorAtItsColumn) {
    const LevelTextResult found =
        ParseLevelText(Read(fs::path(TILECRYPT_FIXTURES) / "fuzz/level_text/control_character_in_note.lvl"), "n.lvl");
    ASSERT_FALSE(found.ok());
    EXPECT_EQ(found.errors.front().ToString(), "n.lvl:1:209: a level source is text: the control character 0x01 "
                                               "cannot be in it");
    const LevelTextResult inGrid = ParseLevelText(
        "name: t\nbackground: 0\nlockX: false\nlockY: false\n\nlegend:\n. = Floor\n\nlayer tile:\n.\x1b.\n", "g.lvl");
    ASSERT_FALSE(inGrid.ok());
    EXPECT_EQ(inGrid.errors.front().ToString().rfind("g.lvl:10:2: ", 0), 0u) << inGrid.errors.front().ToString();
}

// The fuzzer's other find: a layer name that is no XML name gave XML that does not read.
TEST(LevelText, ALayerNameThatIsNoXmlNameIsAnError) {
    const LevelTextResult r =
        ParseLevelText(Read(fs::path(TILECRYPT_FIXTURES) / "fuzz/level_text/layer_name_not_an_xml_name.lvl"), "l.lvl");
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.errors.front().ToString().rfind("l.lvl:25:7: a layer's name is a letter", 0), 0u)
        << r.errors.front().ToString();
}

// Every source the fuzzer once broke the converter with reads cleanly now: it has errors at lines
// of its own, or its XML reads back to the same level and is written to the same bytes.
TEST(LevelText, EverySourceTheFuzzerFoundReadsCleanly) {
    for (const auto& e : fs::directory_iterator(fs::path(TILECRYPT_FIXTURES) / "fuzz/level_text")) {
        SCOPED_TRACE(e.path().filename().string());
        const LevelTextResult r = ParseLevelText(Read(e.path()), "f.lvl");
        if (!r.ok()) {
            EXPECT_GT(r.errors.front().line, 0) << r.errors.front().ToString();
            continue;
        }
        const std::string xml = WriteLevelXml(r.doc);
        const LevelTextResult back = ParseLevelXml(xml, "f.xml");
        ASSERT_TRUE(back.ok()) << back.errors.front().ToString();
        EXPECT_EQ(WriteLevelXml(back.doc), xml);
    }
    // The indented note line is read as its comment is read back: trimmed.
    const LevelTextResult indented =
        ParseLevelText(Read(fs::path(TILECRYPT_FIXTURES) / "fuzz/level_text/note_line_indented.lvl"), "i.lvl");
    ASSERT_TRUE(indented.ok());
    ASSERT_FALSE(indented.doc.note.empty());
    EXPECT_EQ(indented.doc.note[0].rfind("piece ahead;", 0), 0u) << indented.doc.note[0];
}

}  // namespace
}  // namespace tc
