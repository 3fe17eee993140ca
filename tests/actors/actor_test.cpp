/*
 * Exercises the turn rules of a single body on small boards drawn as text, one rule or group of
 * rules per test. A test lays a board, puts bodies on it, writes walk distances or flags by hand,
 * then calls one actor method directly and checks positions, the occupancy map, triggers and
 * drawing state. Because no engine loop runs the turns, the tests themselves set what a turn
 * depends on: the facing, the state, the floor, the frame counter moveCount and the half-turn
 * number actionCount. An actor whose actionTaken equals actionCount counts as having acted.
 */
#include "actors/actor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <utility>
#include <vector>

#include "../support/board_fixture.h"
#include "gfx/depth_sorter.h"
#include "gfx/ease.h"

namespace tc {
namespace {

using Prop = Tile::Prop;
using State = Actor::State;

// A pushable body of the enemies' side, as crates are.
class TestCrate : public Actor {
  public:
    // The flags are OR-ed in, so whatever the Actor constructor put in prop is kept.
    TestCrate(int32_t x, int32_t y) : Actor("Crate", x, y, true) { prop |= Prop::CRATE | Prop::HEAVY; }
};

// A key lying on the floor: the player's side, swappable, ignored by enemies, follows a leader.
class TestKey : public Actor {
  public:
    TestKey(int32_t x, int32_t y) : Actor("KeyItem", x, y, true) {
        team = Team::PLAYER;
        prop |= Prop::ENEMY_IGNORE | Prop::SWAPPABLE | Prop::HEAVY;
    }
    bool IsFollower() const override { return true; }
    void BeginFollowing(Actor* newLeader) override {
        // The link is made at both ends, which lets the swap test check the key's leader and the
        // leader's follower separately.
        leader = newLeader;
        newLeader->follower = this;
    }
    Actor* leader = nullptr;
};

// A body of the player's side that any hit kills.
class FragileBody : public Actor {
  public:
    FragileBody(int32_t x, int32_t y) : Actor("Villager", x, y, true) { team = Team::PLAYER; }
    void Hit(Tile* /*source*/, bool /*fatal*/) override {
        // hitKill goes up before Kill runs, so it is already set while the kill is carried out.
        hitKill = true;
        Kill(true);
    }
};

// Records the step triggers of a cell.
struct TriggerLog {
    // Triggers bind the log by its address. An entry with true is a body arriving and one with
    // false a body leaving, kept in the order they fired.
    void On(Tile* t, bool entering) { calls.emplace_back(t, entering); }
    std::vector<std::pair<Tile*, bool>> calls;
};

class ActorTest : public testsupport::BoardFixture {
  protected:
    // Team and flags are set after construction, the flags added to those already there. With the
    // defaults it is a plain enemy that cannot push.
    Actor* Body(Pos p, Tile::Team team = Tile::Team::ENEMY, Prop extra = Prop::NONE) {
        Actor* a = map().Make<Actor>("Skeleton", p.x, p.y, true);
        a->team = team;
        a->prop |= extra;
        return a;
    }
    // Writes straight into the field that Chase and Flee read. A cell without an entry counts as
    // unreachable, which is different from a distance of 0.
    void Dist(Pos p, int32_t w) { map().walkDist[p] = w; }
};

// From the target (2,0) the distances are far 4, mid 2, and 1 for both nearNew and nearOld, so
// only the order of creation separates the last two.
TEST_F(ActorTest, TheTurnOrderPutsTheNearestAndThenTheOldestLast) {
    Board({"......."});
    Actor* far = Body(Pos(6, 0));
    Actor* nearOld = Body(Pos(1, 0));
    Actor* nearNew = Body(Pos(3, 0));  // also one cell from the target
    Actor* mid = Body(Pos(4, 0));
    // The target is static and shared by every comparison, so it has to be set before the sort.
    Actor::ActorSorter::target = Pos(2, 0);
    std::vector<Actor*> list{nearOld, mid, far, nearNew};
    std::sort(list.begin(), list.end(), map().actorSort);
    // The engine walks from the back: nearOld acts first, then nearNew, mid, far.
    EXPECT_EQ(list, (std::vector<Actor*>{far, mid, nearNew, nearOld}));
    // std::sort needs an ordering in which nothing comes before itself, hence 0 for an actor
    // against itself.
    EXPECT_EQ(Actor::ActorSorter::Compare(nearOld, nearOld), 0);
}

// Each case gives the four distances around (1,1). With one turn counted, the order is RIGHT DOWN
// LEFT UP and the distances read 30, 40, 20, 20, so LEFT is met before UP; unrotated, UP would
// have won the same tie.
TEST_F(ActorTest, ChaseTakesTheFirstLowestNeighbourInTheRotatedOrderAndTiesGoToTheFacing) {
    // The chaser stands in the middle of a plus of floors.
    struct Case {
        const char* what;
        int32_t up, right, down, left;  // walk distances; -1 none
        Tile::Dir facing;
        int32_t turnCount;
        Tile::Dir expected;
    } cases[] = {
        {"lowest wins", 30, 20, 40, 25, Tile::NONE, 0, Tile::RIGHT},
        {"a tie goes to the first in UP RIGHT DOWN LEFT", 30, 20, 40, 20, Tile::NONE, 0, Tile::RIGHT},
        {"a tie goes to the facing", 30, 20, 40, 20, Tile::LEFT, 0, Tile::LEFT},
        {"two turns rotate the order to DOWN LEFT UP RIGHT", 30, 20, 40, 20, Tile::NONE, 2, Tile::LEFT},
        {"one turn starts the order at RIGHT", 20, 30, 40, 20, Tile::NONE, 1, Tile::LEFT},
        {"unreachable neighbours are skipped", -1, -1, 50, -1, Tile::UP, 0, Tile::DOWN},
        {"no neighbour in the field", -1, -1, -1, -1, Tile::UP, 0, Tile::NONE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh board per case keeps distances and bodies of the previous case out of this one.
        Board({"...", "...", "..."});
        Actor* a = Body(Pos(1, 1));
        const int32_t w[] = {c.up, c.right, c.down, c.left};
        // The array follows the order of Tile::DIRS. A -1 is left out of the field instead of
        // being stored, since a stored -1 would be the lowest distance of all.
        for (int i = 0; i < 4; ++i)
            if (w[i] >= 0) Dist(Pos(1, 1).Dir(Tile::DIRS[size_t(i)]), w[i]);
        a->dir = c.facing;
        a->turnCount = c.turnCount;
        a->Chase();
        EXPECT_EQ(a->dir, c.expected);
    }
}

// The three forbidden cells are at 10 and the permitted one at 30, so LEFT can only come out if
// each of the three is rejected for its own reason.
TEST_F(ActorTest, ChaseSkipsClaimedOwnSideAndCheckpointCellsButNotThePrey) {
    Board({"...", "...", "..."});
    Actor* a = Body(Pos(1, 1));
    Dist(Pos(1, 0), 10);  // up: reserved by something landing there
    Dist(Pos(2, 1), 10);  // right: an ally stands there
    Dist(Pos(1, 2), 10);  // down: a checkpoint
    Dist(Pos(0, 1), 30);  // left: the only way left
    // The claimant stands on the diagonal (0,0), outside the four neighbours, so the reservation
    // alone rules out the cell above.
    map().reserved[Pos(1, 0)] = Body(Pos(0, 0));
    Body(Pos(2, 1));
    map().checkpoints.insert(Pos(1, 2));
    a->Chase();
    EXPECT_EQ(a->dir, Tile::LEFT);

    // The other side's body is the prey itself.
    Actor* prey = Body(Pos(0, 1), Tile::Team::PLAYER);
    ASSERT_NE(prey, nullptr);
    // The prey's own cell is the zero of the distance field. It is occupied, yet a body of the
    // other team does not block the choice as an ally does.
    Dist(Pos(0, 1), 0);
    a->Chase();
    EXPECT_EQ(a->dir, Tile::LEFT);

    // Every neighbour ruled out: nowhere to go.
    map().walkDist.erase(Pos(0, 1));
    // The other three neighbours still have distance 10, so NONE shows that a forbidden cell is
    // not taken even as a last resort.
    a->Chase();
    EXPECT_EQ(a->dir, Tile::NONE);
}

// RIGHT and DOWN tie at 30. RIGHT comes first in the order, and DOWN wins once the actor faces
// that way.
TEST_F(ActorTest, FleeTakesTheHighestNeighbourAndADistanceOfZeroOnlyAhead) {
    Board({"...", "...", "..."});
    Actor* a = Body(Pos(1, 1));
    Dist(Pos(1, 0), 10);
    Dist(Pos(2, 1), 30);
    Dist(Pos(1, 2), 30);
    Dist(Pos(0, 1), 20);
    a->Flee();
    EXPECT_EQ(a->dir, Tile::RIGHT);
    a->dir = Tile::DOWN;
    a->Flee();
    EXPECT_EQ(a->dir, Tile::DOWN) << "a tie goes to the facing";

    map().walkDist.clear();
    // Up and right are both at 0 while left has no entry. Facing left, neither zero lies ahead, so
    // there is no flight at all.
    Dist(Pos(1, 0), 0);
    Dist(Pos(2, 1), 0);
    a->dir = Tile::LEFT;
    a->Flee();
    EXPECT_EQ(a->dir, Tile::NONE) << "zero is taken only straight ahead";
    // The previous Flee wrote NONE into dir, so the facing has to be given again.
    a->dir = Tile::RIGHT;
    a->Flee();
    EXPECT_EQ(a->dir, Tile::RIGHT);
}

// Each case tries one step into a target cell, then repeats it with the walker marked as having
// acted, which must refuse even the steps that were allowed.
TEST_F(ActorTest, CanWalkAgainstWallsOccupantsTeamsClaimsAndTheHalfTurn) {
    //  0123
    // 0#...
    // 1. ..
    Board({"#...", ". .."});
    struct Case {
        const char* what;
        Tile::Team team;
        Prop flags;
        Pos target;
        bool expected;
    } cases[] = {
        {"a free floor", Tile::Team::ENEMY, Prop::NONE, Pos(2, 0), true},
        {"a wall", Tile::Team::ENEMY, Prop::NONE, Pos(0, 0), false},
        {"no floor at all", Tile::Team::ENEMY, Prop::NONE, Pos(1, 1), false},
        {"an enemy into the player's side", Tile::Team::ENEMY, Prop::NONE, Pos(3, 0), false},
        {"a pusher into the player's side", Tile::Team::ENEMY, Prop::PUSH, Pos(3, 0), true},
        {"a pusher into its own side", Tile::Team::ENEMY, Prop::PUSH, Pos(2, 1), false},
        {"an enemy into a cell claimed by a lander", Tile::Team::ENEMY, Prop::NONE, Pos(0, 1), true},
        {"the player's side into that cell", Tile::Team::PLAYER, Prop::NONE, Pos(0, 1), false},
    };
    Body(Pos(3, 0), Tile::Team::PLAYER);  // a body of the player's side
    Body(Pos(2, 1));                      // a body of the enemies' side
    Actor* lander = Body(Pos(3, 1));
    // The erase uses the lander's present cell as its key, so it must come before pos changes.
    // Afterwards (0,1) is reserved but not occupied, which is the state the last two cases need.
    map().occupied.erase(lander->pos);
    lander->pos = Pos(0, 1);
    map().reserved[Pos(0, 1)] = lander;

    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The walker stands beside the cell it tries.
        Actor* a = map().Make<Actor>("Walker", c.target.x, c.target.y, false);
        // Targets in column 0 are approached from the right, the others from the left: (3,0) is
        // tried from (2,0) and (0,1) from (1,1). That (1,1) has no floor does not matter, as the
        // step is judged by the cell ahead.
        a->pos = c.target.x == 0 ? c.target.Dir(Tile::RIGHT) : c.target.Dir(Tile::LEFT);
        a->team = c.team;
        a->prop |= c.flags;
        const Tile::Dir d = a->pos.DirTo(c.target);
        EXPECT_EQ(a->CanWalk(d), c.expected);
        a->actionTaken = gc->actionCount;
        EXPECT_FALSE(a->CanWalk(d)) << "an actor that has acted this half-turn stays put";
    }
}

// The result is a set of directions OR-ed together. Up is a swap with the key and right a push of
// the crate; the monster below appears only when the argument is false, and the statue on the left
// in neither answer.
TEST_F(ActorTest, CanMoveListsWalkSwapPushAndAttackDirections) {
    //   .K.      K key (swappable)   S statue (PUSH)
    //   SPc.     P the mover          c crate with a free cell beyond
    //   .m.      m monster
    Board({".K.", "....", ".m.", "..."});
    Actor* mover = Body(Pos(1, 1), Tile::Team::PLAYER);
    map().Make<TestKey>(1, 0);
    Body(Pos(0, 1), Tile::Team::ENEMY, Prop::PUSH);
    map().Make<TestCrate>(2, 1);
    Body(Pos(1, 2));
    EXPECT_EQ(mover->CanMove(true), Tile::UP | Tile::RIGHT);
    EXPECT_EQ(mover->CanMove(false), Tile::UP | Tile::RIGHT | Tile::DOWN);

    // A crate against the wall can neither be pushed nor hit.
    map().tiles[Pos(3, 1)]->prop = Prop::WALL;
    EXPECT_EQ(mover->CanMove(true), int(Tile::UP));
    EXPECT_EQ(mover->CanMove(false), Tile::UP | Tile::DOWN);
}

// A move has two halves. SetMove changes position and occupancy and fires the leaving trigger at
// once, while the sprite catches up over three frames and the entering trigger waits for EndTurn.
TEST_F(ActorTest, SetMoveClaimsTheCellAtOnceGlidesOverThreeFramesAndFiresTriggersInOrder) {
    Board({"...", "..."});
    Actor* a = Body(Pos(0, 0), Tile::Team::ENEMY, Prop::HEAVY);
    TriggerLog from, to;
    map().AddStepTrigger(Pos(0, 0), Map::StepTrigger::Of<&TriggerLog::On>(&from));
    map().AddStepTrigger(Pos(1, 0), Map::StepTrigger::Of<&TriggerLog::On>(&to));
    // ToPoint works from the actor's current cell, so both ends of the glide are taken before
    // SetMove changes it.
    const platform::Vec3 start = a->ToPoint(Tile::NONE);
    const platform::Vec3 end = a->ToPoint(Tile::RIGHT);

    a->dir = Tile::RIGHT;
    a->SetMove(Tile::RIGHT, false);
    a->state = State::WALK;
    a->floor = map().TileAt(a->pos);
    EXPECT_EQ(a->pos, Pos(1, 0));
    EXPECT_EQ(a->oldPos, Pos(0, 0));
    EXPECT_EQ(map().GetEntity(Pos(1, 0)), a);
    EXPECT_EQ(map().GetEntity(Pos(0, 0)), nullptr);
    EXPECT_EQ(from.calls, (std::vector<std::pair<Tile*, bool>>{{a, false}})) << "leaving fires on commit";
    EXPECT_TRUE(to.calls.empty()) << "entering waits for the end of the glide";

    std::vector<float> xs;
    // moveCount counts down, so 3 is the first frame of the glide and 1 the last: the sprite
    // stands at 1/3, 2/3 and then the whole way.
    for (int32_t f = 3; f >= 1; --f) {
        gc->moveCount = f;
        a->Main();
        xs.push_back(a->spriteObj->localPosition.x);
    }
    EXPECT_FLOAT_EQ(xs[0], start.x + (end.x - start.x) / 3);
    EXPECT_FLOAT_EQ(xs[1], start.x + 2 * (end.x - start.x) / 3);
    EXPECT_FLOAT_EQ(xs[2], end.x);
    EXPECT_FLOAT_EQ(a->shadowRender->node->localPosition.x, end.x) << "the shadow travels with the glide";
    a->EndTurn();
    EXPECT_EQ(to.calls, (std::vector<std::pair<Tile*, bool>>{{a, true}}));
    EXPECT_EQ(a->turnCount, 1);

    // A bump goes out and back and changes nothing.
    a->SetMove(Tile::DOWN, true);
    EXPECT_EQ(a->pos, Pos(1, 0));
    // After three frames of the bump the sprite is back at the height it had at the end of the
    // move, because the position never changed.
    for (int32_t f = 3; f >= 1; --f) a->Main();
    EXPECT_FLOAT_EQ(a->spriteObj->localPosition.y, end.y);
}

// The bump is played upward and downward on the same cell, to check that the depth follows the
// sprite's swing with the sign belonging to each direction.
TEST_F(ActorTest, AVerticalBumpSwingsTheDepthAndLeavesTheShadowBehind) {
    Board({"...", "...", "..."});
    for (const Tile::Dir d : {Tile::UP, Tile::DOWN}) {
        Actor* a = Body(Pos(1, 1));
        ASSERT_NE(a->depthSorter, nullptr);
        ASSERT_NE(a->shadowRender, nullptr);
        const platform::Vec3 shadowAt = a->shadowRender->node->localPosition;
        a->dir = d;
        a->SetMove(d, true);
        a->state = State::ATTACK;
        // The actor steps its own ease; the controller's effect list never sees it.
        ASSERT_NE(dynamic_cast<EaseGfx*>(a->gfx.get()), nullptr);
        EXPECT_TRUE(std::none_of(gc->gfxs.begin(), gc->gfxs.end(), [&](const auto& g) { return g == a->gfx; }));

        a->Main();
        const float swing = a->spriteObj->localPosition.y - a->yPos;
        EXPECT_NE(swing, 0);
        // The swing is added going up and subtracted going down. With mirrored swings of 12 and
        // -12, both would give zPos + 12.
        EXPECT_FLOAT_EQ(a->depthSorter->zPos, a->zPos + (d == Tile::UP ? swing : -swing));
        EXPECT_FLOAT_EQ(a->shadowRender->node->localPosition.y, shadowAt.y) << "the shadow stays put in a bump";
        // These are the second and third frames of the ease, after which it reports itself
        // inactive.
        a->Main();
        a->Main();
        EXPECT_FALSE(a->gfx->active);
        EXPECT_FLOAT_EQ(a->depthSorter->zPos, a->zPos) << "the bump ends back in its own row";
        // Killing the body frees (1,1) for the one made in the next round.
        a->Kill(false);
    }
}

// Over a distance of 48 in three frames, Linear gives 16, 32, 48, Nope gives 16, 16, 0 and Stab
// gives 32, 16, 0. The last two return to the start, which makes them fit for bumps.
TEST_F(ActorTest, EasesEndWhereTheyShould) {
    platform::Node node;
    struct Case {
        Easing::Func ease;
        float f1, f2, f3;  // fractions of the way after each frame
    } cases[] = {
        {&Easing::Linear, 1.f / 3, 2.f / 3, 1},
        {&Easing::Nope, 1.f / 3, 1.f / 3, 0},
        {&Easing::Stab, 2.f / 3, 1.f / 3, 0},
    };
    for (const Case& c : cases) {
        EaseGfx e(&node, {0, 0, 0}, {0, 48, 0}, c.ease, 3);
        EXPECT_FLOAT_EQ(node.localPosition.y, 0);
        const float expected[] = {c.f1, c.f2, c.f3};
        for (float f : expected) {
            // The ease must still be active before each of its three steps and stop by itself
            // after the third.
            ASSERT_TRUE(e.active);
            e.Main();
            EXPECT_NEAR(node.localPosition.y, 48 * f, 1e-4);
        }
        EXPECT_FALSE(e.active);
    }
}

// The crate starts at (1,0) and the wall is at (4,0), so two pushes take it to (3,0) and the third
// is refused without moving it.
TEST_F(ActorTest, PushMovesAPushableOnceAndReportsABlockedOne) {
    Board({"....#"});
    Actor* pusher = Body(Pos(0, 0), Tile::Team::PLAYER);
    auto* crate = map().Make<TestCrate>(1, 0);
    pusher->target = crate;
    EXPECT_TRUE(crate->Push(Tile::RIGHT));
    EXPECT_EQ(crate->pos, Pos(2, 0));
    EXPECT_EQ(crate->state, State::WALK);
    EXPECT_EQ(crate->dir, Tile::RIGHT);
    EXPECT_EQ(map().GetEntity(Pos(2, 0)), crate);
    EXPECT_TRUE(Asked("push_crate"));

    EXPECT_TRUE(crate->Push(Tile::RIGHT));
    EXPECT_FALSE(crate->Push(Tile::RIGHT)) << "the wall stops it";
    EXPECT_EQ(crate->pos, Pos(3, 0));
    // The cell to the left, (2,0), is free, so the refusal can only come from the crate having
    // acted.
    crate->actionTaken = gc->actionCount;
    EXPECT_FALSE(crate->Push(Tile::LEFT)) << "pushed or acted already this half-turn";
}

TEST_F(ActorTest, APusherShovesWhatItCanAndCrushesWhatItCannot) {
    Board({"....", "...#"});
    Actor* pusher = Body(Pos(0, 0), Tile::Team::ENEMY, Prop::PUSH);
    Actor* shoved = map().Make<FragileBody>(1, 0);
    // SetTarget has to come before SetMove, which deals with whatever body the target names.
    pusher->SetTarget(Tile::RIGHT);
    ASSERT_EQ(pusher->target, shoved);
    pusher->SetMove(Tile::RIGHT, !pusher->CanWalk(Tile::RIGHT));
    EXPECT_EQ(pusher->pos, Pos(1, 0));
    EXPECT_EQ(shoved->pos, Pos(2, 0));
    // pushCount holds the half-turn of the last shove, and that is how a second shove in the same
    // half-turn is recognised.
    EXPECT_EQ(shoved->pushCount, gc->actionCount);
    EXPECT_EQ(map().GetEntity(Pos(2, 0)), shoved);

    // Shoved once this half-turn: a second pusher only bumps.
    Actor* second = Body(Pos(3, 0), Tile::Team::ENEMY, Prop::PUSH);
    second->SetTarget(Tile::LEFT);
    // The false asks for a real move, yet SetMove turns it into a bump because the body ahead was
    // shoved already.
    second->SetMove(Tile::LEFT, false);
    EXPECT_EQ(second->pos, Pos(3, 0));
    EXPECT_EQ(shoved->pos, Pos(2, 0));

    // A key is ignored by the enemies' rules, so it is neither shoved nor walked over.
    Actor* keyPusher = Body(Pos(0, 1), Tile::Team::ENEMY, Prop::PUSH);
    auto* key = map().Make<TestKey>(1, 1);
    // CanWalk and SetMove answer differently here: the key does not make CanWalk refuse, but it
    // still holds its cell, so with no target to shove the move ends as a bump.
    EXPECT_TRUE(keyPusher->CanWalk(Tile::RIGHT));
    keyPusher->SetTarget(Tile::RIGHT);
    EXPECT_EQ(keyPusher->target, nullptr);
    keyPusher->SetMove(Tile::RIGHT, false);
    EXPECT_EQ(keyPusher->pos, Pos(0, 1));
    EXPECT_EQ(key->pos, Pos(1, 1));
    EXPECT_EQ(map().GetEntity(Pos(1, 1)), key);
    // Both are removed to free their cells, since the crusher is about to be placed on the key's.
    key->Kill(true);
    keyPusher->Kill(true);

    // Against the wall the body is crushed and the pusher takes its cell.
    Actor* crusher = Body(Pos(1, 1), Tile::Team::ENEMY, Prop::PUSH);
    Actor* stuck = map().Make<FragileBody>(2, 1);
    // Starts a new half-turn, so marks left by the shoves above no longer count.
    ++gc->actionCount;
    crusher->SetTarget(Tile::RIGHT);
    crusher->SetMove(Tile::RIGHT, false);
    EXPECT_FALSE(stuck->active);
    EXPECT_EQ(crusher->pos, Pos(2, 1));
    EXPECT_EQ(map().GetEntity(Pos(2, 1)), crusher);
    // The crushed body is dropped as target, so the pusher does not keep pointing at a dead actor.
    EXPECT_EQ(crusher->target, nullptr);
}

// Both bodies change cells in one call, and both are recorded in the occupancy map under their new
// cells. A swapped key also starts to follow the swapper.
TEST_F(ActorTest, SetSwapExchangesCellsAndTakesAKeyAlong) {
    Board({"...."});
    Actor* a = Body(Pos(0, 0), Tile::Team::PLAYER, Prop::HEAVY);
    auto* key = map().Make<TestKey>(1, 0);
    TriggerLog left;
    map().AddStepTrigger(Pos(0, 0), Map::StepTrigger::Of<&TriggerLog::On>(&left));
    a->dir = Tile::RIGHT;
    a->SetSwap(Tile::RIGHT, key);
    EXPECT_EQ(a->pos, Pos(1, 0));
    EXPECT_EQ(key->pos, Pos(0, 0));
    EXPECT_EQ(map().GetEntity(Pos(1, 0)), a);
    EXPECT_EQ(map().GetEntity(Pos(0, 0)), key);
    EXPECT_EQ(a->state, State::SWAP);
    EXPECT_EQ(key->state, State::SWAP);
    EXPECT_EQ(key->actionTaken, gc->actionCount);
    EXPECT_EQ(key->leader, a);
    EXPECT_EQ(a->follower, key);
    // Both leave their cells in order: the swapper's first.
    ASSERT_EQ(left.calls.size(), 1u);
    // The single entry is the swapper leaving (0,0). The key's arrival on that cell is not logged
    // yet, as entering waits for the end of the movement.
    EXPECT_EQ(left.calls[0].first, a);
    ASSERT_FALSE(SoundManager::requests.empty());
    // rfind with position 0 returns 0 exactly when the name starts with the prefix, so any
    // footstep variant passes.
    EXPECT_EQ(SoundManager::requests.back().name.rfind("footstep_", 0), 0u);
    EXPECT_FLOAT_EQ(SoundManager::requests.back().volume, 1.5f);

    // Either side having acted this half-turn turns the swap into a bump.
    a->state = State::IDLE;
    a->SetSwap(Tile::LEFT, key);
    // The key's actionTaken still equals actionCount from the first swap, so the second one only
    // bumps and neither body moves.
    EXPECT_EQ(a->state, State::NOPE);
    EXPECT_EQ(a->pos, Pos(1, 0));
    EXPECT_EQ(key->pos, Pos(0, 0));
}

// The three moves cover a shadow fading out onto the first oil cell, staying hidden between two
// oil cells, and fading back in on plain floor.
TEST_F(ActorTest, TheShadowFadesOverTheThreeFramesOfAMoveOntoAndOffAShadowlessFloor) {
    Board({".oo."});
    Actor* a = Body(Pos(0, 0));
    ASSERT_NE(a->shadowRender, nullptr);
    EXPECT_FALSE(a->shadowHidden);

    // Plays one whole move and returns the shadow's opacity per frame. Fading out, moveCount 3, 2,
    // 1 gives 1, 0.5, 0, which is (moveCount - 1) / 2; fading in gives the reverse.
    auto move = [&](Tile::Dir d) {
        a->SetMove(d, false);
        a->state = State::WALK;
        a->floor = map().TileAt(a->pos);
        std::vector<float> alpha;
        for (int32_t f = 3; f >= 1; --f) {
            gc->moveCount = f;
            a->Main();
            alpha.push_back(a->shadowRender->color.a);
        }
        a->EndTurn();
        return alpha;
    };
    EXPECT_EQ(move(Tile::RIGHT), (std::vector<float>{1, 0.5f, 0}));
    EXPECT_TRUE(a->shadowHidden);
    EXPECT_EQ(a->state, State::SLIDING) << "oil keeps it going";
    EXPECT_EQ(move(Tile::RIGHT), (std::vector<float>{0, 0, 0})) << "hidden stays hidden";
    EXPECT_EQ(move(Tile::RIGHT), (std::vector<float>{0, 0.5f, 1}));
    EXPECT_FALSE(a->shadowHidden);
}

// The counter and the tint part ways on leaving cover: stealthed goes 2, 1, 0 over the turn ends,
// while the colour depends only on the floor the actor stands on now.
TEST_F(ActorTest, CoverTintsTheBodyAndTheCountRunsDownAfterLeaving) {
    Board({"s.."});
    Actor* a = Body(Pos(0, 0));
    // EndTurn judges cover by floor, so the test has to set it for the current cell first, here
    // and after the move.
    a->floor = map().TileAt(a->pos);
    a->EndTurn();
    EXPECT_EQ(a->stealthed, 2);
    EXPECT_EQ(a->spriteRender->color, Actor::STEALTH_COL);

    a->SetMove(Tile::RIGHT, false);
    a->floor = map().TileAt(a->pos);
    a->EndTurn();
    EXPECT_EQ(a->stealthed, 1) << "still counts as hidden for one turn";
    EXPECT_EQ(a->spriteRender->color, Tile::SHOW_COL) << "but is drawn in full at once";
    a->EndTurn();
    EXPECT_EQ(a->stealthed, 0);
}

// Around (0,1) the cells above, to the right and off the board to the left are marked and the fog
// below is not, which makes three entries.
TEST_F(ActorTest, SetDangerMarksTheNeighboursExceptCoverAndOnlyTheCellAheadWhenSliding) {
    Board({"...", "s..", "f.."});
    Actor* a = Body(Pos(0, 1));
    a->SetDanger();
    EXPECT_TRUE(map().dangerMap.GetOr(Pos(0, 0), false));
    EXPECT_TRUE(map().dangerMap.GetOr(Pos(1, 1), false));
    EXPECT_TRUE(map().dangerMap.GetOr(Pos(-1, 1), false)) << "a cell with no floor is still threatened";
    EXPECT_FALSE(map().dangerMap.GetOr(Pos(0, 2), false)) << "no threat into fog";
    EXPECT_EQ(map().dangerMap.size(), 3u);

    map().dangerMap.clear();
    Actor* slider = Body(Pos(1, 2));
    slider->state = State::SLIDING;
    slider->dir = Tile::RIGHT;
    slider->SetDanger();
    // Sliding right from (1,2) marks (2,2) alone; a body at rest would threaten its other sides
    // too.
    EXPECT_EQ(map().dangerMap.size(), 1u);
    EXPECT_TRUE(map().dangerMap.GetOr(Pos(2, 2), false));

    // Cover itself is never threatened from beside it.
    map().dangerMap.clear();
    Body(Pos(1, 1))->SetDanger();
    EXPECT_TRUE(map().dangerMap.GetOr(Pos(1, 0), false));
    EXPECT_FALSE(map().dangerMap.GetOr(Pos(0, 1), false));
}

// The occupant dies before the arrival is recorded, so the destination ends up belonging to the
// newcomer and the old cell is empty.
TEST_F(ActorTest, TeleportKillsWhatStandsOnTheDestination) {
    Board({"....", "...."});
    Actor* a = Body(Pos(0, 0));
    Actor* victim = map().Make<FragileBody>(3, 1);
    a->Teleport(Pos(3, 1));
    EXPECT_FALSE(victim->active);
    EXPECT_EQ(a->pos, Pos(3, 1));
    EXPECT_EQ(a->oldPos, Pos(0, 0));
    EXPECT_EQ(map().GetEntity(Pos(3, 1)), a);
    EXPECT_EQ(map().GetEntity(Pos(0, 0)), nullptr);
    // The sprite is at its new place straight away; no frames are played for a teleport.
    EXPECT_FLOAT_EQ(a->spriteObj->localPosition.x, a->ToPoint(Tile::NONE).x);
}

// Death counts as leaving the cell: the trigger gets the same false it would get from a move away.
// On an actor already dead, Kill fires nothing more.
TEST_F(ActorTest, KillingAHeavyActorFreesItsCellAndReleasesItsSwitch) {
    Board({".."});
    Actor* a = Body(Pos(1, 0), Tile::Team::ENEMY, Prop::HEAVY);
    TriggerLog log;
    map().AddStepTrigger(Pos(1, 0), Map::StepTrigger::Of<&TriggerLog::On>(&log));
    a->Kill(true);
    EXPECT_EQ(map().GetEntity(Pos(1, 0)), nullptr);
    EXPECT_EQ(log.calls, (std::vector<std::pair<Tile*, bool>>{{a, false}}));
    a->Kill(true);
    EXPECT_EQ(log.calls.size(), 1u) << "a second kill presses nothing";
}

TEST_F(ActorTest, ASpawnedActorSitsOutAndPressesItsCell) {
    Board({".."});
    Tile* floor = map().TileAt(Pos(0, 0));
    TriggerLog log;
    map().AddStepTrigger(Pos(0, 0), Map::StepTrigger::Of<&TriggerLog::On>(&log));
    auto* skull = dynamic_cast<Monster*>(floor->Spawn("Skeleton"));
    ASSERT_NE(skull, nullptr);
    EXPECT_EQ(skull->state, State::SPAWN);
    // Unlike a move, whose entering trigger waits for EndTurn, a spawn presses its cell within the
    // call.
    EXPECT_EQ(log.calls, (std::vector<std::pair<Tile*, bool>>{{skull, true}}));
    // Killing it later must leave the floor it was spawned on.
    skull->Hit(nullptr, true);
    // The floor and the monster share one cell, and the kill must take away only the monster.
    EXPECT_EQ(map().TileAt(Pos(0, 0)), floor);
}

// A skull killed while its spawn-in hop still runs takes the hop with it: the sprite goes back to
// the pool as it was, and nothing moves or flashes it afterwards.
TEST_F(ActorTest, AKillEndsTheEffectsDrivingTheTilesSprite) {
    Board({".."});
    Tile* floor = map().TileAt(Pos(0, 0));
    auto* skull = dynamic_cast<Monster*>(floor->Spawn("Skeleton"));
    ASSERT_NE(skull, nullptr);
    ASSERT_NE(skull->spawnGfx, nullptr);
    // The renderer is remembered before the kill, because afterwards the checks look at the pooled
    // sprite itself and no longer at the monster.
    platform::SpriteRenderer* r = skull->spriteRender;
    ASSERT_NE(r, nullptr);
    // The resting position is copied now, since spawnGfx is null once the monster is dead.
    const platform::Vec3 rest = skull->spawnGfx->startV;
    gc->UpdateGfx();  // one frame of the hop: the sprite is up and flashing
    ASSERT_GT(r->flashAmount, 0.f);

    skull->Hit(nullptr, true);
    EXPECT_EQ(skull->spawnGfx, nullptr);
    EXPECT_EQ(r->flashAmount, 0.f);
    EXPECT_EQ(r->node->localPosition, rest);
    // A few more frames give any effect still in the controller's list the chance to touch the
    // sprite, which would show in the flash or the position.
    for (int i = 0; i < 4; ++i) gc->UpdateGfx();
    EXPECT_EQ(r->flashAmount, 0.f) << "the pooled sprite is left alone";
    EXPECT_EQ(r->node->localPosition, rest);
}

}  // namespace
}  // namespace tc
