/*
 * Checks grid position and rectangle arithmetic against small worked examples, many of them tables
 * of cases run through one loop. Positions use a y axis that grows downwards, so moving up lowers
 * y. Besides x and y, a position carries a spare field d that equality ignores, so tests that care
 * about it set it to a nonzero value and check it separately. The last tests cover the rectangle,
 * whose right and bottom edges lie outside it.
 */
#include "core/pos.h"

#include <gtest/gtest.h>

#include <string>
#include <unordered_map>
#include <vector>

#include "core/oblong.h"

namespace tc {
namespace {

using D = TileDirs;
using B = BishopDirs;
using K = KingDirs;

TEST(Pos, DirMovesByStepAndResetsSpare) {
    struct Case {
        Pos from;
        D::Dir dir;
        int step;
        Pos want;
    };
    const Case cases[] = {
        {{4, 0}, D::UP, 1, {4, -1}},  // off the board is allowed
        {{1, 1}, D::RIGHT, 2, {3, 1}}, {{1, 1}, D::DOWN, 1, {1, 2}},
        {{1, 1}, D::LEFT, 3, {-2, 1}}, {{1, 1}, D::UP, -1, {1, 2}},  // a negative step goes the other way
    };
    for (const Case& c : cases) {
        Pos from = c.from;
        // A nonzero start value makes the reset visible; the position comparison below would pass
        // whatever d held.
        from.d = 7;
        Pos got = from.Dir(c.dir, c.step);
        EXPECT_EQ(got, c.want) << from.ToString() << " dir " << c.dir;
        EXPECT_EQ(got.d, 0);
    }
}

TEST(Pos, NonFlagDirectionLeavesPositionAndSpareAlone) {
    Pos p(5, 6);
    p.d = 9;
    // None of these values selects a direction, so the result is an unchanged copy that keeps d at
    // 9, whereas a real step returns d as 0.
    for (int v : {0, 3, 15, 16, -1}) {
        Pos got = p.Dir(static_cast<D::Dir>(v));
        EXPECT_EQ(got, p) << v;
        EXPECT_EQ(got.d, 9) << v;
    }
    EXPECT_EQ(p.BDir(B::NONE).d, 9);
    EXPECT_EQ(p.BDir(static_cast<B::BDir>(D::UP)), p);  // a lone cardinal is not a diagonal
    EXPECT_EQ(p.KDir(K::NONE).d, 9);
}

TEST(Pos, DiagonalAndKingSteps) {
    struct Case {
        int dir;
        Pos want;  // from (0, 0), 2 cells
    };
    // The step counts cells along both axes at once: NE by 2 from (0, 0) gives (2, -2), a row and
    // column distance of 4.
    const Case bishop[] = {{B::NE, {2, -2}}, {B::SE, {2, 2}}, {B::SW, {-2, 2}}, {B::NW, {-2, -2}}};
    for (const Case& c : bishop) EXPECT_EQ(Pos(0, 0).BDir(static_cast<B::BDir>(c.dir), 2), c.want) << c.dir;

    const Case king[] = {{K::N, {0, -2}}, {K::NE, {2, -2}}, {K::E, {2, 0}},  {K::SE, {2, 2}},
                         {K::S, {0, 2}},  {K::SW, {-2, 2}}, {K::W, {-2, 0}}, {K::NW, {-2, -2}}};
    for (const Case& c : king) EXPECT_EQ(Pos(0, 0).KDir(static_cast<K::KDir>(c.dir), 2), c.want) << c.dir;
}

// The in-place steps build on one another, so their order matters: (1, 1) goes right 2 to (3, 1),
// southwest 1 to (2, 2), then north 3 to (2, -1). Unlike Dir, they keep d even when the position
// moves.
TEST(Pos, InPlaceStepsMoveAndKeepSpare) {
    Pos p(1, 1);
    p.d = 4;
    p.Step(D::RIGHT, 2);
    EXPECT_EQ(p, Pos(3, 1));
    p.BStep(B::SW);
    EXPECT_EQ(p, Pos(2, 2));
    p.KStep(K::N, 3);
    EXPECT_EQ(p, Pos(2, -1));
    p.Step(D::NONE);
    p.KStep(K::NONE);
    EXPECT_EQ(p, Pos(2, -1));
    EXPECT_EQ(p.d, 4);
}

TEST(Pos, DirToOnlyAlongRowsAndColumns) {
    const Pos o(3, 3);
    struct Case {
        Pos to;
        D::Dir want;
    };
    // Distance plays no part: (-5, 3) is eight cells away and still gives LEFT, because the row
    // matches.
    const Case cases[] = {
        {{3, 0}, D::UP},    {{3, 4}, D::DOWN}, {{-5, 3}, D::LEFT},
        {{4, 3}, D::RIGHT}, {{4, 2}, D::NONE},  // diagonal neighbour
        {{3, 3}, D::NONE},                      // same cell
        {{5, 9}, D::NONE},
    };
    for (const Case& c : cases) EXPECT_EQ(o.DirTo(c.to), c.want) << c.to.ToString();
}

TEST(Pos, DistanceAndCloseness) {
    // Distance is the sum of both axis differences: 3 columns plus 4 rows.
    EXPECT_EQ(Pos(1, 1).DistTo(Pos(4, -3)), 7);
    struct Case {
        int dist;
        float want;
    };
    // 0.9000000357627869 is (1/10) * 9 worked in single precision; in double it would round
    // to 0.8999999761581421.
    const Case cases[] = {{0, 1.0f}, {5, 0.5f}, {10, 0.0f}, {12, 0.0f}, {1, 0.9000000357627869f}};
    // The modifier falls linearly from 1 at distance 0 to 0 at the given range of 10, and stays 0
    // beyond it, so 12 does not give -0.2. The comparison is exact, so the rounding of the last
    // case counts.
    for (const Case& c : cases) EXPECT_EQ(Pos(0, 0).DistToModifier(Pos(c.dist, 0), 10), c.want) << c.dist;
}

TEST(Pos, NeighboursClockwiseFromAbove) {
    // The first flag adds the diagonals in their clockwise places, the second appends the cell
    // itself at the end. Comparing whole vectors pins the order as well as the contents.
    EXPECT_EQ(Pos(0, 0).GetNeighbours(false, false), (std::vector<Pos>{{0, -1}, {1, 0}, {0, 1}, {-1, 0}}));
    EXPECT_EQ(
        Pos(0, 0).GetNeighbours(true, true),
        (std::vector<Pos>{{0, -1}, {1, -1}, {1, 0}, {1, 1}, {0, 1}, {-1, 1}, {-1, 0}, {-1, -1}, {0, 0}}));
    EXPECT_EQ(Pos(2, 2).GetNeighbours(false, true).back(), Pos(2, 2));
}

TEST(Pos, Arithmetic) {
    Pos a(3, -2), b(1, 5);
    a.d = 6;
    EXPECT_EQ(a + b, Pos(4, 3));
    EXPECT_EQ(a - b, Pos(2, -7));
    EXPECT_EQ(a * -3, Pos(-9, 6));
    EXPECT_EQ((a + b).d, 0);
}

// Equal positions must hash equally, or an unordered map could hold two entries for the same cell.
TEST(Pos, EqualityAndHashIgnoreSpare) {
    Pos a(2, 3), b(2, 3);
    b.d = 99;
    EXPECT_TRUE(a == b);
    EXPECT_FALSE(a != b);
    EXPECT_NE(a, Pos(3, 2));
    EXPECT_EQ(std::hash<Pos>{}(a), std::hash<Pos>{}(b));

    std::unordered_map<Pos, int> cells;
    cells[a] = 1;
    // Finds the entry made through a and overwrites it, although the two keys differ in d.
    cells[b] = 2;
    EXPECT_EQ(cells.size(), 1u);
    EXPECT_EQ(cells.at(a), 2);
    cells[Pos(3, 2)] = 3;  // transposed cell is a different key
    EXPECT_EQ(cells.size(), 2u);
}

TEST(Pos, TextFormRoundTrips) {
    // The last text holds the smallest and largest 32-bit values, so both ends of the range must
    // survive parsing and printing.
    for (const char* text : {"(12,-3)", "(0,0)", "(-2147483648,2147483647)"}) {
        Pos p = Pos::Deserialize(text);
        EXPECT_EQ(p.ToString(), text);
        EXPECT_EQ(p.d, 0);
    }
    EXPECT_EQ(Pos::Deserialize("(12,-3)"), Pos(12, -3));
    EXPECT_EQ(Pos(3, -2).ToString(), "(3,-2)");
}

TEST(Pos, DeserializeUnreadablePiecesReadAsZero) {
    struct Case {
        const char* text;
        Pos want;
    };
    // Each coordinate is read on its own, so a bad one becomes 0 without spoiling the other:
    // 99999999999 does not fit in 32 bits, yet the 4 after it is kept. A third number is ignored.
    const Case cases[] = {
        {"(a,5)", {0, 5}},
        {"(7,)", {7, 0}},
        {"(7)", {7, 0}},
        {"", {0, 0}},
        {"(", {0, 0}},
        {"(1,2,3)", {1, 2}},
        {"(99999999999,4)", {0, 4}},
    };
    for (const Case& c : cases) EXPECT_EQ(Pos::Deserialize(c.text), c.want) << c.text;
}

TEST(Pos, ParsePath) {
    struct Case {
        const char* text;
        std::vector<Pos> want;
    };
    const Case cases[] = {
        {"[2,5]>[2,9]>[6,9]", {{2, 5}, {2, 9}, {6, 9}}},
        {"[2,5][2,9]", {{2, 5}, {2, 9}}},  // arrows are optional
        {"[-3,4]>[0,-1]", {{-3, 4}, {0, -1}}},
        {"", {}},
    };
    for (const Case& c : cases) EXPECT_EQ(Pos::ParsePath(c.text), c.want) << c.text;
}

TEST(Pos, ParsePathDistUsesFirstTwoPoints) {
    // Only the first leg counts: 3 columns plus 4 rows make 7, and (9, 9) adds nothing. With fewer
    // than two points there is no leg, hence 0.
    EXPECT_EQ(Pos::ParsePathDist("[1,1]>[4,5]>[9,9]"), 7);
    EXPECT_EQ(Pos::ParsePathDist("[1,1]"), 0);
    EXPECT_EQ(Pos::ParsePathDist(""), 0);
}

TEST(Oblong, HalfOpenContainsAndIntersects) {
    // Corner (2, 2) with size 3 by 3 covers 2 to 4 on each axis; 5 is the first value outside.
    const Oblong o(2, 2, 3, 3);
    EXPECT_TRUE(o.Contains(2, 2));
    EXPECT_TRUE(o.Contains(Pos(4, 4)));
    EXPECT_FALSE(o.Contains(5, 4));
    EXPECT_FALSE(o.Contains(4, 5));
    EXPECT_FALSE(o.Contains(1, 3));

    EXPECT_TRUE(o.Intersects(Oblong(4, 4, 1, 1)));
    EXPECT_FALSE(o.Intersects(Oblong(5, 2, 1, 1)));  // touching the right edge only
    EXPECT_FALSE(o.Intersects(Oblong(2, 0, 3, 2)));  // touching the top edge only
    EXPECT_TRUE(o.Intersects(Oblong(0, 0, 10, 10)));
}

TEST(Oblong, MoveToPlacesCornerPlusOffset) {
    Oblong o(2, 2, 3, 4);
    // The offset is added to both coordinates, giving 10 - 1 = 9 and 20 - 1 = 19. The next call
    // replaces the corner instead of adding to it, and neither call changes the size.
    o.MoveTo(10, 20, -1);
    EXPECT_EQ(o.x, 9);
    EXPECT_EQ(o.y, 19);
    o.MoveTo(Pos(0, 5));
    EXPECT_EQ(o.x, 0);
    EXPECT_EQ(o.y, 5);
    EXPECT_EQ(o.width, 3);
    EXPECT_EQ(o.height, 4);
}

}  // namespace
}  // namespace tc
