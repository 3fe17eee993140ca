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
    auto add = [&](std::string name) {
        atlas->spriteStore.push_back(std::make_unique<Sprite>());
        atlas->spriteStore.back()->name = std::move(name);
        return atlas->spriteStore.back().get();
    };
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

size_t ArtFieldCount() {
    return std::count_if(Lib::Fields().begin(), Lib::Fields().end(),
                         [](const Lib::Field& f) { return f.isArt(); });
}

const Lib::Field& FieldNamed(const std::string& name) {
    for (const Lib::Field& f : Lib::Fields())
        if (name == f.name) return f;
    throw std::runtime_error("no field " + name);
}

Sprites FramesOf(const Lib& lib, const Lib::Field& f) {
    if (f.single) return {lib.*f.single};
    return lib.*f.sprites;
}

struct SceneRow {
    std::string set, scene, source, onceLoop, segue, mirrored;
};

std::vector<SceneRow> ReadSceneRows() {
    std::ifstream in(std::string(TILECRYPT_FIXTURES) + "/gfx/scene_sets.tsv");
    EXPECT_TRUE(in) << "fixture missing";
    std::vector<SceneRow> rows;
    std::string line;
    std::getline(in, line);  // header
    while (std::getline(in, line)) {
        if (line.empty()) continue;
        std::vector<std::string> cols;
        std::stringstream ss(line);
        std::string col;
        while (std::getline(ss, col, '\t')) cols.push_back(col);
        cols.resize(6);
        rows.push_back({cols[0], cols[1], cols[2], cols[3], cols[4], cols[5]});
    }
    return rows;
}

class LibTest : public ::testing::Test {
protected:
    void SetUp() override {
        platform::Log::SetEcho(false);
        lib = std::make_unique<Lib>();
    }
    void TearDown() override {
        Lib::Reset();
        Anim::ResetClassState();
    }
    std::unique_ptr<Lib> lib;
};

TEST_F(LibTest, FillTakesSheetsByFieldNameAndMarksTheRestWithTheTestSprite) {
    auto atlas = MakeAtlas({{"playerLeft", 3}, {"blank", 1}, {"exit", 2}, {"roomDigits", 10}});
    lib->Fill(*atlas);
    const Sprite* test = atlas->test;

    EXPECT_EQ(lib->playerLeft, atlas->Find("playerLeft")->frames);
    EXPECT_EQ(lib->roomDigits.size(), 10u);
    EXPECT_EQ(lib->blank, atlas->Find("blank")->frames[0]);
    EXPECT_EQ(lib->exit, atlas->Find("exit")->frames[0]) << "a single sprite is the first frame";

    EXPECT_EQ(lib->playerUp, Sprites{test});
    EXPECT_EQ(lib->roomScoreGold, Sprites{test});
    EXPECT_EQ(lib->shadow, test);
    const auto& missing = lib->fieldsWithoutArt;
    EXPECT_EQ(missing.size(), ArtFieldCount() - 4);
    for (const char* name : {"playerUp", "roomScoreGold", "shadow", "texTest"})
        EXPECT_NE(std::find(missing.begin(), missing.end(), name), missing.end()) << name;
    for (const char* name : {"playerLeft", "blank", "exit", "roomDigits", "font", "popUpContinue"})
        EXPECT_EQ(std::find(missing.begin(), missing.end(), name), missing.end()) << name;

    // Objects that are not atlas art are held by their own name.
    EXPECT_EQ(lib->popUpContinue.name, "popUpContinue");
    EXPECT_EQ(lib->flashMaterial.name, "flashMaterial");
}

TEST_F(LibTest, EveryListedSceneExistsWithItsFramesLoopSegueAndMirror) {
    auto atlas = FullAtlas();
    lib->Fill(*atlas);
    ASSERT_TRUE(lib->fieldsWithoutArt.empty());
    Lib::Init(lib.get());
    EXPECT_EQ(Lib::inst, lib.get());
    EXPECT_TRUE(lib->sceneSetsWithMissingFrames.empty());

    const auto rows = ReadSceneRows();
    ASSERT_EQ(rows.size(), 317u);
    std::map<std::string, std::set<std::string>> listed;
    for (const SceneRow& r : rows) {
        SCOPED_TRACE(r.set + " " + r.scene);
        listed[r.set].insert(r.scene);
        const SceneSet* set = lib->SceneSetByName(r.set);
        ASSERT_NE(set, nullptr);
        auto it = set->find(r.scene);
        ASSERT_NE(it, set->end());
        const AnimScene& s = it->second;

        Sprites want;
        if (auto br = r.source.find('['); br != std::string::npos) {
            const Sprites all = FramesOf(*lib, FieldNamed(r.source.substr(0, br)));
            want = {all.at(std::stoul(r.source.substr(br + 1)))};
        } else {
            want = FramesOf(*lib, FieldNamed(r.source));
        }
        EXPECT_EQ(s.frames, want);
        EXPECT_EQ(s.loop, r.onceLoop == "loop");
        EXPECT_EQ(s.segue.value_or(""), r.segue);
        EXPECT_TRUE(s.tag.empty());
        if (r.mirrored == "yes") {
            ASSERT_TRUE(s.transFrames.has_value());
            ASSERT_EQ(s.transFrames->size(), 1u);
            EXPECT_EQ(s.transFrames->at(0).localRotation, platform::Rotation::MirrorX());
            EXPECT_EQ(s.transFrames->at(0).localScale, (platform::Vec3{1, 1, 1}));
        } else {
            EXPECT_FALSE(s.transFrames.has_value());
        }
        // Every segue lands on another scene of the same set.
        if (s.segue) {
            EXPECT_NE(*s.segue, r.scene);
            EXPECT_TRUE(set->count(*s.segue));
        }
    }

    // 56 sets, and no set holds scenes beyond the listed ones, except the fire weapons'.
    ASSERT_EQ(Lib::SceneSetNames().size(), 56u);
    EXPECT_EQ(listed.size(), 56u);
    const std::map<std::string, std::set<std::string>> extra = {
        {"weaponEquipScenes", {"swordFire", "wandFire", "swordFireBreak", "wandFireBreak"}},
        {"slashScenes", {"swordFire", "wandFire"}},
    };
    for (const std::string& name : Lib::SceneSetNames()) {
        SCOPED_TRACE(name);
        std::set<std::string> have;
        for (const auto& [scene, _] : *lib->SceneSetByName(name)) have.insert(scene);
        std::set<std::string> want = listed[name];
        if (auto e = extra.find(name); e != extra.end()) want.insert(e->second.begin(), e->second.end());
        EXPECT_EQ(have, want);
    }
}

TEST_F(LibTest, FireWeaponScenesUseTheirOwnArtAndTheSwordSlash) {
    auto atlas = FullAtlas();
    lib->Fill(*atlas);
    Lib::Init(lib.get());
    const SceneSet& equip = lib->weaponEquipScenes;
    EXPECT_EQ(equip.at("swordFire").frames, lib->swordFireEquip);
    EXPECT_EQ(equip.at("wandFire").frames, lib->wandFireEquip);
    EXPECT_EQ(equip.at("swordFireBreak").frames, lib->swordFireBreak);
    EXPECT_EQ(equip.at("wandFireBreak").frames, lib->wandFireBreak);
    for (const char* s : {"swordFire", "wandFire", "swordFireBreak", "wandFireBreak"})
        EXPECT_FALSE(equip.at(s).loop) << s;
    EXPECT_EQ(lib->slashScenes.at("swordFire").frames, lib->playerSlash);
    EXPECT_FALSE(lib->slashScenes.at("swordFire").loop);
}

TEST_F(LibTest, PigAndSpawnerIconSetsHoldExactlyTheirRuleBuiltNames) {
    auto atlas = FullAtlas();
    lib->Fill(*atlas);
    Lib::Init(lib.get());

    std::set<std::string> pig = {"up", "right", "down", "left", "upTough", "rightTough", "downTough",
                                 "leftTough", "upTougher", "rightTougher", "downTougher",
                                 "leftTougher", "upPush", "rightPush", "downPush", "leftPush",
                                 "upGold", "rightGold", "downGold", "leftGold", "upCharge",
                                 "rightCharge", "downCharge", "leftCharge"};
    const char* turns[] = {"uptoright", "righttodown", "downtoleft", "lefttoup",
                           "uptoleft",  "lefttodown",  "downtoright", "righttoup"};
    for (const char* v : {"", "Tough", "Tougher", "Push", "Gold", "Charge"})
        for (const char* t : turns) pig.insert(std::string(t) + v);
    ASSERT_EQ(pig.size(), 72u);
    std::set<std::string> havePig;
    for (const auto& [name, _] : lib->pigScenes) havePig.insert(name);
    EXPECT_EQ(havePig, pig);

    const char* monsters[] = {"Skeleton", "Slime", "Turner", "Hopper", "TurnerPush", "SkeletonPush",
                              "Ghost", "TurnerTough", "Bishop", "Splitter", "Mokujin", "King",
                              "TurnerTougher", "Walker", "SkeletonBomb", "Shroomer", "Puddler",
                              "TurnerCharge"};
    std::set<std::string> icons = {"out", "hidden"};
    for (size_t i = 0; i < std::size(monsters); ++i) {
        icons.insert(monsters[i]);
        icons.insert(std::string("in") + monsters[i]);
        EXPECT_EQ(lib->spawnerIconScenes.at(monsters[i]).frames, Sprites{lib->spawnerIcons[i]})
            << monsters[i];
    }
    ASSERT_EQ(icons.size(), 38u);
    std::set<std::string> haveIcons;
    for (const auto& [name, _] : lib->spawnerIconScenes) haveIcons.insert(name);
    EXPECT_EQ(haveIcons, icons);
}

TEST_F(LibTest, InitBuildsWallTablesAndResetForgetsTheLibrary) {
    auto atlas = FullAtlas();
    lib->Fill(*atlas);
    Lib::Init(lib.get());
    std::set<int32_t> walls;
    for (const auto& [n, animated] : lib->animWalls)
        if (animated) walls.insert(n);
    EXPECT_EQ(walls, (std::set<int32_t>{3, 4, 11, 12, 23, 31, 32, 58, 60, 68, 69, 70, 71, 72}));
    ASSERT_EQ(lib->wallShadows.size(), 6u);
    EXPECT_EQ(lib->wallShadows.at(Back::DUNGEON), lib->dungeonShadows);
    EXPECT_EQ(lib->wallShadows.at(Back::CASTLE), lib->castleShadows);
    EXPECT_EQ(lib->wallShadows.at(Back::SEWER), lib->sewerShadows);
    EXPECT_NE(lib->dungeonShadows, lib->sewerShadows);
    EXPECT_EQ(Lib::flashAmountId, "_FlashAmount");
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
    for (int i = 0; i < 8; ++i) {
        player.Main();
        EXPECT_TRUE(node->localRotation.mirrored) << "step " << i;
        EXPECT_EQ(node->renderer()->sprite, lib->playerLeft[i % lib->playerLeft.size()]);
    }
    player.SetScene("left");
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(node->localRotation, platform::Rotation::Identity()) << "step " << i;
        player.Main();
    }

    // A pig turning from up to right stays mirrored into "right"; turning back up unmirrors.
    Anim pig(node, nullptr, &lib->pigScenes, "up");
    pig.SetScene("uptoright");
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
    pig.Main();
    EXPECT_EQ(pig.name, "up");
    EXPECT_FALSE(node->localRotation.mirrored);
}

TEST_F(LibTest, AssetCheckCountsMissingArtAndLeavesTheLibraryAlone) {
    Lib::inst = lib.get();
    const size_t art = ArtFieldCount();
    {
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
    EXPECT_EQ(Lib::inst, lib.get());
}

}  // namespace
}  // namespace tc
