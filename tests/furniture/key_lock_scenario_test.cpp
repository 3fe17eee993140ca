// A key and a weapon played through the headless harness on a small fixture level.
#include <gtest/gtest.h>

#include <vector>

#include "../support/scenario.h"
#include "actors/follower.h"
#include "engine/game_controller.h"
#include "furniture/lock.h"

namespace tc {
namespace {

// The board is first seen idle after the first move. Moves: right (swap with the key), right (onto the axe), right, right (the key reaches the
// lock's cell), left, up (through the open lock).
TEST(KeyLockScenario, TheKeyTrailsThePlayerAndOpensTheLockItReaches) {
    struct Seen {
        Pos key{-1, -1};
        bool keyFollows = false;
        bool lockOpen = false;
        WeaponType weapon = WeaponType::NONE;
    };
    std::vector<Seen> seen;
    testsupport::ScenarioOptions o = testsupport::Options("key_lock", "RRRRLU");
    o.afterStep = [&](GameController& gc, long long) {
        if (!gc.map || gc.state != GameController::State::IDLE) return;
        Seen s;
        for (Tile* t : gc.map->allTiles) {
            if (auto* f = dynamic_cast<Follower*>(t); f && f->active) {
                s.key = f->pos;
                s.keyFollows = f->leader == gc.player;
            }
            if (auto* l = dynamic_cast<Lock*>(t)) s.lockOpen = l->state == Lock::State::DOWN;
        }
        if (const Player* p = gc.PlayerActor()) s.weapon = p->weaponType;
        if (seen.empty() || seen.back().key != s.key || seen.back().lockOpen != s.lockOpen ||
            seen.back().weapon != s.weapon)
            seen.push_back(s);
    };
    const testsupport::Scenario s = testsupport::RunScenario(o);
    ASSERT_EQ(s.result.status, 0) << s.result.error;
    std::vector<Pos> keyCells;
    for (const Seen& st : seen) {
        if (!st.lockOpen) {
            EXPECT_TRUE(st.keyFollows) << st.key.ToString();
        }
        keyCells.push_back(st.key);
    }
    EXPECT_EQ(keyCells, (std::vector<Pos>{{1, 2}, {2, 2}, {3, 2}, {-1, -1}}));
    ASSERT_FALSE(seen.empty());
    EXPECT_TRUE(seen.back().lockOpen);
    EXPECT_EQ(seen.back().weapon, WeaponType::AXE);
    EXPECT_EQ(s.last().player, Pos(4, 1)) << "through the open lock";
}

}  // namespace
}  // namespace tc
