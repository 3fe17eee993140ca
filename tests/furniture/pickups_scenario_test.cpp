// Pickups played through the headless harness on a small fixture level.
#include <gtest/gtest.h>

#include <vector>

#include "../support/scenario.h"
#include "engine/game_controller.h"
#include "furniture/coin.h"

namespace tc {
namespace {

using GC = GameController;

// The first move smashes the pot, the second walks onto its coin: the run has one coin.
TEST(PickupsScenario, ThePlayerCollectsTheCoinALootPotLeaves) {
    struct Seen {
        int32_t coins = 0;
        bool coinOnBoard = false;
    };
    std::vector<Seen> seen;
    testsupport::ScenarioOptions o = testsupport::Options("pot_coin", "RR");
    o.afterStep = [&](GameController& gc, long long) {
        Seen s;
        s.coins = GC::Value(GC::coins);
        if (gc.map)
            for (Tile* t : gc.map->allTiles)
                if (dynamic_cast<Coin*>(t) && t->active && t->pos == Pos(2, 1)) s.coinOnBoard = true;
        seen.push_back(s);
    };
    const testsupport::Scenario s = testsupport::RunScenario(o);
    ASSERT_EQ(s.result.status, 0) << s.result.error;
    EXPECT_EQ(s.last().player, Pos(2, 1));
    ASSERT_FALSE(seen.empty());
    bool coinShown = false;
    for (const Seen& st : seen) coinShown = coinShown || (st.coinOnBoard && st.coins == 0);
    EXPECT_TRUE(coinShown) << "the pot left a coin before the player took it";
    EXPECT_EQ(seen.back().coins, 1);
    EXPECT_FALSE(seen.back().coinOnBoard);
}

}  // namespace
}  // namespace tc
