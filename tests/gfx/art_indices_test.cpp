// The shipped art of the board's walls, floors, overlays and furniture, read the way the game
// reads it: wide walls cover the cells they expand into, animated walls start on the picture
// their static tile shows, and the checkerboard floors alternate two different squares. (That
// every list has the elements the game reads is checked for every field at once, from the
// counts of the library's field list, in shipped_scene_sets_test.cpp.)
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "board/id_tables.h"
#include "platform/atlas.h"
#include "platform/atlas_builder.h"
#include "../support/shipped_art.h"

namespace {

using platform::Atlas;
using platform::Sprite;
using platform::SpriteSheet;

using BoardArt = testsupport::ShippedArt;
using testsupport::SamePicture;

// Wall n animates from wallN when it is one of these.
const int32_t kAnimatedWalls[] = {3, 4, 11, 12, 23, 31, 32, 58, 60, 68, 69, 70, 71, 72};

int32_t ExtraCells(int32_t n) {
    auto it = tc::expanded.find(n);
    return it == tc::expanded.end() ? 0 : it->second;
}

// A wide wall is drawn from its first cell and covers the cells its expansion adds to the
// right: as wide as all of them, anchored on the middle of the first cell's bottom edge.
TEST_F(BoardArt, WallsCoverExactlyTheirCells) {
    const SpriteSheet* walls = Sheet("walls");
    ASSERT_NE(walls, nullptr);
    ASSERT_GE(walls->frames.size(), 72u);
    for (int32_t n = 1; n <= 72; ++n) {
        const Sprite* s = walls->frames[n - 1];
        EXPECT_EQ(s->w, 16 * (1 + ExtraCells(n))) << "Wall" << n;
        EXPECT_EQ(s->h, 16) << "Wall" << n;
        EXPECT_FLOAT_EQ(s->pivotX, 8) << "Wall" << n;
        EXPECT_FLOAT_EQ(s->pivotY, 0) << "Wall" << n;
    }
}

// The static wall and its animation show the same picture when the animation takes over, and
// every frame of the animation keeps the wall's size and anchor.
TEST_F(BoardArt, AnimatedWallsStartOnTheirStaticPicture) {
    const SpriteSheet* walls = Sheet("walls");
    ASSERT_NE(walls, nullptr);
    ASSERT_GE(walls->frames.size(), 72u);
    for (int32_t n : kAnimatedWalls) {
        const std::string name = "wall" + std::to_string(n);
        const SpriteSheet* anim = Sheet(name);
        ASSERT_NE(anim, nullptr) << name;
        EXPECT_GE(anim->frames.size(), 2u) << name << " does not move";
        EXPECT_TRUE(SamePicture(anim->frames[0], walls->frames[n - 1])) << name;
        for (const Sprite* f : anim->frames) {
            EXPECT_EQ(f->w, walls->frames[n - 1]->w) << name;
            EXPECT_EQ(f->h, 16) << name;
            EXPECT_FLOAT_EQ(f->pivotX, 8) << name;
        }
    }
}

// Floor 39, 64 and 77 alternate two squares by the cell's parity.
TEST_F(BoardArt, CheckerboardFloorsAlternateTwoDifferentSquares) {
    const SpriteSheet* floors = Sheet("floors");
    ASSERT_NE(floors, nullptr);
    ASSERT_GE(floors->frames.size(), 77u);
    const int pairs[][2] = {{37, 38}, {31, 63}, {53, 54}};
    for (const auto& p : pairs)
        EXPECT_FALSE(SamePicture(floors->frames[p[0]], floors->frames[p[1]]))
            << "floors[" << p[0] << "] and floors[" << p[1] << "]";
}

// Pieces laid on a cell (wall shadows, floors and the proc lists) fill the cell: a piece of
// another size would be drawn off its cell.
TEST_F(BoardArt, CellPiecesAreOneCell) {
    for (const char* name :
         {"floors", "dungeonShadows", "overgrownShadows", "castleShadows", "fireShadows", "hauntedShadows",
          "sewerShadows", "shopFloor", "procFloor", "procBorder", "procWall", "procWallShort", "procWallGroup1",
          "procWallGroup2", "procWallGroup3", "procWallGroup4", "procWallGroup5", "procWallGroup6",
          "procFloorGroup1", "procFloorGroup2", "procFloorGroup3", "procFloorGroup4", "procFloorGroup5",
          "procFloorGroup6", "oil", "blank"}) {
        const SpriteSheet* sheet = Sheet(name);
        ASSERT_NE(sheet, nullptr) << name;
        for (size_t i = 0; i < sheet->frames.size(); ++i) {
            EXPECT_EQ(sheet->frames[i]->w, 16) << name << "[" << i << "]";
            EXPECT_EQ(sheet->frames[i]->h, 16) << name << "[" << i << "]";
            EXPECT_FLOAT_EQ(sheet->frames[i]->pivotX, 8) << name << "[" << i << "]";
            EXPECT_FLOAT_EQ(sheet->frames[i]->pivotY, 0) << name << "[" << i << "]";
        }
    }
}

// The blank sprite stands for "nothing here" (hidden scenes, sprite-less marks).
TEST_F(BoardArt, BlankIsFullyTransparent) {
    const SpriteSheet* blank = Sheet("blank");
    ASSERT_NE(blank, nullptr);
    const Sprite* s = blank->frames[0];
    for (int y = 0; y < s->h; ++y)
        for (int x = 0; x < s->w; ++x)
            ASSERT_EQ(atlas_->pixels[((s->y + y) * atlas_->width + s->x + x) * 4 + 3], 0) << x << "," << y;
}

}  // namespace
