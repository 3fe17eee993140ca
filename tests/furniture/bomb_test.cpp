// Bombs on boards built in code: the staggered sweep of a blast set off by an attack, the burst
// of one with no direction, chains that hit every cell once and never the attacker's cell, and
// bomb skulls that blow up through the same blast.
#include "furniture/bomb.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <unordered_map>
#include <vector>

#include "../support/board_fixture.h"
#include "gfx/anim.h"

namespace tc {
namespace {

// Something solid that only counts the hits it takes.
class Target : public Tile {
  public:
    Target(int32_t x, int32_t y) : Tile("Target", x, y, "entity") {}
    void OnMade() override { map->occupied[pos] = this; }
    void Hit(Tile* source, bool fatal) override {
        ++hits;
        lastSource = source;
        lastFatal = fatal;
    }
    int32_t hits = 0;
    Tile* lastSource = nullptr;
    bool lastFatal = true;
};

class BombTest : public testsupport::BoardFixture {
  protected:
    // A target on every cell of the board that nothing else stands on.
    void FillWithTargets() {
        for (int32_t y = 0; y < map().height; ++y)
            for (int32_t x = 0; x < map().width; ++x)
                if (!map().occupied.GetOr(Pos(x, y), nullptr)) targets[Pos(x, y)] = map().Make<Target>(x, y);
    }
    // The delays of the bangs on each cell of the board (a chained bomb's cell gets two: the
    // sweep's and its own centre's).
    std::map<std::pair<int32_t, int32_t>, std::vector<int32_t>> Bangs() {
        std::map<std::pair<int32_t, int32_t>, std::vector<int32_t>> out;
        for (Anim* a : map().anims) {
            if (!a->node || a->node->name().rfind("bang", 0) != 0) continue;
            for (int32_t y = 0; y < map().height; ++y)
                for (int32_t x = 0; x < map().width; ++x)
                    if (a->node->localPosition.x == Tile::PointAtTile(x, y).x &&
                        a->node->localPosition.y == Tile::PointAtTile(x, y).y)
                        out[{x, y}].push_back(a->sceneDelay);
        }
        for (auto& [cell, delays] : out) std::sort(delays.begin(), delays.end());
        return out;
    }
    std::unordered_map<Pos, Target*> targets;
};

// The 3 x 3 ring around (2, 2) drawn as rows: a digit is the delay of the bang on that cell,
// '-' a cell with no bang and no hit, '#' a wall cell, hit but with no bang. Up-left is a wall.
TEST_F(BombTest, TheSweepStartsBesideTheAttackerAndEndsOnItsCell) {
    struct Case {
        Dir dir;
        Pos source;
        const char* rows[3];
    } cases[] = {
        {Tile::RIGHT, Pos(1, 2), {"#53", "-01", "753"}},
        {Tile::LEFT, Pos(3, 2), {"#57", "10-", "357"}},
        {Tile::UP, Pos(2, 3), {"#13", "505", "7-7"}},
        {Tile::DOWN, Pos(2, 1), {"#-7", "505", "313"}},
        // the revival's blast: the whole ring and the centre at once
        {Tile::NONE, Pos(2, 2), {"#00", "000", "000"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.dir));
        targets.clear();
        Board({".....", ".#...", ".....", ".....", "....."});
        MakePlayer(Pos(0, 4));
        FillWithTargets();
        Bomb::Explode(c.source, Pos(2, 2), c.dir);
        EXPECT_FALSE(Bomb::hitMap.has_value()) << "the chain is over";
        const auto bangs = Bangs();
        for (int32_t dy = 0; dy < 3; ++dy) {
            for (int32_t dx = 0; dx < 3; ++dx) {
                const Pos p(1 + dx, 1 + dy);
                SCOPED_TRACE(p.ToString());
                const char want = c.rows[dy][dx];
                const bool centre = p == Pos(2, 2);
                const bool hit = want != '-' && (!centre || c.dir == Tile::NONE);
                EXPECT_EQ(targets.at(p)->hits, hit ? 1 : 0);
                if (hit) {
                    EXPECT_EQ(targets.at(p)->lastSource, Bomb::BombSource());
                    EXPECT_FALSE(targets.at(p)->lastFatal);
                }
                const auto b = bangs.find({p.x, p.y});
                if (want == '-' || want == '#') {
                    EXPECT_EQ(b, bangs.end());
                } else {
                    ASSERT_NE(b, bangs.end());
                    EXPECT_EQ(b->second, std::vector<int32_t>{want - '0'});
                }
            }
        }
        EXPECT_EQ(bangs.size(), c.dir == Tile::NONE ? 8u : 7u);
        int32_t outside = 0;
        for (const auto& [p, t] : targets)
            if (p.x == 0 || p.x == 4 || p.y == 0 || p.y == 4) outside += t->hits;
        EXPECT_EQ(outside, 0);
        EXPECT_TRUE(Asked("bomb_explode"));
    }
    Tile* source = Bomb::BombSource();
    EXPECT_EQ(source->id, "BombSource");
    EXPECT_TRUE(source->HasProp(Prop::BOMB) && source->HasProp(Prop::FIRE));
    EXPECT_FALSE(source->layerKey.has_value());
}

// The player hits the left one of two bombs side by side: both go, every cell around either is
// hit exactly once (the cells they share included), the player's cell not at all, and a pot two
// cells beyond the second bomb stands.
TEST_F(BombTest, AChainOfTwoBombsHitsEachCellOnceAndSparesTheAttacker) {
    Board({"........", "........", "........", "........", "........"});
    Player* player = MakePlayer(Pos(1, 2), Tile::RIGHT);
    auto* first = Entity<Bomb>("Bomb", Pos(2, 2));
    auto* second = Entity<Bomb>("Bomb", Pos(3, 2));
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(map().occupied.GetOr(Pos(2, 2), nullptr), first);
    Tile* nearPot = Entity("Breakable1", Pos(4, 2));
    Tile* farPot = Entity("Breakable1", Pos(5, 2));
    FillWithTargets();

    first->Hit(player, false);

    EXPECT_FALSE(first->active);
    EXPECT_FALSE(second->active);
    EXPECT_EQ(map().GetEntity(Pos(2, 2)), nullptr);
    EXPECT_EQ(map().GetEntity(Pos(3, 2)), nullptr);
    EXPECT_FALSE(nearPot->active);
    EXPECT_TRUE(farPot->active) << "two cells beyond the second bomb";
    EXPECT_TRUE(player->active);
    for (const auto& [p, t] : targets) {
        const bool ring = (p.x >= 1 && p.x <= 4 && p.y >= 1 && p.y <= 3) && p != Pos(1, 2);
        EXPECT_EQ(t->hits, ring ? 1 : 0) << p.ToString();
    }
    const auto bangs = Bangs();
    EXPECT_EQ(bangs.count({1, 2}), 0u) << "no bang on the attacker's cell";
    // The first blast bursts first beyond the first bomb, on the second one; the second blast
    // bursts on its own new cells at once, its centre one frame later.
    EXPECT_EQ(bangs.at({3, 2}), (std::vector<int32_t>{1, 1}));
    for (int32_t y = 1; y <= 3; ++y) EXPECT_EQ(bangs.at({4, y}), std::vector<int32_t>{0}) << y;
    EXPECT_EQ(bangs.at({2, 1}), std::vector<int32_t>{5}) << "claimed by the first blast only";
    EXPECT_FALSE(platform::Log::Contains("killed already"));
    EXPECT_FALSE(Bomb::hitMap.has_value());
}

// The attacker's cell is never the directional blast's: a chained bomb whose ring reaches it
// takes it, hits what stands there once and bursts on it at once.
TEST_F(BombTest, TheAttackersCellIsLeftToAChainedBlast) {
    Board({"....", "....", "....", "...."});
    MakePlayer(Pos(3, 3));
    Target* attacker = map().Make<Target>(1, 2);
    attacker->dir = Tile::RIGHT;
    auto* first = Entity<Bomb>("Bomb", Pos(2, 2));
    Entity<Bomb>("Bomb", Pos(2, 1));  // up from the first: its ring holds the attacker's cell

    first->Hit(attacker, false);

    EXPECT_EQ(attacker->hits, 1);
    EXPECT_EQ(Bangs().at({1, 2}), std::vector<int32_t>{0});
}

// A bomb skull the player hits blows up its ring through the actors' seam; the player's own
// cell is left alone and the skull dies.
TEST_F(BombTest, ABombSkullHitByThePlayerBlowsUpItsRing) {
    Board({".....", ".....", "....."});
    Player* player = MakePlayer(Pos(1, 1), Tile::RIGHT);
    auto* skull = Entity<Monster>("SkeletonBomb", Pos(2, 1));
    ASSERT_NE(skull, nullptr);
    Tile* pot = Entity("Breakable2", Pos(3, 1));
    FillWithTargets();

    skull->Hit(player, false);

    EXPECT_FALSE(skull->active);
    EXPECT_FALSE(pot->active);
    EXPECT_TRUE(player->active);
    for (const auto& [p, t] : targets) EXPECT_EQ(t->hits, p.x >= 1 && p.x <= 3 ? 1 : 0) << p.ToString();
    EXPECT_TRUE(Asked("bomb_explode"));
}

}  // namespace
}  // namespace tc
