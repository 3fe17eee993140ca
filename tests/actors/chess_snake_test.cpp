// Bishops, kings and snakes: their turns played through the headless harness on small fixture
// levels, and the rules a scenario cannot isolate (ties, the body's wave, fading kills) on
// boards built in code.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "../support/board_fixture.h"
#include "../support/scenario.h"
#include "../support/turn_snapshot.h"
#include "actors/bishop.h"
#include "actors/king.h"
#include "actors/snake.h"
#include "board/catalogue.h"
#include "board/map.h"
#include "board/room_plan.h"
#include "core/rng.h"
#include "engine/game_controller.h"
#include "engine/wiring.h"
#include "gfx/anim.h"
#include "gfx/ease.h"

namespace tc {
namespace {

using State = Actor::State;
using Prop = Tile::Prop;
using testsupport::Cells;

// --- scenario runs ---

// The board after each enemy half-turn.
struct Turn : testsupport::TurnBase {
    // Live enemies as "id@(x,y):scene".
    std::vector<std::string> enemies;
    // Each live snake head's chain, head first.
    std::vector<Cells> snakes;
};

Turn Snapshot(const GameController& gc) {
    Turn t;
    testsupport::TakeTurnBase(gc, t);
    t.enemies = testsupport::LiveEnemies(*gc.map, true);
    for (const Actor* a : gc.map->enemyActors) {
        const auto* s = dynamic_cast<const Snake*>(a);
        if (!a->active || !s) continue;
        Cells chain;
        for (const Snake* member : s->body) chain.push_back(member->pos);
        t.snakes.push_back(chain);
    }
    return t;
}

struct Played {
    testsupport::Scenario scenario;
    std::vector<Turn> turns;  // one per finished enemy half-turn
    std::vector<std::string> cellClashes;  // steps where two live bodies stood on one cell
};

// The player's start is a plain tile here, not a checkpoint the snake's chase would avoid.
Played Play(const std::string& level, const std::string& moves, const testsupport::StepHook& afterStep = {}) {
    Played run;
    run.scenario = testsupport::PlayTurns(
        level, moves, testsupport::TurnEnd::kIdle, [&](const GameController& gc) { run.turns.push_back(Snapshot(gc)); },
        [&](GameController& gc, long long n) {
            if (!gc.map) return;
            Cells bodies;
            for (const Tile* t : gc.map->allTiles)
                if (const auto* a = dynamic_cast<const Actor*>(t); a && a->active && a->solid) bodies.push_back(a->pos);
            if (testsupport::AnyCellTwice(bodies)) run.cellClashes.push_back("step " + std::to_string(n));
            if (afterStep) afterStep(gc, n);
        });
    return run;
}

TEST(ChessScenario, ABishopReachesOnlyItsDiagonalsAndDoesNotSlideOffOil) {
    // Stepping up puts the player beside the bishop: the bishop cannot take it, and blinks to the
    // oiled diagonal (4,3) beside the player instead.
    const Played r = Play("chess_bishop", "UL");
    ASSERT_EQ(r.scenario.result.status, 0) << r.scenario.result.error;
    ASSERT_EQ(r.turns.size(), 2u);
    EXPECT_EQ(r.turns[0].player, Pos(3, 3));
    EXPECT_TRUE(r.turns[0].playerActive);
    EXPECT_EQ(r.turns[0].enemies, (std::vector<std::string>{"Bishop@(4,3):in"}));
    // On oil it rests, so it threatens all four diagonals, not just one cell ahead.
    EXPECT_EQ(r.turns[0].danger, (Cells{Pos(3, 2), Pos(5, 2), Pos(3, 4), Pos(5, 4)}));
    // The player steps left: the bishop chooses afresh (down-left) instead of carrying on
    // down-right, and its diagonals below run into the wall, which is marked all the same.
    EXPECT_EQ(r.turns[1].enemies, (std::vector<std::string>{"Bishop@(3,4):in"}));
    EXPECT_EQ(r.turns[1].danger, (Cells{Pos(2, 3), Pos(4, 3), Pos(2, 5), Pos(4, 5)}));
    EXPECT_TRUE(r.cellClashes.empty()) << r.cellClashes.front();
}

TEST(ChessScenario, ABishopTakesThePlayerOnItsDiagonalAndArrivesAfterTheDeathPause) {
    // The second step up lands on the bishop's diagonal.
    bool delayedInPause = false;
    const Played r = Play("chess_bishop", "UU", [&](GameController& gc, long long) {
        if (gc.state != GameController::State::DEATH_PAUSE || delayedInPause) return;
        for (const Actor* a : gc.map->enemyActors)
            if (a->anim && a->anim->name == "in" && a->anim->sceneDelay > 0) delayedInPause = true;
    });
    ASSERT_EQ(r.scenario.result.status, 0) << r.scenario.result.error;
    ASSERT_GE(r.turns.size(), 2u);
    EXPECT_FALSE(r.turns[1].playerActive);
    EXPECT_EQ(r.turns[1].enemies, (std::vector<std::string>{"Bishop@(3,2):in"})) << "on the player's cell";
    EXPECT_TRUE(delayedInPause);
    EXPECT_TRUE(r.cellClashes.empty()) << r.cellClashes.front();
}

TEST(ChessScenario, ABoxedKingLeavesByItsOneOpenNeighbourAndThreatensAllEight) {
    const Played r = Play("chess_king", "ULL");
    ASSERT_EQ(r.scenario.result.status, 0) << r.scenario.result.error;
    ASSERT_EQ(r.turns.size(), 3u);
    EXPECT_EQ(r.turns[0].enemies, (std::vector<std::string>{"King@(3,3):in"}));
    // Walls count: every cell around it is marked.
    EXPECT_EQ(r.turns[0].danger, (Cells{Pos(2, 2), Pos(3, 2), Pos(4, 2), Pos(2, 3), Pos(4, 3), Pos(2, 4),
                                        Pos(3, 4), Pos(4, 4)}));
    EXPECT_EQ(r.turns[1].enemies, (std::vector<std::string>{"King@(4,3):in"}));
    // One hit of the player's sword kills it.
    EXPECT_TRUE(r.turns[2].enemies.empty());
    EXPECT_TRUE(r.turns[2].playerActive);
}

TEST(SnakeScenario, SegmentsFollowTheHeadCellByCellAlongABentPath) {
    const Played r = Play("snake_path", "LULL");
    ASSERT_EQ(r.scenario.result.status, 0) << r.scenario.result.error;
    ASSERT_EQ(r.turns.size(), 4u);
    // Laid from (3,1) left to the corner and down to (1,3), the body drags after the head.
    EXPECT_EQ(r.turns[0].snakes, (std::vector<Cells>{{Pos(4, 1), Pos(3, 1), Pos(2, 1), Pos(1, 1), Pos(1, 2)}}));
    EXPECT_EQ(r.turns[1].snakes, (std::vector<Cells>{{Pos(5, 1), Pos(4, 1), Pos(3, 1), Pos(2, 1), Pos(1, 1)}}));
    // The head turns down; the body takes the corner after it.
    EXPECT_EQ(r.turns[2].snakes, (std::vector<Cells>{{Pos(5, 2), Pos(5, 1), Pos(4, 1), Pos(3, 1), Pos(2, 1)}}));
    EXPECT_EQ(r.turns[3].snakes, (std::vector<Cells>{{Pos(5, 3), Pos(5, 2), Pos(5, 1), Pos(4, 1), Pos(3, 1)}}));
    EXPECT_EQ(r.turns[2].enemies, (std::vector<std::string>{"Snake@(5,2):down"}));
    // Only the head threatens.
    EXPECT_EQ(r.turns[3].danger, (Cells{Pos(5, 2), Pos(4, 3), Pos(6, 3), Pos(5, 4)}));
    EXPECT_TRUE(r.cellClashes.empty()) << r.cellClashes.front();
}

TEST(SnakeScenario, CuttingTheMiddleMakesTwoSnakesAndTheNewHeadSitsOutATurn) {
    const Played r = Play("snake_cut", "RL");
    ASSERT_EQ(r.scenario.result.status, 0) << r.scenario.result.error;
    ASSERT_EQ(r.turns.size(), 2u);
    EXPECT_EQ(r.turns[0].player, Pos(3, 3)) << "the hit is a bump";
    // The head keeps its neck and goes on; the tail half waits where it was cut, its new head
    // showing the change of role.
    EXPECT_EQ(r.turns[0].snakes, (std::vector<Cells>{{Pos(3, 1), Pos(4, 1)}, {Pos(4, 4), Pos(4, 5)}}));
    EXPECT_EQ(r.turns[0].enemies, (std::vector<std::string>{"Snake@(3,1):left", "Snake@(4,4):upChange"}));
    // The next turn both chase.
    EXPECT_EQ(r.turns[1].snakes, (std::vector<Cells>{{Pos(4, 3), Pos(4, 4)}, {Pos(2, 1), Pos(3, 1)}}));
    EXPECT_TRUE(r.cellClashes.empty()) << r.cellClashes.front();
}

TEST(SnakeScenario, KillingTheHeadPromotesTheNeckWhichThenBitesAndItsTailBumps) {
    const Played r = Play("snake_head", "RR");
    ASSERT_EQ(r.scenario.result.status, 0) << r.scenario.result.error;
    ASSERT_GE(r.turns.size(), 2u);
    EXPECT_EQ(r.turns[0].snakes, (std::vector<Cells>{{Pos(3, 1), Pos(4, 1)}}));
    EXPECT_EQ(r.turns[0].enemies, (std::vector<std::string>{"Snake@(3,1):leftChange"}));
    // The player walks up to the new head, which bites without moving; its tail bumps in place.
    EXPECT_FALSE(r.turns[1].playerActive);
    EXPECT_EQ(r.turns[1].snakes, (std::vector<Cells>{{Pos(3, 1), Pos(4, 1)}}));
}

// --- rules on boards built in code ---

class ChessSnakeTest : public testsupport::BoardFixture {
  protected:
    void Dist(Pos p, int32_t w) { map().walkDist[p] = w; }
};

TEST_F(ChessSnakeTest, APieceBreaksATieForItsCurrentDirectionElseTakesTheFirstInItsRotatedOrder) {
    Board({"..........", "..........", "..........", "..........", ".........."});
    MakePlayer(Pos(0, 4));
    auto* bishop = Entity<Bishop>("Bishop", Pos(2, 2));
    auto* king = Entity<King>("King", Pos(7, 2));
    ASSERT_NE(bishop, nullptr);
    ASSERT_NE(king, nullptr);
    // Around each piece the diagonals at 20 and the cells straight beside at 10: the bishop
    // never takes those.
    for (const ChessPiece* piece : {static_cast<ChessPiece*>(bishop), static_cast<ChessPiece*>(king)}) {
        for (Pos p : piece->pos.GetNeighbours(true)) Dist(p, p.x == piece->pos.x || p.y == piece->pos.y ? 10 : 20);
    }
    struct Case {
        ChessPiece* piece;
        KingDirs::KDir facing;
        int32_t turnCount;
        KingDirs::KDir expected;
    };
    const Case cases[] = {
        {bishop, KingDirs::NONE, 0, KingDirs::NE},  // first of NE, SE, SW, NW
        {bishop, KingDirs::NONE, 2, KingDirs::SW},  // the order rotated by two
        {bishop, KingDirs::NW, 0, KingDirs::NW},    // the current diagonal keeps a tie, last in the order
        {bishop, KingDirs::SE, 2, KingDirs::SE},
        {king, KingDirs::NONE, 0, KingDirs::N},  // N, NE, E, SE, S, SW, W, NW
        {king, KingDirs::NONE, 3, KingDirs::S},  // from SE on: S is the first of the lowest
        {king, KingDirs::W, 1, KingDirs::W},
        {king, KingDirs::NE, 0, KingDirs::N},  // a tie, not a lower one, is what the facing keeps
    };
    for (const Case& c : cases) {
        c.piece->pieceDir = c.facing;
        c.piece->turnCount = c.turnCount;
        c.piece->Chase();
        EXPECT_EQ(c.piece->pieceDir, c.expected)
            << c.piece->id << " facing " << int(c.facing) << " turn " << c.turnCount;
    }
}

TEST_F(ChessSnakeTest, AnActorThatWaitsOutATurnDoesNotEnterItsCellAgain) {
    // A step trigger on the cell each one arrives on counts the entries.
    struct Counter {
        void On(Tile* /*t*/, bool entering) { entries += entering ? 1 : 0; }
        int32_t entries = 0;
    };
    Board({".....", ".....", "....."});
    MakePlayer(Pos(4, 2));
    auto* bishop = Entity<Bishop>("Bishop", Pos(0, 0));
    auto* slime = Entity<Monster>("Slime1", Pos(4, 0));  // acts this turn, rests the next
    ASSERT_NE(bishop, nullptr);
    ASSERT_NE(slime, nullptr);
    Counter atBishop, atSlime;
    map().AddStepTrigger(Pos(1, 1), Map::StepTrigger::Of<&Counter::On>(&atBishop));
    map().AddStepTrigger(Pos(3, 0), Map::StepTrigger::Of<&Counter::On>(&atSlime));

    // Only the cells they are to step to lead anywhere.
    map().walkDist.clear();
    Dist(Pos(1, 1), 10);
    Dist(Pos(3, 0), 10);
    for (Actor* a : std::vector<Actor*>{bishop, slime}) a->BeginTurn();
    PlayPhase({bishop, slime});
    ASSERT_EQ(bishop->pos, Pos(1, 1));
    ASSERT_EQ(slime->pos, Pos(3, 0));
    EXPECT_EQ(atBishop.entries, 1);
    EXPECT_EQ(atSlime.entries, 1);

    // Next turn neither moves: the bishop finds no way, the slime rests.
    ++gc->actionCount;
    map().walkDist.clear();
    for (Actor* a : std::vector<Actor*>{bishop, slime}) a->BeginTurn();
    PlayPhase({bishop, slime});
    EXPECT_EQ(bishop->pos, Pos(1, 1));
    EXPECT_EQ(slime->pos, Pos(3, 0));
    EXPECT_EQ(atBishop.entries, 1);
    EXPECT_EQ(atSlime.entries, 1);
}

TEST_F(ChessSnakeTest, APieceDoesNotBlinkOntoABodyItsHitLeavesStanding) {
    // A key lying on the chosen diagonal: the piece's rules ignore it, so nothing kills it.
    Board({"...", "...", "..."});
    MakePlayer(Pos(2, 2));
    auto* bishop = Entity<Bishop>("Bishop", Pos(0, 0));
    Tile* key = Entity("KeyItem", Pos(1, 1));
    ASSERT_NE(key, nullptr);
    map().walkDist.clear();
    Dist(Pos(1, 1), 10);
    bishop->BeginTurn();
    EXPECT_EQ(bishop->pos, Pos(0, 0));
    EXPECT_EQ(bishop->state, State::NOPE);
    EXPECT_EQ(map().GetEntity(Pos(1, 1)), key);
    EXPECT_TRUE(key->active);
}

// A snake laid down the middle column of a 3-wide board, head at the top.
class SnakeTest : public ChessSnakeTest {
  protected:
    Snake* Laid(int32_t length, int32_t frames = 8) {
        for (int32_t i = 0; i < frames; ++i) lib.snakeNone.push_back(Art("snakeNone"));
        lib.snakeUp.push_back(Art("snakeUp"));
        Lib::Init(&lib);
        std::vector<std::string> rows(size_t(length + 1), "...");
        Board(rows);
        MakePlayer(Pos(0, length));
        auto* head = Entity<Snake>("Snake", Pos(1, 0));
        head->ParsePath("[1,0]>[1," + std::to_string(length - 1) + "]");
        return head;
    }
};

TEST_F(SnakeTest, TheBodyRipplesFromNeckToTailTwoFramesApart) {
    Snake* head = Laid(5);
    ASSERT_EQ(head->body.size(), 5u);
    EXPECT_EQ(head->anim->name, "up") << "facing away from its neck";
    std::vector<int32_t> frames;
    for (size_t i = 1; i < head->body.size(); ++i) {
        EXPECT_EQ(head->body[i]->anim->name, "none");
        frames.push_back(head->body[i]->anim->frame);
    }
    EXPECT_EQ(frames, (std::vector<int32_t>{5, 3, 1, 7}));
}

TEST_F(SnakeTest, AFadingKillOfAnyMemberTakesTheWholeSnakeEachMemberOnce) {
    Snake* head = Laid(4);
    const std::vector<Snake*> all = head->body;
    ASSERT_EQ(all.size(), 4u);
    platform::Log::Clear();
    all[2]->fadeKill = true;
    all[2]->Kill(true);
    for (const Snake* s : all) EXPECT_FALSE(s->active);
    EXPECT_FALSE(platform::Log::Contains("killed already"));
    for (int32_t y = 0; y < 4; ++y) EXPECT_EQ(map().GetEntity(Pos(1, y)), nullptr);
}

TEST_F(SnakeTest, ACutChainPromotesTheMemberBehindTheCutAndALostSegmentIsReported) {
    Snake* head = Laid(5);
    const std::vector<Snake*> all = head->body;
    SoundManager::requests.clear();
    all[2]->Hit(gc->player, false);
    EXPECT_EQ(head->body, (std::vector<Snake*>{all[0], all[1]}));
    Snake* tail = all[3];
    EXPECT_EQ(tail->head, nullptr);
    EXPECT_EQ(tail->body, (std::vector<Snake*>{all[3], all[4]}));
    EXPECT_EQ(all[4]->head, tail);
    EXPECT_EQ(tail->state, State::SPAWN);
    EXPECT_EQ(tail->anim->name, "upChange");
    EXPECT_TRUE(std::find(map().enemyActors.begin(), map().enemyActors.end(), tail) != map().enemyActors.end());
    EXPECT_TRUE(Asked("kill_centipede"));
    EXPECT_TRUE(Asked("centipede_upgrade"));

    // A segment its head no longer lists is killed and reported, and no chain changes.
    head->body.pop_back();
    platform::Log::Clear();
    all[1]->Hit(gc->player, false);
    EXPECT_FALSE(all[1]->active);
    EXPECT_EQ(platform::Log::Count("SNAKE BROKEN (1,1) id: Snake"), 1u);
    EXPECT_EQ(head->body, (std::vector<Snake*>{all[0]}));
}

TEST_F(SnakeTest, ABlockedHeadMakesEverySegmentBumpTowardTheOneAhead) {
    Snake* head = Laid(3);
    // The player is the only way: the head bites it without moving.
    gc->player->pos = Pos(2, 0);
    map().occupied.erase(Pos(0, 3));
    map().occupied[Pos(2, 0)] = gc->player;
    map().walkDist.clear();
    Dist(Pos(2, 0), 0);
    head->BeginTurn();
    EXPECT_EQ(head->state, State::ATTACK);
    EXPECT_FALSE(gc->player->active);
    for (size_t i = 0; i < head->body.size(); ++i) {
        const Snake* s = head->body[i];
        EXPECT_EQ(s->pos, Pos(1, int32_t(i)));
        EXPECT_EQ(s->state, State::ATTACK);
        const auto* ease = dynamic_cast<const EaseGfx*>(s->gfx.get());
        ASSERT_NE(ease, nullptr);
        EXPECT_EQ(ease->ease, &Easing::Nope);
        if (i > 0) {
            EXPECT_EQ(s->dir, Tile::UP) << "toward the member ahead";
        }
    }
}


// A snake placed in a generated room grows its body from the tail end: a length of n + 2 drawn
// first with GetInt(6), then one GetInt(4) rotation per segment tried, stopping at the length or
// when no neighbour of the tail is free.
class RoomSnakeTest : public SnakeTest {
  protected:
    // The snake's length draw from the generator's current state, without using it up.
    static int32_t DrawnLength() {
        const uint32_t saved = Rng::r;
        const int32_t n = Rng::GetInt(6);
        Rng::r = saved;
        return n + 2;
    }
    // The generator's state after k more draws from its current one.
    static uint32_t After(int32_t k) {
        const uint32_t saved = Rng::r;
        Rng::Step(k);
        const uint32_t out = Rng::r;
        Rng::r = saved;
        return out;
    }
};

TEST_F(RoomSnakeTest, ItGrowsToTheDrawnLengthOrUntilItIsBoxedIn) {
    struct Case {
        const char* what;
        std::vector<std::string> rows;
        Pos head;
        size_t room;  // the most members the free cells allow
    };
    const Case cases[] = {
        {"open floor", {".........", ".........", ".........", ".........", "........."}, Pos(4, 2), 99},
        {"a dead end of two cells", {"#####", "#...#", "#####"}, Pos(1, 1), 3},
        {"no way out", {"###", "#.#", "###"}, Pos(1, 1), 1},
    };
    for (const Case& c : cases) {
        for (uint32_t seed : {1u, 7u, 12345u, 99999u}) {
            SCOPED_TRACE(std::string(c.what) + ", seed " + std::to_string(seed));
            Board(c.rows);
            auto* head = Entity<Snake>("Snake", c.head);
            ASSERT_NE(head, nullptr);
            Rng::r = seed;
            const size_t length = size_t(DrawnLength());
            const size_t expected = std::min(length, c.room);
            // The length, a rotation per segment grown, and one more for the failed try when
            // the body stopped short.
            const uint32_t end = After(1 + int32_t(expected - 1) + (expected < length ? 1 : 0));
            head->RoomInit(tc::RoomPlan{});
            ASSERT_EQ(head->body.size(), expected);
            EXPECT_EQ(Rng::r, end);
            for (size_t i = 1; i < head->body.size(); ++i) {
                const Snake* s = head->body[i];
                EXPECT_EQ(s->head, head);
                EXPECT_EQ(s->pos.DistTo(head->body[i - 1]->pos), 1) << "segment " << i;
                EXPECT_EQ(map().GetEntity(s->pos), s);
                EXPECT_EQ(s->state, State::SPAWN);
                EXPECT_NE(s->spawnGfx, nullptr);
            }
        }
    }
}

// Of the head's four neighbours only a plain free floor takes the neck: not a wall, not a cell
// the plan keeps open, not a flame's cell (a flame holds no cell), not another body's.
TEST_F(RoomSnakeTest, OnlyAFreePlainFloorTakesASegment) {
    lib.snakeNone.push_back(Art("snakeNone"));
    lib.snakeDown.push_back(Art("snakeDown"));
    Lib::Init(&lib);
    tc::RoomPlan plan;
    plan.Set(Pos(1, 2), std::string("X"));
    uint32_t seed = 1;
    while (DrawnLength() != 2 || seed == 1) Rng::r = ++seed;
    for (const bool topOpen : {false, true}) {
        SCOPED_TRACE(topOpen ? "the top open" : "the top a wall");
        Board({topOpen ? "#.#" : "###", "...", "..."});
        auto* head = Entity<Snake>("Snake", Pos(1, 1));
        tc::Tile* flame = Entity("Flame", Pos(0, 1));
        ASSERT_NE(flame, nullptr);
        ASSERT_EQ(map().GetEntity(Pos(0, 1)), nullptr);
        map().layers["entity"][Pos(0, 1)] = flame;
        ASSERT_NE(Entity<Snake>("Snake", Pos(2, 1)), nullptr);
        Rng::r = seed;
        const uint32_t end = After(2);
        head->RoomInit(plan);
        EXPECT_EQ(Rng::r, end);
        if (!topOpen) {
            EXPECT_EQ(head->body.size(), 1u);
            continue;
        }
        ASSERT_EQ(head->body.size(), 2u);
        EXPECT_EQ(head->body[1]->pos, Pos(1, 0));
        EXPECT_EQ(head->anim->name, "down") << "facing away from its neck";
        EXPECT_EQ(head->body[1]->anim->name, "none");
    }
}

}  // namespace
}  // namespace tc
