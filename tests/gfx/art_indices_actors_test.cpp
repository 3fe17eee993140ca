// The shipped art of the player, the marching monsters and the effects, read the way the game
// reads it: every list has the frames whose indices the game takes, once-played scenes can
// finish, turns end in the facing they hand over to, and attack swings line up with the cells
// they hit when turned about the attacker.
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
using testsupport::MinFrames;
using testsupport::SamePicture;

// A looping list needs one frame; a list played once needs two, or its scene never ends; the
// game reads elements 0 and 1 of flame and 0 (up), 1 (down), 2 (left) of the statue pigs.
// clang-format off
const MinFrames kMinFrames[] = {
    // the player
    {"playerUp", 1}, {"playerLeft", 1}, {"playerDown", 1}, {"playerSurprise", 2},
    {"playerExit", 1}, {"playerPushUp", 1}, {"playerPushDown", 1}, {"playerPushLeft", 1},
    {"playerDebris", 1}, {"playerSetDebris", 1}, {"respawnMarker", 1}, {"dangerCross", 1},
    {"dangerCrossOutline", 1}, {"stepDust", 2},
    // swings and shots
    {"playerSlash", 2}, {"axeSlash", 2}, {"bowSlash1", 2}, {"bowSlash2", 2}, {"bowSlash3", 2},
    {"bowSlash4", 2}, {"daggerSlash", 2}, {"hammerSlash", 2}, {"hammerSlashBig", 2},
    {"spearSlash1", 2}, {"spearSlash2", 2}, {"enemySlash", 2},
    // skulls and slimes
    {"skeleton", 1}, {"skeletonBomb", 1}, {"skeletonGold", 1}, {"skeletonPush", 1},
    {"skeletonDebris", 1}, {"slimeIdle", 1}, {"slimeAttack", 1}, {"slimeDebris", 1},
    // pigs: facings, turns and debris of every grade
    {"pigUp", 1}, {"pigDown", 1}, {"pigLeft", 1},
    {"pigUpToLeft", 2}, {"pigLeftToDown", 2}, {"pigDownToLeft", 2}, {"pigLeftToUp", 2},
    {"pigUpTough", 1}, {"pigDownTough", 1}, {"pigLeftTough", 1},
    {"pigUpToLeftTough", 2}, {"pigLeftToDownTough", 2}, {"pigDownToLeftTough", 2},
    {"pigLeftToUpTough", 2},
    {"pigUpTougher", 1}, {"pigDownTougher", 1}, {"pigLeftTougher", 1},
    {"pigUpToLeftTougher", 2}, {"pigLeftToDownTougher", 2}, {"pigDownToLeftTougher", 2},
    {"pigLeftToUpTougher", 2},
    {"pigPush", 3}, {"pigUpToLeftPush", 2}, {"pigLeftToDownPush", 2}, {"pigDownToLeftPush", 2},
    {"pigLeftToUpPush", 2},
    {"pigGold", 3}, {"pigUpToLeftGold", 2}, {"pigLeftToDownGold", 2}, {"pigDownToLeftGold", 2},
    {"pigLeftToUpGold", 2},
    {"pigDebris", 1}, {"pigSetDebris", 1}, {"pigToughDebris", 1}, {"pigTougherDebris", 1},
    // the bull
    {"bullUp", 1}, {"bullDown", 1}, {"bullLeft", 1},
    {"bullUpToLeft", 2}, {"bullLeftToDown", 2}, {"bullDownToLeft", 2}, {"bullLeftToUp", 2},
    {"bullDebris", 1}, {"bullSetDebris", 1}, {"bullPuff", 2},
    // the bat: jumps and landings hand over to the next scene, so they must finish
    {"batUp", 1}, {"batDown", 1}, {"batLeft", 1}, {"batUpAir", 1}, {"batDownAir", 1},
    {"batLeftAir", 1}, {"batUpJump", 2}, {"batDownJump", 2}, {"batLeftJump", 2},
    {"batUpLand", 2}, {"batDownLand", 2}, {"batLeftLand", 2},
    {"batDebris", 1}, {"batSetDebris", 1}, {"goldDebris", 1},
    // effects
    {"particle", 1}, {"spawnPuff", 2}, {"leaves", 1}, {"friendBalloon", 2}, {"flame", 2},
    {"flameOn", 1}, {"fireBall", 1}, {"arrowUp", 1}, {"arrowLeft", 1}, {"arrowDown", 1},
    {"bang", 2},
};
// clang-format on

TEST_F(ActorArt, EveryListHasTheFramesTheGameReads) {
    for (const MinFrames& row : kMinFrames) {
        const SpriteSheet* sheet = Sheet(row.name);
        ASSERT_NE(sheet, nullptr) << row.name << " has no sprite";
        EXPECT_GE(sheet->frames.size(), row.min) << row.name;
    }
}

// A turn scene plays once and hands over to the facing it ends in, so its last frame must be
// that facing's first; for the statues the facings are elements of pigPush and pigGold.
TEST_F(ActorArt, TurnsEndInTheFacingTheyHandOverTo) {
    struct Facings {
        const char* suffix;  // of the turn lists
        std::string up, down, left;
        size_t upAt = 0, downAt = 0, leftAt = 0;  // element of that list
    };
    const Facings kinds[] = {
        {"", "pigUp", "pigDown", "pigLeft"},
        {"Tough", "pigUpTough", "pigDownTough", "pigLeftTough"},
        {"Tougher", "pigUpTougher", "pigDownTougher", "pigLeftTougher"},
        {"Push", "pigPush", "pigPush", "pigPush", 0, 1, 2},
        {"Gold", "pigGold", "pigGold", "pigGold", 0, 1, 2},
    };
    struct Turn {
        std::string name;
        const SpriteSheet* to;
        size_t at;
    };
    auto check = [](const Turn& t) {
        const SpriteSheet* turn = Sheet(t.name);
        ASSERT_NE(turn, nullptr) << t.name;
        ASSERT_NE(t.to, nullptr) << t.name;
        ASSERT_GT(t.to->frames.size(), t.at) << t.name;
        EXPECT_TRUE(SamePicture(turn->frames.back(), t.to->frames[t.at]))
            << t.name << " does not end in " << t.to->name << "[" << t.at << "]";
    };
    for (const Facings& k : kinds) {
        const std::string s = k.suffix;
        for (const Turn& t : {Turn{"pigUpToLeft" + s, Sheet(k.left), k.leftAt},
                              Turn{"pigDownToLeft" + s, Sheet(k.left), k.leftAt},
                              Turn{"pigLeftToUp" + s, Sheet(k.up), k.upAt},
                              Turn{"pigLeftToDown" + s, Sheet(k.down), k.downAt}})
            check(t);
    }
    for (const Turn& t :
         {Turn{"bullUpToLeft", Sheet("bullLeft"), 0}, Turn{"bullDownToLeft", Sheet("bullLeft"), 0},
          Turn{"bullLeftToUp", Sheet("bullUp"), 0}, Turn{"bullLeftToDown", Sheet("bullDown"), 0}})
        check(t);
}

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
