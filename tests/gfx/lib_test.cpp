/*
 * Checks how the asset library fills its fields from an atlas and how Init turns the rows of the
 * scene table into scene sets. The atlases are built in memory with made-up sprites, while the
 * table text comes from the shipped assets. A test fills the library, runs Init where it needs
 * scenes, and compares the result with the table rows or with the fields they draw on. Lib::inst,
 * the current scene table and the class state of Anim outlive a single test, so the fixture puts
 * them back afterwards.
 */
#include "gfx/lib.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "gfx/anim.h"
#include "gfx/asset_check.h"
#include "platform/log.h"

namespace tc {
namespace {

using platform::Sprite;
using Sprites = std::vector<const Sprite*>;

// An atlas made by hand: sheets of the given frame counts, plus the test sprite.
std::unique_ptr<platform::Atlas> MakeAtlas(const std::map<std::string, int>& sheets) {
    auto atlas = std::make_unique<platform::Atlas>();
    // The atlas owns the sprites through spriteStore, while sheets and fields hold plain pointers.
    // Those pointers stay valid as the store grows because it moves the owning pointers, not the
    // sprites. The atlas must outlive the use of a library filled from it.
    auto add = [&](std::string name) {
        atlas->spriteStore.push_back(std::make_unique<Sprite>());
        atlas->spriteStore.back()->name = std::move(name);
        return atlas->spriteStore.back().get();
    };
    // The test sprite is set without a sheet of its own, so a field named texTest still counts as
    // having no art.
    atlas->test = add("texTest");
    for (const auto& [name, count] : sheets) {
        platform::SpriteSheet sheet;
        sheet.name = name;
        for (int i = 0; i < count; ++i) sheet.frames.push_back(add(name + "#" + std::to_string(i)));
        atlas->sheets.emplace(name, std::move(sheet));
    }
    return atlas;
}

// Art for every sprite field, enough frames for every index the game reads, at least 3.
std::unique_ptr<platform::Atlas> FullAtlas() {
    std::map<std::string, int> sheets;
    for (const Lib::Field& f : Lib::Fields())
        if (f.isArt()) sheets[f.name] = f.kind == Lib::Kind::Single ? 1 : std::max(3, f.count);
    return MakeAtlas(sheets);
}

// Counting from the field list keeps the expected totals right when a sprite field is added.
size_t ArtFieldCount() {
    return std::count_if(Lib::Fields().begin(), Lib::Fields().end(),
                         [](const Lib::Field& f) { return f.isArt(); });
}

const Lib::Field& FieldNamed(const std::string& name) {
    for (const Lib::Field& f : Lib::Fields())
        if (name == f.name) return f;
    // A row whose source is no field ends the test here, since there is no field a reference could
    // be returned to.
    throw std::runtime_error("no field " + name);
}

// Reads the field through its member pointer. A single sprite becomes a list of one, so callers
// compare both kinds of field the same way.
Sprites FramesOf(const Lib& lib, const Lib::Field& f) {
    if (f.single) return {lib.*f.single};
    return lib.*f.sprites;
}

// The shipped table's text, for tables that add to it.
std::string ShippedTableText() {
    // Callers append rows directly to this text, so the table has to end in a newline or the first
    // added row would run into the last shipped one.
    std::ifstream in(std::string(TILECRYPT_SOURCE_ASSETS) + "/" + std::string(kSceneTablePath), std::ios::binary);
    // ASSERT needs a void function, so a missing table is recorded as a failure and the function
    // still returns what it has.
    EXPECT_TRUE(in) << "no shipped scene table";
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Gives each test an empty library and restores the shared state after it. Tests call Fill and
// Init themselves, because they differ in the atlas and table they use.
class LibTest : public ::testing::Test {
protected:
    void SetUp() override {
        platform::Log::SetEcho(false);
        lib = std::make_unique<Lib>();
        // Kept as a copy, since a test may replace the current table before TearDown needs this
        // one.
        shipped_ = Lib::sceneTable();
    }
    void TearDown() override {
        // Runs while the fixture still owns the library, so Lib::inst is cleared before the object
        // it points to is destroyed.
        Lib::Reset();
        Anim::ResetClassState();
        Lib::UseSceneTable(shipped_);
    }
    std::unique_ptr<Lib> lib;

private:
    SceneTable shipped_;
};

TEST_F(LibTest, FillTakesSheetsByFieldNameAndMarksTheRestWithTheTestSprite) {
    // Four sheets, each named after a sprite field, so the number of fields without art must be
    // the full count less 4.
    auto atlas = MakeAtlas({{"playerLeft", 3}, {"blank", 1}, {"exit", 2}, {"roomDigits", 10}});
    lib->Fill(*atlas);
    const Sprite* test = atlas->test;

    EXPECT_EQ(lib->playerLeft, atlas->Find("playerLeft")->frames);
    EXPECT_EQ(lib->roomDigits.size(), 10u);
    EXPECT_EQ(lib->blank, atlas->Find("blank")->frames[0]);
    EXPECT_EQ(lib->exit, atlas->Find("exit")->frames[0]) << "a single sprite is the first frame";

    // A list field without a sheet holds one test sprite rather than nothing, so its element 0 can
    // still be read.
    EXPECT_EQ(lib->playerUp, Sprites{test});
    EXPECT_EQ(lib->roomScoreGold, Sprites{test});
    EXPECT_EQ(lib->shadow, test);
    const auto& missing = lib->fieldsWithoutArt;
    EXPECT_EQ(missing.size(), ArtFieldCount() - 4);
    for (const char* name : {"playerUp", "roomScoreGold", "shadow", "texTest"})
        EXPECT_NE(std::find(missing.begin(), missing.end(), name), missing.end()) << name;
    // The first four have sheets. The last two have none either, but they are not sprite fields
    // and so must not be reported.
    for (const char* name : {"playerLeft", "blank", "exit", "roomDigits", "font", "popUpContinue"})
        EXPECT_EQ(std::find(missing.begin(), missing.end(), name), missing.end()) << name;

    // Objects that are not atlas art are held by their own name.
    EXPECT_EQ(lib->popUpContinue.name, "popUpContinue");
    EXPECT_EQ(lib->flashMaterial.name, "flashMaterial");
}

// Works out the expected scene from the row and compares it with the one Init built. A failed
// ASSERT leaves only this helper, so the calling test goes on to its next row.
void ExpectSceneOfRow(const Lib& lib, const SceneRow& r) {
    SCOPED_TRACE(r.set + " " + r.scene);
    const SceneSet* set = lib.SceneSetByName(r.set);
    ASSERT_NE(set, nullptr);
    auto it = set->find(r.scene);
    ASSERT_NE(it, set->end());
    const AnimScene& s = it->second;
    const Sprites all = FramesOf(lib, FieldNamed(r.source));
    // A row with element 1 of flame expects just flame[1], and a row without an element expects
    // the whole list. at() throws if the element is past the end, so the library must be filled
    // from an atlas with enough frames.
    EXPECT_EQ(s.frames, r.element ? Sprites{all.at(*r.element)} : all);
    EXPECT_EQ(s.loop, !r.once);
    // A scene without a segue holds no value where the row holds an empty string, so the two are
    // brought to the same form first.
    EXPECT_EQ(s.segue.value_or(""), r.segue);
    EXPECT_TRUE(s.tag.empty());
    if (r.mirrored) {
        ASSERT_TRUE(s.transFrames.has_value());
        ASSERT_EQ(s.transFrames->size(), 1u);
        // Mirroring is done by rotation alone, so the scale has to stay at 1 on each axis.
        EXPECT_EQ(s.transFrames->at(0).localRotation, platform::Rotation::MirrorX());
        EXPECT_EQ(s.transFrames->at(0).localScale, (platform::Vec3{1, 1, 1}));
    } else {
        EXPECT_FALSE(s.transFrames.has_value());
    }
}

TEST_F(LibTest, EveryRowOfTheTableBuildsItsSceneAndNothingElse) {
    auto atlas = FullAtlas();
    lib->Fill(*atlas);
    ASSERT_TRUE(lib->fieldsWithoutArt.empty());
    Lib::Init(lib.get());
    EXPECT_EQ(Lib::inst, lib.get());
    EXPECT_TRUE(lib->sceneSetsWithMissingFrames.empty());

    const SceneTable& table = Lib::sceneTable();
    std::map<std::string, std::set<std::string>> listed;
    for (const SceneRow& r : table.rows) {
        listed[r.set].insert(r.scene);
        ExpectSceneOfRow(*lib, r);
    }
    // The loop above proves that each row has its scene; this one proves the reverse, that no set
    // holds a scene without a row. For a set with no rows, listed[name] creates an empty entry, so
    // the set must be empty too.
    for (const std::string& name : Lib::SceneSetNames()) {
        std::set<std::string> have;
        for (const auto& [scene, _] : *lib->SceneSetByName(name)) have.insert(scene);
        EXPECT_EQ(have, listed[name]) << name;
    }
    EXPECT_EQ(lib->SceneSetByName("noSuchScenes"), nullptr);
}

// A set the game code has no member for needs rows in the table and nothing else; the library
// holds it by name.
TEST_F(LibTest, ANewSetNeedsOnlyRowsInTheTable) {
    // The three rows cover a whole list, one element with a segue and mirroring, and a field that
    // is a single sprite.
    const std::string rows =
        "# a lamp that flickers, then glows\n"
        "lampScenes\tglow\tflameOn\t\tloop\t\tno\n"
        "lampScenes\tflicker\tflame\t1\tonce\tglow\tyes\n"
        "lampScenes\tlit\tblank\t\tonce\t\tno\n";
    const SceneTable& table = Lib::UseSceneTable(Lib::ReadSceneTable(ShippedTableText() + rows, "lamps.tsv"));
    // The message is evaluated only when the check fails, so front() is not called on an empty
    // list.
    EXPECT_TRUE(table.errors.empty()) << table.errors.front();
    ASSERT_EQ(table.sets.back(), "lampScenes");

    auto atlas = FullAtlas();
    lib->Fill(*atlas);
    Lib::Init(lib.get());
    const SceneSet* lamp = lib->SceneSetByName("lampScenes");
    ASSERT_NE(lamp, nullptr);
    EXPECT_EQ(lamp->size(), 3u);
    for (const SceneRow& r : table.rows)
        if (r.set == "lampScenes") ExpectSceneOfRow(*lib, r);
    EXPECT_EQ(lamp->at("flicker").frames, Sprites{lib->flame[1]});
    EXPECT_EQ(lamp->at("lit").frames, Sprites{lib->blank});
    EXPECT_EQ(lib->otherSceneSets.size(), 1u);
    // The member sets are built as before.
    EXPECT_EQ(lib->playerScenes.at("left").frames, lib->playerLeft);

    // A later Init from a table without the set leaves it out.
    Lib::UseSceneTable(Lib::ReadSceneTable(ShippedTableText(), "shipped.tsv"));
    // Init has to drop what the earlier Init built, or lampScenes would survive from the old
    // table.
    Lib::Init(lib.get());
    EXPECT_EQ(lib->SceneSetByName("lampScenes"), nullptr);
}

TEST_F(LibTest, FireWeaponScenesUseTheirOwnArtAndTheSwordSlash) {
    auto atlas = FullAtlas();
    lib->Fill(*atlas);
    Lib::Init(lib.get());
    const SceneSet& equip = lib->weaponEquipScenes;
    // FullAtlas makes separate sprites for each field, so a scene built from the wrong field
    // cannot pass by chance.
    EXPECT_EQ(equip.at("swordFire").frames, lib->swordFireEquip);
    EXPECT_EQ(equip.at("wandFire").frames, lib->wandFireEquip);
    EXPECT_EQ(equip.at("swordFireBreak").frames, lib->swordFireBreak);
    EXPECT_EQ(equip.at("wandFireBreak").frames, lib->wandFireBreak);
    for (const char* s : {"swordFire", "wandFire", "swordFireBreak", "wandFireBreak"})
        EXPECT_FALSE(equip.at(s).loop) << s;
    EXPECT_EQ(lib->slashScenes.at("swordFire").frames, lib->playerSlash);
    EXPECT_FALSE(lib->slashScenes.at("swordFire").loop);
}

// A turner asks for its facing ("up" + grade) and its turns ("up" + "to" + "right" + grade).
TEST_F(LibTest, PigSetHoldsExactlyTheFacingsAndTurnsATurnerAsksFor) {
    auto atlas = FullAtlas();
    lib->Fill(*atlas);
    Lib::Init(lib.get());

    std::set<std::string> pig;
    const char* dirs[] = {"up", "right", "down", "left"};
    // For the grade Tough and the facing up this adds upTough, uptorightTough, uptodownTough and
    // uptoleftTough. The loop further down takes uptodownTough out again.
    for (const char* grade : {"", "Tough", "Tougher", "Push", "Gold", "Charge"}) {
        for (const char* from : dirs) {
            pig.insert(std::string(from) + grade);
            for (const char* to : dirs)
                if (std::string(from) != to) pig.insert(std::string(from) + "to" + to + grade);
        }
    }
    // A turner never turns about on the spot, so no up-to-down or left-to-right turns.
    for (const char* grade : {"", "Tough", "Tougher", "Push", "Gold", "Charge"})
        for (const char* about : {"uptodown", "downtoup", "lefttoright", "righttoleft"})
            pig.erase(std::string(about) + grade);
    // Six grades times 4 facings and 12 turns make 96 names; removing 4 turns about for each grade
    // takes away 24 and leaves 72.
    ASSERT_EQ(pig.size(), 72u);
    std::set<std::string> havePig;
    for (const auto& [name, _] : lib->pigScenes) havePig.insert(name);
    EXPECT_EQ(havePig, pig);
}

TEST_F(LibTest, InitBuildsWallTablesAndResetForgetsTheLibrary) {
    auto atlas = FullAtlas();
    lib->Fill(*atlas);
    Lib::Init(lib.get());
    std::set<int32_t> walls;
    // Only entries marked true count, so a wall listed as not animated does not upset the
    // comparison.
    for (const auto& [n, animated] : lib->animWalls)
        if (animated) walls.insert(n);
    EXPECT_EQ(walls, (std::set<int32_t>{3, 4, 11, 12, 23, 31, 32, 58, 60, 68, 69, 70, 71, 72}));
    ASSERT_EQ(lib->wallShadows.size(), 6u);
    EXPECT_EQ(lib->wallShadows.at(Back::DUNGEON), lib->dungeonShadows);
    EXPECT_EQ(lib->wallShadows.at(Back::CASTLE), lib->castleShadows);
    EXPECT_EQ(lib->wallShadows.at(Back::SEWER), lib->sewerShadows);
    // If two shadow lists were equal, the comparisons above could not tell a mixed-up entry from a
    // right one.
    EXPECT_NE(lib->dungeonShadows, lib->sewerShadows);
    EXPECT_EQ(Lib::flashAmountId, "_FlashAmount");
    // TearDown calls Reset once more, so it must also work when no library is set.
    Lib::Reset();
    EXPECT_EQ(Lib::inst, nullptr);
}

TEST_F(LibTest, ShortListsGiveTheTestSpriteAndMarkTheirSceneSets) {
    // turret has two pictures where three are read; flame and spawnerIcons have none at all.
    auto atlas = MakeAtlas({{"turret", 2}, {"hardSwitch", 2}, {"playerLeft", 2}});
    lib->Fill(*atlas);
    Lib::Init(lib.get());
    const Sprite* test = atlas->test;

    EXPECT_EQ(lib->turretScenes.at("right").frames, Sprites{lib->turret[1]});
    // Two pictures give elements 0 and 1. The scene "right" reads element 1 and gets its art,
    // while "down" asks for one past the end and falls back to the test sprite.
    EXPECT_EQ(lib->turretScenes.at("down").frames, Sprites{test});
    EXPECT_EQ(lib->flameScenes.at("1").frames, Sprites{test});
    EXPECT_EQ(lib->spawnerIconScenes.at("Slime").frames, Sprites{test});
    const auto& marked = lib->sceneSetsWithMissingFrames;
    for (const char* s : {"turretScenes", "flameScenes", "spawnerIconScenes", "softSwitchScenes"})
        EXPECT_NE(std::find(marked.begin(), marked.end(), s), marked.end()) << s;
    for (const char* s : {"hardSwitchScenes", "playerScenes", "bombScenes"})
        EXPECT_EQ(std::find(marked.begin(), marked.end(), s), marked.end()) << s;
    EXPECT_EQ(std::count(marked.begin(), marked.end(), "turretScenes"), 1);
}

TEST_F(LibTest, MirroredFacingScenesFromTheLibraryStayMirroredUntilAnUnmirroredScene) {
    auto atlas = FullAtlas();
    lib->Fill(*atlas);
    Lib::Init(lib.get());
    platform::Node root("root");
    platform::Node* node = platform::Node::Create("player", &root);
    node->AddRenderer();

    Anim player(node, nullptr, &lib->playerScenes, "left");
    EXPECT_FALSE(node->localRotation.mirrored);
    player.SetScene("right");
    // With a list of three frames the steps show 0, 1, 2, 0, 1, 2, 0, 1, so the mirroring has to
    // survive the wrap to the first frame.
    for (int i = 0; i < 8; ++i) {
        player.Main();
        EXPECT_TRUE(node->localRotation.mirrored) << "step " << i;
        EXPECT_EQ(node->renderer()->sprite, lib->playerLeft[i % lib->playerLeft.size()]);
    }
    player.SetScene("left");
    for (int i = 0; i < 4; ++i) {
        // Checked before Main, so SetScene itself must undo the mirroring, not the first step
        // after it.
        EXPECT_EQ(node->localRotation, platform::Rotation::Identity()) << "step " << i;
        player.Main();
    }

    // A pig turning from up to right stays mirrored into "right"; turning back up unmirrors.
    Anim pig(node, nullptr, &lib->pigScenes, "up");
    pig.SetScene("uptoright");
    // Ten steps outlast the turn and carry on into "right", so the node must not flip back for a
    // step at the handover.
    for (int i = 0; i < 10; ++i) {
        pig.Main();
        EXPECT_TRUE(node->localRotation.mirrored) << "step " << i;
    }
    EXPECT_EQ(pig.name, "right");
    pig.SetScene("righttoup");
    for (int i = 0; i < 3; ++i) {
        pig.Main();
        EXPECT_TRUE(node->localRotation.mirrored) << "turning, step " << i;
    }
    // The three steps above use up the turn, so this one follows its segue to "up", which is not
    // mirrored.
    pig.Main();
    EXPECT_EQ(pig.name, "up");
    EXPECT_FALSE(node->localRotation.mirrored);
}

TEST_F(LibTest, AssetCheckCountsMissingArtAndLeavesTheLibraryAlone) {
    // Set by hand so that the last line of the test can tell whether CheckAssets left the pointer
    // as it was.
    Lib::inst = lib.get();
    const size_t art = ArtFieldCount();
    {
        // The 12 walls are too few for the game, but a short list still counts as art, so only the
        // total less 2 is reported as missing.
        auto atlas = MakeAtlas({{"walls", 12}, {"blank", 1}});
        std::ostringstream out;
        EXPECT_EQ(CheckAssets(*atlas, out), 1);
        const std::string text = out.str();
        EXPECT_EQ(text.substr(0, text.find('\n')),
                  "fields without art: " + std::to_string(art - 2) + " of " + std::to_string(art));
        EXPECT_NE(text.find("  no art: playerUp\n"), std::string::npos);
        EXPECT_NE(text.find("  missing frames: turretScenes\n"), std::string::npos);
        EXPECT_NE(text.find("  short: walls (has 12, needs 72)\n"), std::string::npos);
        // A field without art is not listed again as short.
        EXPECT_EQ(text.find("short: floors"), std::string::npos);
    }
    {
        auto atlas = FullAtlas();
        std::ostringstream out;
        EXPECT_EQ(CheckAssets(*atlas, out), 0);
        EXPECT_EQ(out.str().substr(0, out.str().find('\n')),
                  "fields without art: 0 of " + std::to_string(art));
    }
    {
        // A bad row of the table fails the check, reported ahead of the rest.
        const std::string text = ShippedTableText();
        const int badLine = int(std::count(text.begin(), text.end(), '\n')) + 1;
        Lib::UseSceneTable(Lib::ReadSceneTable(text + "coinScenes\tshine\tcoinShine\t\tloop\t\tno\n", "t.tsv"));
        auto atlas = FullAtlas();
        std::ostringstream out;
        EXPECT_EQ(CheckAssets(*atlas, out), 1);
        // The whole output is compared, which shows that the table error alone makes the result 1.
        // The bad row is left out of the table, so it adds nothing to the counts below.
        EXPECT_EQ(out.str(), "scene table error: t.tsv:" + std::to_string(badLine) +
                                 ": unknown source field 'coinShine': not a sprite field of the asset library\n"
                                 "fields without art: 0 of " + std::to_string(art) +
                                 "\nscene sets with missing frames: 0\nlists short of elements: 0\n");
    }
    EXPECT_EQ(Lib::inst, lib.get());
}

}  // namespace
}  // namespace tc
