// The shipped art of the player, the marching monsters and the effects, read the way the game
// reads it: armour grades are recolours of one drawing, and attack swings line up with the
// cells they hit when turned about the attacker. (Frame counts, once-played scenes and pig
// turns are checked over the scene table in shipped_scene_sets_test.cpp.)
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/atlas.h"
#include "platform/atlas_builder.h"
#include "../support/shipped_art.h"

namespace {

using platform::Atlas;
using platform::Sprite;
using platform::SpriteSheet;

using ActorArt = testsupport::ShippedArt;
using testsupport::SamePicture;

// Armour grades and statues are recolours of one drawing: the same size, told apart by colour.
TEST_F(ActorArt, ArmourGradesAndStatuesAreTheSameShapeInDifferentColours) {
    const std::vector<const Sprite*> looks = {Sheet("pigDown")->frames[0], Sheet("pigDownTough")->frames[0],
                                              Sheet("pigDownTougher")->frames[0], Sheet("pigPush")->frames[1],
                                              Sheet("pigGold")->frames[1]};
    for (size_t i = 0; i < looks.size(); ++i)
        for (size_t j = i + 1; j < looks.size(); ++j) {
            EXPECT_EQ(looks[i]->w, looks[j]->w);
            EXPECT_EQ(looks[i]->h, looks[j]->h);
            EXPECT_FALSE(SamePicture(looks[i], looks[j])) << "looks " << i << " and " << j;
        }
}

// Swings are turned about the attacker's anchor by quarter turns, so each is centred on the
// attack line. The player's anchor is 4 pixels below the top edge of its cell: a swing that
// reaches N cells ahead is N cells long and starts 4 pixels above the anchor.
TEST_F(ActorArt, SwingsLineUpWithTheCellsTheyReach) {
    for (const char* name :
         {"playerSlash", "axeSlash", "bowSlash1", "bowSlash2", "bowSlash3", "bowSlash4", "daggerSlash",
          "hammerSlash", "hammerSlashBig", "spearSlash1", "spearSlash2", "enemySlash"}) {
        const SpriteSheet* sheet = Sheet(name);
        ASSERT_NE(sheet, nullptr) << name;
        for (const Sprite* f : sheet->frames) EXPECT_FLOAT_EQ(f->pivotX, f->w / 2.0f) << name;
    }
    struct Reach {
        const char* name;
        int cells;
    };
    for (const Reach& r : {Reach{"bowSlash1", 1}, Reach{"bowSlash2", 2}, Reach{"bowSlash3", 3},
                           Reach{"bowSlash4", 4}, Reach{"spearSlash1", 1}, Reach{"spearSlash2", 2}}) {
        const SpriteSheet* sheet = Sheet(r.name);
        ASSERT_NE(sheet, nullptr) << r.name;
        for (const Sprite* f : sheet->frames) {
            EXPECT_EQ(f->h, 16 * r.cells) << r.name;
            EXPECT_FLOAT_EQ(f->pivotY, -4.0f) << r.name;
        }
    }
    // The axe sweeps the three cells ahead, the diagonals included.
    EXPECT_GE(Sheet("axeSlash")->frames[0]->w, 48);
}

}  // namespace
