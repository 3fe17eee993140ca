// Replays and the soak: a recorded run plays back identically, an edited one stops at the turn
// it changes and names the field; the board checks catch the faults they look for; a short soak
// of the bot's endless runs passes; and the faults the soak found stay mended.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../support/board_fixture.h"
#include "../support/front_end_app.h"
#include "../support/scenario.h"
#include "actors/player.h"
#include "actors/turner.h"
#include "app/harness.h"
#include "app/replay.h"
#include "app/soak.h"
#include "board/map.h"

namespace {

using tc::Pos;

// An endless run played from moves and recorded, as --record writes it.
tc::Replay Record(uint32_t seed, const std::string& moves) {
    tc::AppContext& app = testsupport::ScenarioApp();
    tc::Recorder recorder;
    recorder.replay.seed = seed;
    recorder.replay.endless = true;
    recorder.replay.store = tc::RecordStore(app.prefs);
    tc::HeadlessRun run;
    run.endless = true;
    run.seed = seed;
    run.moves = moves;
    run.dump = false;
    run.afterEveryStep = [&](platform::Engine& e, long long step) {
        const tc::GameController* gc =
            app.game && e.scenes.ActiveName() == tc::kGameScene ? app.game.get() : nullptr;
        recorder.AfterStep(e.input, e.events, gc, step - 1);
    };
    EXPECT_EQ(tc::RunHeadless(app, run).status, 0);
    return recorder.replay;
}

// The replay's text with the key of the n-th press (from 0) and of its release changed to key.
std::string EditMove(const std::string& text, size_t n, const std::string& key) {
    std::vector<std::string> lines;
    size_t at = 0, presses = 0;
    std::string out, heldName;
    while (at < text.size()) {
        const size_t nl = text.find('\n', at);
        std::string line = text.substr(at, nl - at);
        at = nl + 1;
        const size_t press = line.find(" press "), release = line.find(" release ");
        if (line.rfind("input ", 0) == 0 && press != std::string::npos && presses++ == n) {
            heldName = line.substr(press + 7);
            line = line.substr(0, press) + " press " + key;
        } else if (!heldName.empty() && release != std::string::npos && line.substr(release + 9) == heldName) {
            line = line.substr(0, release) + " release " + key;
            heldName.clear();
        }
        out += line + "\n";
    }
    return out;
}

TEST(Replay, ARecordedRunReplaysIdenticallyAndAnEditedMoveStopsAtItsTurn) {
    const tc::Replay recorded = Record(5, "RRDDLLUURRDD");
    ASSERT_EQ(recorded.turns.size(), 12u);

    // Written and read back, it plays every turn the same.
    tc::Replay read;
    std::string error;
    ASSERT_TRUE(tc::ParseReplay(tc::ReplayText(recorded), "run.replay", read, error)) << error;
    EXPECT_EQ(tc::ReplayText(read), tc::ReplayText(recorded));
    const tc::ReplayOutcome same = tc::PlayReplayHeadless(testsupport::ScenarioApp(), read);
    EXPECT_TRUE(same.ok) << same.message;
    EXPECT_EQ(same.turns, 12);

    // The third move turned round: the board first differs after the third turn, at the player.
    tc::Replay edited;
    ASSERT_TRUE(tc::ParseReplay(EditMove(tc::ReplayText(recorded), 2, "Up"), "edited.replay", edited, error)) << error;
    const tc::ReplayOutcome differs = tc::PlayReplayHeadless(testsupport::ScenarioApp(), edited);
    EXPECT_FALSE(differs.ok);
    EXPECT_EQ(differs.badTurn, 3);
    EXPECT_EQ(differs.badField, "player");
    EXPECT_NE(differs.message.find("turn 3 "), std::string::npos) << differs.message;
    EXPECT_NE(differs.message.find("'player'"), std::string::npos) << differs.message;
}

TEST(Replay, ABadFileNamesItsLine) {
    struct Case {
        const char* text;
        const char* error;
    };
    const Case cases[] = {
        {"", "r:1: not a replay (the file is empty)"},
        {"seed 1\n", "r:1: not a replay"},
        {"tilecrypt replay 1\nseed x\nsteps 1\n", "r:2: the seed must be a whole number"},
        {"tilecrypt replay 1\ninput 3 press Nothing\nsteps 9\n", "r:2: bad input event"},
        {"tilecrypt replay 1\nturn 1 5 player=zz\nsteps 9\n", "r:2: a turn's field is NAME=HEX"},
        {"tilecrypt replay 1\nturn 1 5\nturn 3 9\nsteps 9\n", "r:3: turn 3 does not follow turn 1"},
        {"tilecrypt replay 1\nseed 1\n", "r:3: no \"steps\" line"},
        {"tilecrypt replay 1\nwhat 1\nsteps 1\n", "r:2: unknown entry 'what'"},
    };
    for (const Case& c : cases) {
        tc::Replay r;
        std::string error;
        EXPECT_FALSE(tc::ParseReplay(c.text, "r", r, error)) << c.text;
        EXPECT_EQ(error.rfind(c.error, 0), 0u) << c.text << " gave: " << error;
    }
}

class BoardChecksTest : public testsupport::BoardFixture {};

TEST_F(BoardChecksTest, EachCheckFindsTheFaultItLooksFor) {
    // A board that passes, then one fault at a time.
    auto fresh = [&] {
        Board({".....", "....."});
        MakePlayer(Pos(0, 0));
        return Entity<tc::Turner>("Turner1", Pos(3, 1));
    };
    {
        fresh();
        tc::BoardChecks checks;
        EXPECT_EQ(checks.Check(*gc), "");
    }
    {
        tc::Turner* pig = fresh();
        map().occupied.erase(pig->pos);
        EXPECT_NE(tc::BoardChecks().Check(*gc).find("Turner1 on (3,1) is not in the occupancy table"), std::string::npos);
    }
    {
        tc::Turner* pig = fresh();
        tc::Turner* other = Entity<tc::Turner>("Turner2", Pos(4, 1));
        map().occupied.erase(other->pos);
        other->pos = pig->pos;
        EXPECT_NE(tc::BoardChecks().Check(*gc).find("two bodies on one cell"), std::string::npos);
    }
    {
        tc::Turner* pig = fresh();
        pig->active = false;
        map().occupied.erase(pig->pos);
        tc::BoardChecks checks;
        EXPECT_EQ(checks.Check(*gc), "") << "dead in the turn it died: the next walk drops it";
        EXPECT_NE(checks.Check(*gc).find("dead Turner1 on (3,1) is still in enemyActors"), std::string::npos);
    }
    {
        tc::Turner* pig = fresh();
        pig->active = false;
        EXPECT_NE(tc::BoardChecks().Check(*gc).find("the occupancy table holds the dead Turner1"), std::string::npos);
    }
}

// The soak found an armoured pig standing on the dead player's cell: the continue's blast took
// one layer of armour, the player came back on the same cell and took over its place in the
// occupancy table, and the pig stood there unseen until the player walked off and cleared it.
TEST_F(BoardChecksTest, AContinueClearsWhatStandsOnThePlayersCell) {
    Board({"...", "...", "..."});
    tc::Player* p = MakePlayer(Pos(1, 1));
    tc::Turner* pig = Entity<tc::Turner>("TurnerTougher2", Pos(2, 1));
    ASSERT_NE(pig, nullptr);
    p->Hit(pig, true);
    ASSERT_FALSE(p->active);
    // The pig steps onto the cell the player died on.
    map().occupied.erase(pig->pos);
    pig->pos = p->pos;
    map().occupied[pig->pos] = pig;
    gc->Continue();
    EXPECT_TRUE(p->active);
    EXPECT_FALSE(pig->active);
    EXPECT_EQ(map().occupied.GetOr(Pos(1, 1), nullptr), p);
    EXPECT_EQ(tc::BoardChecks().Check(*gc), "");
}

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TILECRYPT_SLOW_BUILD 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define TILECRYPT_SLOW_BUILD 1
#endif

// The short soak: about 200 rooms over ten seeds (20 under the sanitizers, which run many times
// slower); make soak runs the long one. The continue offers are taken through their pop-up, so
// the app has the shipped layouts.
TEST(Soak, TheBotsEndlessRunsPassEveryCheckAndReplayTheSame) {
    testsupport::FrontEndApp f("soak");
    tc::SoakSettings settings;
#ifdef TILECRYPT_SLOW_BUILD
    settings.rooms = 20;
    settings.seeds = 2;
#else
    settings.rooms = 200;
    settings.seeds = 10;
#endif
    const tc::SoakResult r = tc::RunSoak(f.app, settings, nullptr);
    for (const tc::SoakFailure& f : r.failures) ADD_FAILURE() << "seed " << f.seed << ": " << f.message;
    for (const tc::SoakFailure& f : r.stuck) ADD_FAILURE() << "stuck, seed " << f.seed << ": " << f.message;
    EXPECT_EQ(r.rooms, settings.rooms);
    EXPECT_GT(r.continues, 0);
#ifndef TILECRYPT_SLOW_BUILD
    EXPECT_GT(r.runsOver, 0) << "some offers are turned down, and the fail screen's retry starts a new run";
#endif
}

}  // namespace
