/*
 * Checks how an asset root is chosen, how text files are looked up and listed below it, and which
 * paths are refused because they lead out of it; a last test covers XML loading. Plain lookups run
 * against a fixture folder, while tests that need files or links of their own build them in a
 * temporary folder. SetRoot has to succeed before a lookup can find anything. The fixture class
 * empties the static log around its tests, because some of them count log lines.
 */
#include "platform/assets.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/log.h"
#include "platform/xml.h"

#include "../support/temp_dir.h"

namespace platform {
namespace {

namespace fs = std::filesystem;

const std::string kFixtureRoot = std::string(TILECRYPT_FIXTURES) + "/assets";

// A fresh folder per test, removed afterwards.
struct TempDir : testsupport::TempDir {
    TempDir() : testsupport::TempDir("tilecrypt-assets") {}
};

void WriteText(const std::string& file, const std::string& text) {
    // The folders are made first, since an ofstream creates none. Binary mode keeps newlines as
    // given, and the temporary stream closes at the end of the statement, so the file is complete
    // on return.
    fs::create_directories(fs::path(file).parent_path());
    std::ofstream(file, std::ios::binary) << text;
}

class AssetsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // The log outlives a single test, so lines left by an earlier one would upset the line
        // counts below.
        Log::SetEcho(false);
        Log::Clear();
    }
    void TearDown() override {
        Log::Clear();
        Log::SetEcho(true);
    }
};

TEST_F(AssetsTest, RootComesFromTheFlagThenTheExecutableThenTheSourceTree) {
    TempDir t;
    ASSERT_FALSE(t.path().empty());
    fs::create_directories(t / "flag");
    fs::create_directories(t / "bin/assets");
    fs::create_directories(t / "src/assets");
    fs::create_directories(t / "bare");
    WriteText(t / "file", "x");
    struct Case {
        const char* name;
        std::string arg, exeDir, source;
        std::string want;  // "" means an error
    };
    // Rows leave later candidates in place to prove the order: with a bad flag, bin/assets and
    // src/assets both exist and the result is still an error. The folder "bare" exists but holds
    // no assets folder, so the search moves on to the source tree.
    const Case cases[] = {
        {"flag first", t / "flag", t / "bin", t / "src/assets", t / "flag"},
        {"flag that is no folder: no fallback", t / "missing", t / "bin", t / "src/assets", ""},
        {"flag naming a file", t / "file", t / "bin", t / "src/assets", ""},
        {"next to the executable", "", t / "bin", t / "src/assets", t / "bin/assets"},
        {"source tree", "", t / "bare", t / "src/assets", t / "src/assets"},
        {"unknown executable folder", "", "", t / "src/assets", t / "src/assets"},
        {"nothing", "", t / "bare", "", ""},
        {"missing source tree", "", t / "bare", t / "gone", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RootChoice r = FindAssetRoot(c.arg, c.exeDir, c.source);
        if (c.want.empty()) {
            EXPECT_FALSE(r.ok());
            EXPECT_TRUE(r.dir.empty());
            // A bad flag value must be quoted in the message; with no flag given, the message must
            // mention the option instead.
            EXPECT_NE(r.error.find(c.arg.empty() ? "--assets DIR" : c.arg), std::string::npos) << r.error;
        } else {
            EXPECT_TRUE(r.ok()) << r.error;
            EXPECT_EQ(r.dir, c.want);
        }
    }
}

TEST_F(AssetsTest, SetRootTakesOnlyAFolder) {
    Assets a;
    EXPECT_FALSE(a.SetRoot(kFixtureRoot + "/Levels/test.xml"));
    EXPECT_FALSE(a.SetRoot(kFixtureRoot + "/nowhere"));
    EXPECT_EQ(a.root(), "");
    EXPECT_EQ(a.Text("Levels/test.xml"), std::nullopt);  // no root yet
    // The root is stored in canonical form, so the detour through Levels disappears from root().
    ASSERT_TRUE(a.SetRoot(kFixtureRoot + "/Levels/../"));
    EXPECT_EQ(a.root(), fs::canonical(kFixtureRoot).string());
    // A failed call leaves the earlier root in force.
    EXPECT_FALSE(a.SetRoot(kFixtureRoot + "/nowhere"));
    EXPECT_EQ(a.root(), fs::canonical(kFixtureRoot).string());
}

TEST_F(AssetsTest, TextByPathWithOrWithoutExtension) {
    Assets a;
    ASSERT_TRUE(a.SetRoot(kFixtureRoot));
    const std::string test = "<level name=\"test\"/>\n";
    EXPECT_EQ(a.Text("Levels/test.xml"), test);
    EXPECT_EQ(a.Text("Levels/test"), test);
    EXPECT_EQ(a.Text("./Levels//test"), test);
    EXPECT_EQ(a.Text("Levels/pack1/zarp1 basic movement"), "<level name=\"zarp1 basic movement\"/>\n");
    // The name already contains dots, so ".dots" must not be taken for an extension that rules out
    // adding ".xml".
    EXPECT_EQ(a.Text("Levels/pack1/extra/2.5-two.dots"), "<level name=\"2.5-two.dots\"/>\n");
    EXPECT_EQ(a.Text("Levels/test.txt"), std::nullopt);  // an extension given must match
    EXPECT_EQ(a.Text("Levels/missing"), std::nullopt);
    EXPECT_EQ(a.Text("Levels/pack1"), std::nullopt);  // a folder is not a text asset
    EXPECT_EQ(a.Text(""), std::nullopt);
    EXPECT_TRUE(Log::Lines().empty());  // a missing asset is not worth a line
}

TEST_F(AssetsTest, AllUnderListsTheFolderTreeSortedByPath) {
    Assets a;
    ASSERT_TRUE(a.SetRoot(kFixtureRoot));
    std::vector<TextAsset> pack1 = a.AllUnder("Levels/pack1");
    ASSERT_EQ(pack1.size(), 3u);  // not .notes, not pack10
    // Order follows the full path, not the depth: '1' < 'e' < 'z' puts the file inside extra
    // between two files of the parent folder.
    EXPECT_EQ(pack1[0].path, "Levels/pack1/1-teleporters.xml");
    EXPECT_EQ(pack1[0].name, "1-teleporters");
    EXPECT_EQ(pack1[0].text, "<level name=\"1-teleporters\"/>\n");
    EXPECT_EQ(pack1[1].path, "Levels/pack1/extra/2.5-two.dots.xml");
    EXPECT_EQ(pack1[1].name, "2.5-two.dots");
    EXPECT_EQ(pack1[2].path, "Levels/pack1/zarp1 basic movement.xml");
    EXPECT_EQ(pack1[2].name, "zarp1 basic movement");

    std::vector<TextAsset> slash = a.AllUnder("Levels/pack1/");
    ASSERT_EQ(slash.size(), pack1.size());
    EXPECT_EQ(slash[1].path, pack1[1].path);

    std::vector<TextAsset> levels = a.AllUnder("Levels");
    std::vector<std::string> paths;
    for (const TextAsset& t : levels) paths.push_back(t.path);
    // Comparison is by character: '/' sorts before '0', so pack1 comes before pack10, and '1'
    // before '2', so pack10 comes before pack2.
    EXPECT_EQ(paths, (std::vector<std::string>{
                         "Levels/pack1/1-teleporters.xml", "Levels/pack1/extra/2.5-two.dots.xml",
                         "Levels/pack1/zarp1 basic movement.xml", "Levels/pack10/ten.xml",
                         "Levels/pack2/only.xml", "Levels/test.xml"}));
    EXPECT_TRUE(a.AllUnder("Levels/pack9").empty());
    EXPECT_TRUE(a.AllUnder("Levels/test.xml").empty());
}

TEST_F(AssetsTest, PathsLeavingTheRootAreRefused) {
    TempDir t;
    ASSERT_FALSE(t.path().empty());
    WriteText(t / "root/Levels/ok.xml", "inside");
    WriteText(t / "secret.txt", "outside");
    WriteText(t / "root2/secret.txt", "sibling");  // shares the root's name as a prefix
    fs::create_symlink(t / "secret.txt", t / "root/Levels/link.txt");
    // A relative target is resolved from the link's own folder, root/Levels, so two steps up reach
    // the temporary folder that holds root2.
    fs::create_symlink("../../root2/secret.txt", t / "root/Levels/sibling.txt");
    fs::create_symlink(t.path(), t / "root/up");
    Assets a;
    ASSERT_TRUE(a.SetRoot(t / "root"));

    // "Levels/../ok.xml" would still land inside the root, so ".." is refused as such and not only
    // when it escapes. The explicit length 15 keeps the NUL and the "x" after it; cut at the NUL,
    // the path would name the existing ok.xml.
    const std::string refused[] = {
        t / "secret.txt",
        "/etc/passwd",
        "../secret.txt",
        "Levels/../../secret.txt",
        "Levels/../ok.xml",
        "..",
        "Levels/..",
        "..\\secret.txt",
        std::string("Levels/ok.xml\0x", 15),
        "Levels/link.txt",
        "Levels/sibling.txt",
        "up/secret.txt",
    };
    for (const std::string& path : refused) {
        SCOPED_TRACE(path);
        // Cleared per path, so that the count of one belongs to this refusal alone.
        Log::Clear();
        EXPECT_EQ(a.Text(path), std::nullopt);
        EXPECT_EQ(Log::Lines().size(), 1u);
        EXPECT_TRUE(Log::Contains("asset path refused"));
    }
    // "../root" leads back to the root itself and still lists nothing.
    for (const char* folder : {"..", "../root", "/", "up"}) {
        SCOPED_TRACE(folder);
        Log::Clear();
        EXPECT_TRUE(a.AllUnder(folder).empty());
    }

    // Walking the whole root follows no link out of it.
    std::vector<TextAsset> all = a.AllUnder("");
    ASSERT_EQ(all.size(), 1u);
    EXPECT_EQ(all[0].path, "Levels/ok.xml");
    EXPECT_EQ(a.Text("Levels/ok"), "inside");
}

TEST(XmlTest, ErrorsNameTheSourceAndTheSpot) {
    pugi::xml_document doc;
    std::string error;
    ASSERT_FALSE(LoadXml(doc, "<map>\n  <layer>\n</map>\n", "Levels/pack1/bad.xml", error));
    // rfind with position 0 tests for a prefix. The line is 3 because </map> arrives there while
    // <layer> is still open.
    EXPECT_EQ(error.rfind("Levels/pack1/bad.xml:3:", 0), 0u) << error;
    EXPECT_NE(error.find("(offset "), std::string::npos) << error;

    ASSERT_TRUE(LoadXml(doc, "<map><a><layer n='1'/></a><layer n='2'/></map>", "x", error));
    // The search goes depth first: the layer nested in <a> is found before the later one that is a
    // direct child of <map>.
    EXPECT_STREQ(FirstByTag(doc, "layer").attribute("n").value(), "1");
    EXPECT_STREQ(FirstByTag(doc, "map").name(), "map");
    // No match gives an empty node, which converts to false.
    EXPECT_FALSE(FirstByTag(doc, "path"));
}

}  // namespace
}  // namespace platform
