#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "board/map.h"
#include "board/switch.h"
#include "engine/game_controller.h"
#include "engine/process_state.h"
#include "engine/wiring.h"
#include "platform/log.h"

namespace tc {
namespace {

using Prop = Tile::Prop;

// Boards drawn as text: '#' wall, '.' floor, 'f' fog, 's' stealth cover, ' ' no floor. On a
// floor: 'P' the player, 'F' a friend, 'M' a monster, 'C' a crate (no flags); each of them
// stands in `occupied` except the player, who is the target.
class WalkDistTest : public ::testing::Test {
    WiringGuard wiring_;

  protected:
    void SetUp() override {
        ResetProcessState();
        Map::ResetClassState();
        platform::Log::SetEcho(false);
        gc = std::make_unique<GameController>(stage_);
    }
    void TearDown() override {
        gc.reset();
        ResetProcessState();
        Map::ResetClassState();
    }

    Map& Build(const std::vector<std::string>& rows, int32_t x0 = 0) {
        gc->map = std::make_unique<Map>(int32_t(rows[0].size()), int32_t(rows.size()));
        Map& m = *gc->map;
        for (int32_t y = 0; y < int32_t(rows.size()); ++y) {
            for (int32_t i = 0; i < int32_t(rows[y].size()); ++i) {
                const char c = rows[y][i];
                const Pos p(x0 + i, y);
                if (c == ' ') continue;
                Tile* floor = m.Make<Tile>(c == '#' ? "Wall" : "Floor", p.x, p.y, "tile");
                if (c == 'f') floor->prop |= Prop::FOG;
                if (c == 's') floor->prop |= Prop::STEALTH;
                m.tiles[p] = floor;
                if (c == 'P') {
                    player = m.Make<Tile>("Player", p.x, p.y, "entity");
                    gc->player = player;
                    targets.push_back(player);
                }
                if (c == 'F' || c == 'M' || c == 'C') {
                    Tile* t = m.Make<Tile>(c == 'F'   ? "Villager"
                                           : c == 'M' ? "Skeleton"
                                                      : "Crate",
                                           p.x, p.y, "entity");
                    t->prop = c == 'F' ? Prop::FRIEND : c == 'M' ? Prop::MONSTER : Prop::NONE;
                    m.occupied[p] = t;
                    byChar[c] = t;
                }
            }
        }
        return m;
    }
    // The field as rows of space-separated values, "-" for no distance.
    std::vector<std::string> Field(int32_t w, int32_t h, int32_t x0 = 0) {
        std::vector<std::string> out;
        for (int32_t y = 0; y < h; ++y) {
            std::string row;
            for (int32_t x = x0; x < x0 + w; ++x) {
                if (x > x0) row += ' ';
                const int32_t* v = gc->map->walkDist.Get(Pos(x, y));
                row += v ? std::to_string(*v) : "-";
            }
            out.push_back(row);
        }
        return out;
    }

    std::unique_ptr<GameController> gc;
    Tile* player = nullptr;
    std::vector<Tile*> targets;
    std::map<char, Tile*> byChar;

  private:
    platform::Stage stage_;
};

// The only way round from the player goes right, up, left and down, so a flood that leaves out
// any one direction leaves cells without a distance. Played on both floods: the board as one
// array, and with a floor cell too far away for one.
TEST_F(WalkDistTest, RingsOfTenOverOpenFloorOnly) {
    for (const bool sparse : {false, true}) {
        SCOPED_TRACE(sparse ? "cell by cell" : "one array");
        targets.clear();
        Map& m = Build({
            "#######",
            "#.....#",
            "#.##f.#",
            "#.sP..#",
            "#######",
        });
        if (sparse) {
            m.tiles[Pos(2000000000, 0)] = m.Make<Tile>("Floor", 2000000000, 0, "tile");
            ASSERT_FALSE(m.tiles.AllDense());
        }
        m.FillWalkDist(targets, Prop::NONE);
        const std::vector<std::string> expected{
            "- - - - - - -", "- 80 70 60 50 40 -", "- 90 - - - 30 -", "- 100 - 0 10 20 -", "- - - - - - -",
        };
        EXPECT_EQ(Field(7, 5), expected);

        // A second fill starts from nothing: cells no longer reachable lose their distance.
        m.tiles.at(Pos(5, 2))->prop = Prop::WALL;
        m.FillWalkDist(targets, Prop::NONE);
        EXPECT_EQ(Field(7, 5)[1], "- - - - - - -");
        EXPECT_EQ(Field(7, 5)[3], "- - - 0 10 20 -");
    }
}

TEST_F(WalkDistTest, OccupiedCellsPassOnlyWithAnIgnoredFlag) {
    struct Case {
        const char* row;
        Prop ignore;
        const char* field;
    } cases[] = {
        // The monster's own cell keeps its distance, so it can read where it stands.
        {"P.M...", Prop::MONSTER, "0 10 20 30 40 50"},
        {"P.M...", Prop::FRIEND, "0 10 - - - -"},
        {"P.F...", Prop::FRIEND, "0 10 20 30 40 50"},
        {"P.F...", Prop::MONSTER, "0 10 - - - -"},
        {"P.C...", Prop::MONSTER | Prop::FRIEND, "0 10 - - - -"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.row) + " ignore " + std::to_string(uint32_t(c.ignore)));
        targets.clear();
        Map& m = Build({c.row});
        m.FillWalkDist(targets, c.ignore);
        EXPECT_EQ(Field(6, 1)[0], c.field);
    }
}

TEST_F(WalkDistTest, EveryActiveTargetOnAFloorIsASeedUnlessHiding) {
    Map& m = Build({"P....F", "#  ..#"});
    Tile* friendTile = byChar['F'];
    Tile* offFloor = m.Make<Tile>("Villager", 1, 1, "entity");  // over a hole
    Tile* dead = m.Make<Tile>("Villager", 3, 1, "entity");
    dead->active = false;
    targets.push_back(friendTile);
    targets.push_back(offFloor);
    targets.push_back(dead);

    m.FillWalkDist(targets, Prop::FRIEND);
    EXPECT_EQ(Field(6, 2), (std::vector<std::string>{"0 10 20 20 10 0", "- - - 30 20 -"}));

    static const Tile* hiding;
    hiding = player;
    Map::seams.stealthed = [](const Tile& t) { return &t == hiding ? 1 : 0; };
    m.FillWalkDist(targets, Prop::FRIEND);
    EXPECT_EQ(Field(6, 2)[0], "50 40 30 20 10 0");
}

TEST_F(WalkDistTest, TrailMakesTheCellsBehindThePlayerCheaper) {
    struct Case {
        std::vector<Pos> trail;  // oldest first
        const char* field;
    } cases[] = {
        {{}, "50 40 30 20 10 0 -"},
        {{{1, 0}}, "50 40 30 20 10 0 -"},
        {{{1, 0}, {2, 0}}, "50 39 30 20 10 0 -"},
        {{{1, 0}, {2, 0}, {3, 0}, {4, 0}}, "50 39 28 17 10 0 -"},
        // A trail cell the field does not reach gets no entry.
        {{{6, 0}, {2, 0}, {3, 0}}, "50 40 28 20 10 0 -"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.field);
        targets.clear();
        Map& m = Build({".....P#"});
        m.FillWalkDist(targets, Prop::MONSTER, c.trail);
        EXPECT_EQ(Field(7, 1)[0], c.field);
    }
}

TEST_F(WalkDistTest, AwakeWindowFollowsThePlayer) {
    Map& m = Build({"....................."}, -10);  // x from -10 to 10
    m.awakeRect = std::make_unique<Oblong>(-4, -4, 9, 9);
    Tile* p = m.Make<Tile>("Player", 0, 0, "entity");
    gc->player = p;
    std::vector<Tile*> list{p};
    m.FillWalkDist(list, Prop::MONSTER);
    EXPECT_EQ(Field(21, 1, -10)[0], "- - - - - - 40 30 20 10 0 10 20 30 40 - - - - - -");

    // Moved to (3, 0), the window spans x from -1 to 7. A seed just outside it gets no distance
    // but still spreads into it.
    p->pos = Pos(3, 0);
    Tile* outside = m.Make<Tile>("Villager", 8, 0, "entity");
    list.push_back(outside);
    m.FillWalkDist(list, Prop::MONSTER);
    EXPECT_EQ(Field(21, 1, -10)[0], "- - - - - - - - - 40 30 20 10 0 10 20 20 10 - - -");
    EXPECT_EQ(m.awakeRect->x, -1);
    EXPECT_EQ(m.awakeRect->width, 9);
}

// A floor layer with a cell too far away for its array floods cell by cell; on any board both
// ways give the same field.
TEST_F(WalkDistTest, BothFloodsGiveTheSameField) {
    std::mt19937 gen(7);
    for (int round = 0; round < 20; ++round) {
        SCOPED_TRACE(round);
        const int32_t w = 5 + int32_t(gen() % 20), h = 5 + int32_t(gen() % 20);
        std::vector<std::string> rows(size_t(h), std::string(size_t(w), '.'));
        const char kinds[] = "....###  fsMFCP";
        for (auto& row : rows)
            for (char& c : row) c = kinds[gen() % (sizeof(kinds) - 1)];
        targets.clear();
        byChar.clear();
        Map& m = Build(rows, -int32_t(gen() % 8));
        if (gen() % 2) {
            m.awakeRect = std::make_unique<Oblong>(-4, -4, 9, 9);
            if (!player) gc->player = m.Make<Tile>("Player", 0, 0, "entity");
        }
        for (const auto& [p, t] : m.occupied)
            if (gen() % 3 == 0) targets.push_back(t);
        static const Tile* hiding;
        hiding = targets.empty() ? nullptr : targets[gen() % targets.size()];
        Map::seams.stealthed = [](const Tile& t) { return &t == hiding ? 1 : 0; };
        std::vector<Pos> trail;
        for (int k = 0; k < 4; ++k) trail.emplace_back(int32_t(gen() % 30) - 8, int32_t(gen() % 25));
        const Tile::Prop ignore = gen() % 2 ? Prop::MONSTER : Prop::FRIEND;

        m.FillWalkDist(targets, ignore, trail);
        const std::map<Pos, int32_t, bool (*)(Pos, Pos)> dense(
            m.walkDist.begin(), m.walkDist.end(),
            [](Pos a, Pos b) { return a.y != b.y ? a.y < b.y : a.x < b.x; });
        m.tiles[Pos(2000000000, 0)] = m.Make<Tile>("Floor", 2000000000, 0, "tile");
        ASSERT_FALSE(m.tiles.AllDense());
        m.FillWalkDist(targets, ignore, trail);
        const std::map<Pos, int32_t, bool (*)(Pos, Pos)> sparse(
            m.walkDist.begin(), m.walkDist.end(),
            [](Pos a, Pos b) { return a.y != b.y ? a.y < b.y : a.x < b.x; });
        EXPECT_EQ(dense, sparse);
        player = nullptr;
    }
}

// Something that registers step triggers and writes down when they fire.
struct Listener {
    std::vector<std::string>* log;
    std::string tag;
    Map* map = nullptr;
    bool leave = false;
    void Step(Tile*, bool entering) {
        log->push_back(tag + (entering ? "+" : "-"));
        if (leave) map->RemoveStepTrigger(Pos(0, 0), Map::StepTrigger::Of<&Listener::Step>(this));
    }
    void Other(Tile*, bool) { log->push_back(tag + "?"); }
};

TEST_F(WalkDistTest, RemovingStepTriggersByEquality) {
    std::vector<std::string> log;
    Listener a{&log, "a"}, b{&log, "b"};
    const Map::StepTrigger aStep = Map::StepTrigger::Of<&Listener::Step>(&a);
    const Map::StepTrigger aOther = Map::StepTrigger::Of<&Listener::Other>(&a);
    const Map::StepTrigger bStep = Map::StepTrigger::Of<&Listener::Step>(&b);
    EXPECT_EQ(aStep, Map::StepTrigger::Of<&Listener::Step>(&a));
    EXPECT_NE(aStep, aOther);
    EXPECT_NE(aStep, bStep);

    struct Case {
        std::vector<Map::StepTrigger> list;
        Map::StepTrigger remove;
        const char* fired;  // what the cell fires afterwards
        bool listKept;
    } cases[] = {
        {{aStep}, bStep, "", false},  // one entry: the list goes whatever is passed
        {{aStep}, {}, "", false},
        {{aStep, bStep}, bStep, "a+", true},
        {{aStep, bStep}, aOther, "a+b+", true},
        {{aStep, bStep}, {}, "", false},
        {{aStep, aStep, bStep}, aStep, "a+b+", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fired);
        Map& m = Build({"."});
        for (const auto& call : c.list) m.AddStepTrigger(Pos(0, 0), call);
        m.RemoveStepTrigger(Pos(0, 0), c.remove);
        log.clear();
        m.FireStepTriggers(Pos(0, 0), nullptr, true);
        std::string fired;
        for (const std::string& s : log) fired += s;
        EXPECT_EQ(fired, c.fired);
        EXPECT_EQ(m.stepTriggers.contains(Pos(0, 0)), c.listKept);
    }
}

TEST_F(WalkDistTest, TriggersFireInOrderAndMayLeaveWhileFiring) {
    Map& m = Build({"."});
    std::vector<std::string> log;
    Listener a{&log, "a", &m}, b{&log, "b", &m, true}, c{&log, "c", &m};
    for (Listener* l : {&a, &b, &c}) m.AddStepTrigger(Pos(0, 0), Map::StepTrigger::Of<&Listener::Step>(l));
    m.FireStepTriggers(Pos(0, 0), nullptr, true);
    m.FireStepTriggers(Pos(0, 0), nullptr, false);
    m.FireStepTriggers(Pos(1, 0), nullptr, true);  // no list: nothing
    EXPECT_EQ(log, (std::vector<std::string>{"a+", "b+", "c+", "a-", "c-"}));
}

TEST_F(WalkDistTest, FloodTilesCountsRings) {
    // A corridor between walls: every cell has a neighbour on each side to ask about.
    Map& m = Build({"#####", "#....", "#####"});
    std::vector<Tile*> seed{m.tiles.at(Pos(1, 1))};
    static std::vector<std::pair<Pos, int32_t>>* asked;
    std::vector<std::pair<Pos, int32_t>> calls;
    asked = &calls;
    auto floorsOnly = [](Tile* t, int32_t d) {
        asked->emplace_back(t->pos, d);
        return !t->HasProp(Prop::WALL);
    };
    EXPECT_EQ(m.FloodTiles(seed, floorsOnly), 4);
    // The seed is told ring 0; then every unvisited neighbour is asked, in UP, RIGHT, DOWN,
    // LEFT order, with the ring it would join.
    const std::vector<std::pair<Pos, int32_t>> expected{
        {{1, 1}, 0}, {{1, 0}, 1}, {{2, 1}, 1}, {{1, 2}, 1}, {{0, 1}, 1}, {{2, 0}, 2}, {{3, 1}, 2},
        {{2, 2}, 2}, {{3, 0}, 3}, {{4, 1}, 3}, {{3, 2}, 3}, {{4, 0}, 4}, {{4, 2}, 4}};
    EXPECT_EQ(calls, expected);

    EXPECT_EQ(m.FloodTiles(seed, [](Tile*, int32_t) { return false; }), 1);
    EXPECT_EQ(m.FloodTiles({}, [](Tile*, int32_t) { return true; }), 0);

    // Over a table of its own, the flood sees only that table.
    Map::Layer room;
    room[Pos(1, 1)] = m.tiles.at(Pos(1, 1));
    room[Pos(2, 1)] = m.tiles.at(Pos(2, 1));
    EXPECT_EQ(m.FloodTiles(
                  seed, [](Tile*, int32_t) { return true; }, &room),
              2);
}

TEST_F(WalkDistTest, TravelToStopsBeforeWhatBlocks) {
    Map& m = Build({"......#"});
    Tile* other = m.Make<Tile>("Skeleton", 0, 0, "entity");
    struct Case {
        Pos from;
        Tile::Dir dir;
        Prop walkable;
        Pos occupied, reserved;
        Pos expected;
    } cases[] = {
        {{0, 0}, Tile::RIGHT, Prop::WALKABLE, {-1, -1}, {-1, -1}, {5, 0}},
        {{0, 0}, Tile::RIGHT, Prop::WALKABLE, {3, 0}, {-1, -1}, {2, 0}},
        {{0, 0}, Tile::RIGHT, Prop::WALKABLE, {-1, -1}, {1, 0}, {0, 0}},
        {{4, 0}, Tile::LEFT, Prop::WALKABLE, {-1, -1}, {-1, -1}, {0, 0}},
        {{2, 0}, Tile::UP, Prop::WALKABLE, {-1, -1}, {-1, -1}, {2, 0}},
        {{2, 0}, Tile::NONE, Prop::WALKABLE, {-1, -1}, {-1, -1}, {2, 0}},
        {{0, 0}, Tile::RIGHT, Prop::OIL, {-1, -1}, {-1, -1}, {0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected.ToString());
        m.occupied.clear();
        m.reserved.clear();
        if (c.occupied.x >= 0) m.occupied[c.occupied] = other;
        if (c.reserved.x >= 0) m.reserved[c.reserved] = other;
        EXPECT_EQ(m.TravelTo(c.from, c.dir, c.walkable), c.expected);
    }
}

// Area cells drawn as digits (the area number, '.' none). The hook of 1s starts at (3,0) but
// reaches left to (2,2); the lone 1 at (0,3) is a region of its own; one more
// region lies so far left in row 1 that it sits outside the table's array, which the table
// visits last. Switches are numbered in reading order of their first cells: row by row, left
// to right, wherever the cells are kept.
TEST_F(WalkDistTest, AreaSwitchesAreNumberedInReadingOrderOfTheirFirstCells) {
    const std::vector<std::string> areas{
        "...11",
        "22..1",
        ".2111",
        "1....",
    };
    Map& m = Build({"."});
    for (int32_t y = 0; y < int32_t(areas.size()); ++y)
        for (int32_t x = 0; x < int32_t(areas[size_t(y)].size()); ++x)
            if (const char c = areas[size_t(y)][size_t(x)]; c != '.') m.areaSwitches[Pos(x, y)] = c - '0';
    const Pos far(-2000000000, 1);
    m.areaSwitches[far] = 3;
    m.areaSwitches[far.Dir(Tile::DOWN)] = 3;

    m.CreateAreaSwitchList();

    ASSERT_EQ(m.areaSwitchList.size(), 4u);
    const std::vector<Pos> firsts{Pos(3, 0), far, Pos(0, 1), Pos(0, 3)};
    for (size_t i = 0; i < firsts.size(); ++i) {
        EXPECT_EQ(m.areaSwitchList[i]->pos, firsts[i]) << i;
        EXPECT_EQ(m.areaSwitchList[i]->id, "AreaSwitch");
    }
    // Every area cell now holds the number of its switch, and the switch triggers on it.
    const std::vector<std::string> numbered{
        "...00",
        "22..0",
        ".2000",
        "3....",
    };
    std::vector<std::string> got(areas.size(), std::string(areas[0].size(), '.'));
    for (int32_t y = 0; y < int32_t(got.size()); ++y)
        for (int32_t x = 0; x < int32_t(got[size_t(y)].size()); ++x)
            if (const int32_t* n = m.areaSwitches.Get(Pos(x, y))) got[size_t(y)][size_t(x)] = char('0' + *n);
    EXPECT_EQ(got, numbered);
    EXPECT_EQ(m.areaSwitches.GetOr(far, -1), 1);
    EXPECT_EQ(m.areaSwitches.GetOr(far.Dir(Tile::DOWN), -1), 1);
    EXPECT_EQ(m.areaSwitches.size(), 12u);
    size_t triggers = 0;
    for (Switch* sw : m.areaSwitchList) {
        triggers += sw->triggers.size();
        for (const auto& [p, call] : sw->triggers)
            EXPECT_EQ(sw, m.areaSwitchList.at(size_t(m.areaSwitches.at(p)))) << p.ToString();
    }
    EXPECT_EQ(triggers, 12u);
}

TEST_F(WalkDistTest, AreaFloodIsCutShortBySafetyCount) {
    // One region 1600 cells long: each flood takes 501 cells before its safety count passes
    // 1000, and what is left starts a switch of its own.
    Map& m = Build({"."});
    for (int32_t x = 0; x < 1600; ++x) m.areaSwitches[Pos(x, 0)] = 1;
    m.CreateAreaSwitchList();
    ASSERT_EQ(m.areaSwitchList.size(), 4u);
    for (size_t i = 0; i < 4; ++i) EXPECT_EQ(m.areaSwitchList[i]->pos, Pos(int32_t(i * 501), 0));
    for (int32_t x = 0; x < 1600; ++x) ASSERT_EQ(m.areaSwitches.at(Pos(x, 0)), x / 501) << x;
    EXPECT_EQ(m.areaSwitchList[0]->id, "AreaSwitch");
}

}  // namespace
}  // namespace tc
