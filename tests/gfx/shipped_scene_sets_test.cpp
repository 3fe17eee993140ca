// The shipped scene table over the shipped art, checked for what must hold of any row: segues
// land in their own set, scenes show their field's art and never the test sprite where the art
// exists, once-played scenes can finish, and every list has the elements the game reads.
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <utility>
#include <string>
#include <vector>

#include "gfx/lib.h"
#include "platform/atlas.h"
#include "platform/log.h"
#include "../support/shipped_art.h"

namespace {

using platform::Sprite;
using platform::SpriteSheet;
using tc::AnimScene;
using tc::Lib;
using tc::SceneRow;
using tc::SceneSet;

class ShippedScenes : public testsupport::ShippedArt {
  protected:
    void SetUp() override {
        platform::Log::SetEcho(false);
        lib = std::make_unique<Lib>();
        lib->Fill(*atlas_);
        Lib::Init(lib.get());
    }
    void TearDown() override { Lib::Reset(); }

    const AnimScene& SceneOf(const SceneRow& r) const {
        const SceneSet* set = lib->SceneSetByName(r.set);
        EXPECT_NE(set, nullptr) << r.set;
        static const AnimScene kNone;
        if (!set) return kNone;
        auto it = set->find(r.scene);
        EXPECT_NE(it, set->end()) << r.set << " " << r.scene;
        return it == set->end() ? kNone : it->second;
    }

    std::unique_ptr<Lib> lib;
};

TEST_F(ShippedScenes, TableReadsWithoutErrorsAndBuildsEverySetTheGameReads) {
    const tc::SceneTable& table = Lib::sceneTable();
    EXPECT_TRUE(table.errors.empty());
    for (const std::string& e : table.errors) ADD_FAILURE() << e;
    ASSERT_FALSE(table.rows.empty());
    for (const std::string& name : Lib::MemberSceneSetNames()) {
        const SceneSet* set = lib->SceneSetByName(name);
        ASSERT_NE(set, nullptr) << name;
        EXPECT_FALSE(set->empty()) << name;
    }
}

TEST_F(ShippedScenes, EverySegueNamesAnotherSceneOfTheSameSet) {
    for (const std::string& name : Lib::SceneSetNames()) {
        const SceneSet* set = lib->SceneSetByName(name);
        ASSERT_NE(set, nullptr) << name;
        for (const auto& [scene, s] : *set) {
            if (!s.segue) continue;
            EXPECT_NE(*s.segue, scene) << name << " " << scene;
            EXPECT_TRUE(set->count(*s.segue)) << name << " " << scene << " segues to " << *s.segue;
        }
    }
}

// A scene whose field has art shows frames of that sheet: an element the list does not have
// would show the test sprite. (Fields still without art are listed by --check-assets.)
TEST_F(ShippedScenes, ScenesShowTheArtOfTheirFieldAndNeverTheTestSprite) {
    for (const SceneRow& r : Lib::sceneTable().rows) {
        SCOPED_TRACE(r.set + " " + r.scene + " (line " + std::to_string(r.line) + ")");
        const SpriteSheet* sheet = Sheet(r.source);
        if (!sheet || sheet->frames.empty()) continue;
        const AnimScene& s = SceneOf(r);
        ASSERT_FALSE(s.frames.empty());
        for (const Sprite* f : s.frames) {
            EXPECT_NE(f, &atlas_->testSprite());
            EXPECT_NE(f, nullptr);
        }
        if (r.element) {
            ASSERT_LT(*r.element, sheet->frames.size()) << r.source << " is too short";
            EXPECT_EQ(s.frames, std::vector<const Sprite*>{sheet->frames[*r.element]});
        } else {
            EXPECT_EQ(s.frames, sheet->frames);
        }
    }
}

// A one-frame scene never finishes: one that hands over to a segue would never hand over, and a
// scene played once would never end (a slash or a puff would stay for ever). Only the pictures
// the game shows once and holds, never waiting for them to end, may have one frame.
TEST_F(ShippedScenes, OncePlayedScenesHaveAtLeastTwoFrames) {
    const std::set<std::pair<std::string, std::string>> kHeld = {
        {"keyScenes", "down"},       {"keyScenes", "up"},       {"keyWoodScenes", "down"},
        {"keyWoodScenes", "up"},     {"shieldScenes", "down"},  {"shieldScenes", "up"},
        {"shieldWoodScenes", "down"}, {"shieldWoodScenes", "up"}, {"playerScenes", "exit"},
        {"shroomScenes", "idle"},
    };
    for (const SceneRow& r : Lib::sceneTable().rows) {
        if (!r.once && r.segue.empty()) continue;
        if (r.segue.empty() && kHeld.count({r.set, r.scene})) continue;
        const SpriteSheet* sheet = Sheet(r.source);
        if (!sheet || sheet->frames.empty()) continue;  // no art yet: the art report lists it
        EXPECT_GE(SceneOf(r).frames.size(), 2u) << r.set << " " << r.scene << " from " << r.source;
    }
}

TEST_F(ShippedScenes, EveryListHasTheElementsTheGameReads) {
    for (const Lib::Field& f : Lib::Fields()) {
        if (!f.isArt() || f.count <= 0) continue;
        const SpriteSheet* sheet = Sheet(f.name);
        if (!sheet || sheet->frames.empty()) continue;  // no art yet: the art report lists it
        EXPECT_GE(sheet->frames.size(), size_t(f.count)) << f.name;
    }
}

// A pig turn plays once and hands over to the facing it ends in, so its last frame must show
// that facing's first picture.
TEST_F(ShippedScenes, PigTurnsEndInTheFacingTheyHandOverTo) {
    int turns = 0;
    for (const auto& [scene, s] : lib->pigScenes) {
        if (!s.segue) continue;
        ++turns;
        const AnimScene& to = lib->pigScenes.at(*s.segue);
        ASSERT_FALSE(s.frames.empty()) << scene;
        ASSERT_FALSE(to.frames.empty()) << *s.segue;
        EXPECT_TRUE(testsupport::SamePicture(s.frames.back(), to.frames.front()))
            << scene << " does not end in " << *s.segue;
    }
    EXPECT_GT(turns, 0);
}

}  // namespace
