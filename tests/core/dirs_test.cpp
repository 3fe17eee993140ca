/*
 * Holds the direction tables to values written out by hand, then to one another. One table of rows
 * drives the per-direction lookups, including inputs that are no single direction. The diagonal
 * and eight-way loops are walked through Pos, and the rotations are applied to a vector and
 * compared with the step table.
 */
#include "core/dirs.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string_view>
#include <vector>

#include "core/pos.h"

namespace tc {
namespace {

using D = TileDirs;
using platform::Vec3;

TEST(Dirs, TablesPerDirection) {
    struct Row {
        int dir;
        D::Dir flip, right, left;
        int asInt;
        std::string_view name;
        Vec3 step;
    };
    const Row rows[] = {
        {D::UP, D::DOWN, D::RIGHT, D::LEFT, 0, "up", {0, 1, 0}},
        {D::RIGHT, D::LEFT, D::DOWN, D::UP, 1, "right", {1, 0, 0}},
        {D::DOWN, D::UP, D::LEFT, D::RIGHT, 2, "down", {0, -1, 0}},
        {D::LEFT, D::RIGHT, D::UP, D::DOWN, 3, "left", {-1, 0, 0}},
        {D::NONE, D::NONE, D::NONE, D::NONE, -1, "none", {0, 0, 0}},
        // Values that are not one cardinal flag read the NONE entries instead of running off.
        {D::UP | D::RIGHT, D::NONE, D::NONE, D::NONE, -1, "none", {0, 0, 0}},
        {64, D::NONE, D::NONE, D::NONE, -1, "none", {0, 0, 0}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.dir);
        EXPECT_EQ(D::FLIP_DIR[r.dir], r.flip);
        EXPECT_EQ(D::DIR_RIGHT[r.dir], r.right);
        EXPECT_EQ(D::DIR_LEFT[r.dir], r.left);
        EXPECT_EQ(D::DIR_TO_INT[r.dir], r.asInt);
        // Rows without a single direction look up index -1 here and must get NONE, so UP | RIGHT
        // does not come back as itself.
        EXPECT_EQ(D::INT_TO_DIR[r.asInt], r.asInt >= 0 ? r.dir : D::NONE);
        EXPECT_EQ(D::DIR_TO_STRING[r.dir], r.name);
        EXPECT_EQ(D::DIR_TO_STEP[r.dir], r.step);
    }
    // One past the last valid index, 3 for LEFT.
    EXPECT_EQ(D::INT_TO_DIR[4], D::NONE);
}

// Walking the loop tables from one cell must go round it clockwise, starting at the top.
TEST(Dirs, BishopAndKingLoopsGoClockwise) {
    std::vector<Pos> bishop, king;
    for (auto d : BishopDirs::BDIRS) bishop.push_back(Pos(0, 0).BDir(d));
    for (auto d : KingDirs::KDIRS) king.push_back(Pos(0, 0).KDir(d));
    // In Pos, y grows downwards, so (1, -1) is up and right, while DIR_TO_STEP has up as +1.
    EXPECT_EQ(bishop, (std::vector<Pos>{{1, -1}, {1, 1}, {-1, 1}, {-1, -1}}));
    EXPECT_EQ(king, Pos(0, 0).GetNeighbours(true, false));
}

bool Near(Vec3 a, Vec3 b) {
    return std::fabs(a.x - b.x) < 1e-5f && std::fabs(a.y - b.y) < 1e-5f && std::fabs(a.z - b.z) < 1e-5f;
}

TEST(Dirs, RotationsTurnAnUpSpriteToFaceEachDirection) {
    EXPECT_EQ(D::ROT[0], platform::Rotation::Identity());
    EXPECT_EQ(D::ROT[1], platform::Rotation::Z(-90));
    EXPECT_EQ(D::ROT[2], platform::Rotation::Z(180));
    EXPECT_EQ(D::ROT[3], platform::Rotation::Z(90));
    const Vec3 up(0, 1, 0);
    for (D::Dir d : D::DIRS) {
        // For RIGHT, turning (0, 1, 0) by -90 degrees about Z gives (1, 0, 0), its step.
        EXPECT_TRUE(Near(D::DIR_TO_ROT[d].Apply(up), D::DIR_TO_STEP[d])) << D::DIR_TO_STRING[d];
    }
    // The step of NONE is zero, which no rotation of up can produce, so its entry is compared
    // directly.
    EXPECT_EQ(D::DIR_TO_ROT[D::NONE], D::ROT[0]);
    EXPECT_TRUE(Near(D::FLIPPEDX.Apply(Vec3(1, 0, 0)), Vec3(-1, 0, 0)));
    EXPECT_TRUE(D::FLIPPEDX.mirrored);
}

}  // namespace
}  // namespace tc
