// The front end walked through the headless harness with scripted keys, clicks and pad presses:
// intro, title, mode select, level select, a won level and the next one unlocked; the endless
// mode; the exit confirmation; and every control of every screen reached by keys or pad alone.
#include <gtest/gtest.h>

#include <functional>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "../support/front_end_app.h"
#include "../support/scenario.h"
#include "../support/temp_dir.h"
#include "app/app.h"
#include "app/harness.h"
#include "core/game_name.h"
#include "core/stored_keys.h"
#include "engine/game_controller.h"
#include "engine/wiring.h"
#include "platform/headless/headless_desktop.h"
#include "platform/input_script.h"
#include "platform/log.h"
#include "platform/ui/canvas.h"
#include "platform/ui/layout.h"
#include "services/local_services.h"
#include "ui/image_text.h"
#include "ui/level_table.h"
#include "ui/pop_up.h"

namespace tc {
namespace {

// The scenario app with the fixture levels as the tutorial's, and an empty store, for one test.
struct FrontEnd : testsupport::FrontEndApp {
    // The level buttons' looks are random: a fixed seed makes every run the same.
    static constexpr uint32_t kSeed = 7;
    FrontEnd() : FrontEndApp("tilecrypt-front-end") {}
    // Runs from the scene with the script; returns the scenes in the order they came up.
    std::vector<std::string> Run(const std::string& scene, const std::string& script, long long frames = 0,
                                 std::function<void(long long step)> each = nullptr) {
        HeadlessRun run;
        run.scene = scene;
        run.frames = frames;
        run.seed = kSeed;
        std::string error;
        EXPECT_TRUE(platform::ParseInputScript(script, "script", run.script, error)) << error;
        std::vector<std::string> scenes;
        run.afterEveryStep = [&](platform::Engine& e, long long step) {
            if (scenes.empty() || scenes.back() != e.scenes.ActiveName()) scenes.push_back(e.scenes.ActiveName());
            if (each) each(step);
        };
        result = RunHeadless(app, run);
        EXPECT_EQ(result.status, 0) << result.error;
        return scenes;
    }
    // Runs as it is set up; returns the scenes in the order they came up.
    std::vector<std::string> RunScenes(HeadlessRun run) {
        std::vector<std::string> scenes;
        run.afterEveryStep = [&](platform::Engine& e, long long) {
            if (scenes.empty() || scenes.back() != e.scenes.ActiveName()) scenes.push_back(e.scenes.ActiveName());
        };
        result = RunHeadless(app, run);
        return scenes;
    }
    int Level(int i) { return app.prefs.GetInt(keys::LevelKey("TUTORIAL", LevelSelectUI::LEVELS[size_t(i)]), 0); }
    bool DumpHas(const std::string& piece) const { return result.dump.find(piece) != std::string::npos; }

    HeadlessResult result;
};

using Scenes = std::vector<std::string>;

TEST(FrontEnd, FirstLaunchPlaysLevelOneThenTheLevelSelectOffersLevelTwo) {
    FrontEnd f;
    // Return skips the intro; the title's click-through goes straight into level 1; three steps
    // right reach its exit and level 2 follows.
    EXPECT_EQ(f.Run("Intro", "5 tap Return\n60 tap Return\n120 tap Right\n130 tap Right\n140 tap Right\n"),
              (Scenes{"Intro", "Title", "Main"}));
    EXPECT_TRUE(f.DumpHas("\"level\": \"zarp2 attack and switches\""));
    EXPECT_EQ(f.Level(0), LevelSelectUI::COMPLETE);
    EXPECT_EQ(f.Level(1), LevelSelectUI::UNLOCKED);
    // The unlocks of a fresh store are the first level of every pack, and no more.
    for (int i : {10, 20, 30}) EXPECT_EQ(f.Level(i), LevelSelectUI::UNLOCKED) << i;
    for (int i = 2; i < LevelSelectUI::LEVEL_COUNT; ++i) {
        if (i % 10 == 0) continue;
        EXPECT_EQ(f.Level(i), LevelSelectUI::LOCKED) << i;
    }
    EXPECT_EQ(f.app.prefs.GetInt(std::string(keys::kSeeTitleFirstTime)), 1);

    // The next launch: the title goes to the mode select, the tutorial button to the level
    // select (level 1 is complete), and a click on level 2's button plays it.
    EXPECT_EQ(f.Run("Intro", "5 tap Return\n60 tap Return\n110 tap Return\n115 tap Return\n170 click 240 264\n"),
              (Scenes{"Intro", "Title", "ModeSelect", "LevelSelect", "Main"}));
    EXPECT_TRUE(f.DumpHas("\"level\": \"zarp2 attack and switches\""));
    EXPECT_TRUE(f.DumpHas("\"mode\": \"TUTORIAL\""));
}

TEST(FrontEnd, TheModeSelectStartsAnEndlessRunAndRemembersIt) {
    FrontEnd f;
    f.app.prefs.SetInt(keys::kSeeTitleFirstTime, 1);
    // Focus the tutorial button, move down to the endless one, press it.
    EXPECT_EQ(f.Run("Title", "5 tap Return\n50 tap Return\n55 tap Down\n60 tap Return\n"),
              (Scenes{"Title", "ModeSelect", "Main"}));
    EXPECT_TRUE(f.DumpHas("\"mode\": \"ENDLESS\""));
    EXPECT_EQ(f.app.prefs.GetString(keys::kPreviousModeSelected), "ENDLESS");
}

TEST(FrontEnd, PressesDuringATransitionChangeNothing) {
    FrontEnd f;
    f.app.prefs.SetInt(keys::kSeeTitleFirstTime, 1);
    // Tutorial, then endless while the slide covers: only the first press counts.
    f.Run("ModeSelect", "0 tap Return\n5 tap Return\n7 tap Down\n9 tap Return\n");
    EXPECT_TRUE(f.DumpHas("\"mode\": \"TUTORIAL\""));
    EXPECT_TRUE(f.DumpHas("\"level\": \"zarp1 basic movement\""));
}

TEST(FrontEnd, EscapeOnTheTitleAsksAndYesQuitsWithTheStoreFlushed) {
    FrontEnd f;
    f.app.prefs.SetInt(keys::kNewLevels, 2);
    // Escape asks (the focus starts on No); Left moves to Yes; Return quits.
    f.Run("Title", "10 tap Escape\n20 tap Left\n30 tap Return\n", 300);
    EXPECT_LT(f.result.steps, 40) << "the app ended";
    EXPECT_TRUE(f.DumpHas("\"quit\""));
    EXPECT_FALSE(f.app.prefs.dirty()) << "the store was flushed";
    // No (and Escape again) closes it and the title goes on. The panel asks its question in
    // the game's font while it is open.
    std::string asked;
    size_t glyphs = 0;
    f.Run("Title", "10 tap Escape\n20 tap Return\n30 tap Escape\n40 tap Escape\n", 100, [&](long long step) {
        if (step != 15) return;
        for (platform::ui::Button* b : platform::ui::UiSystem::Focusable()) {
            if (b->element().name() != "NoButton") continue;
            platform::ui::Element* q = platform::ui::Element::Find(b->element().ParentElement()->node(), "question");
            const ImageText* t = q && q->ActiveInHierarchy() ? q->Get<ImageText>() : nullptr;
            if (!t) continue;
            asked = t->text();
            for (const auto& line : t->lines())
                for (const platform::ui::Image* g : line) glyphs += g && g->sprite() ? 1 : 0;
        }
    });
    EXPECT_EQ(f.result.steps, 100);
    EXPECT_EQ(asked, "quit " + std::string(kGameName));
    EXPECT_EQ(glyphs, asked.size() - 1) << "every letter drawn, the space left blank";
}

TEST(FrontEnd, AStoredCheckpointOffTheBoardStartsTheLevelAtItsStart) {
    FrontEnd f;
    f.app.prefs.SetInt(keys::LevelKey("TUTORIAL", LevelSelectUI::LEVELS[0]), LevelSelectUI::COMPLETE);
    f.app.prefs.SetString(keys::kCheckpointStart, "(40,40)");
    f.app.prefs.SetInt(keys::kCheckpointLevel, 1);
    // The tutorial button resumes the level of the checkpoint.
    EXPECT_EQ(f.Run("ModeSelect", "0 tap Return\n5 tap Return\n"), (Scenes{"ModeSelect", "Main"}));
    EXPECT_TRUE(f.DumpHas("\"level\": \"zarp2 attack and switches\""));
    EXPECT_TRUE(f.DumpHas("the stored checkpoint (40,40) is no floor of the board: the level starts at its start"));
    EXPECT_TRUE(f.DumpHas("\"player\": {\"x\":1,\"y\":1,"));
}

// What the pop-up and the game were on each step of a run.
struct Frame {
    std::string scene;
    std::string popUp;  // "ID STATE", or "" for none
    bool paused = false;
    int totalCoins = 0;
    int continueCost = 0;
    int playerX = -1;
    int playerY = -1;
};

std::vector<Frame> Watch(FrontEnd& f, HeadlessRun run, const std::string& script) {
    std::string error;
    EXPECT_TRUE(platform::ParseInputScript(script, "script", run.script, error)) << error;
    std::vector<Frame> frames;
    run.afterEveryStep = [&](platform::Engine& e, long long) {
        Frame fr;
        fr.scene = e.scenes.ActiveName();
        if (const PopUp* p = PopUp::activePopUp)
            fr.popUp = std::string(PopUp::IdName(p->id)) + " " + std::string(PopUp::StateName(p->state));
        if (GameController* gc = GameController::inst) {
            fr.paused = gc->paused;
            if (const Tile* pl = gc->player) {
                fr.playerX = pl->pos.x;
                fr.playerY = pl->pos.y;
            }
        }
        fr.totalCoins = GameController::Value(GameController::totalCoins);
        fr.continueCost = GameController::Value(GameController::continueCost);
        frames.push_back(fr);
    };
    f.result = RunHeadless(f.app, run);
    EXPECT_EQ(f.result.status, 0) << f.result.error;
    return frames;
}

TEST(FrontEnd, APausedGameShowsItsPopUpAndEscapeOrSpaceResumesIt) {
    FrontEnd f;
    HeadlessRun run;
    run.level = testsupport::FixtureLevel("corridor");
    run.frames = 100;
    // P pauses on step 3; Escape on step 21 resumes; Right on 41 walks; P again, Space resumes.
    const std::vector<Frame> s = Watch(f, run, "2 tap P\n20 tap Escape\n40 tap Right\n60 tap P\n80 tap Space\n");
    ASSERT_EQ(s.size(), 100u);
    EXPECT_EQ(s[2].popUp, "PAUSE_TUTORIAL OPENING");
    EXPECT_TRUE(s[2].paused);
    EXPECT_EQ(s[18].popUp, "PAUSE_TUTORIAL OPEN");
    EXPECT_TRUE(s[18].paused);
    // The controller takes Escape first: the panel is closing that very step and the game runs.
    EXPECT_EQ(s[20].popUp, "PAUSE_TUTORIAL CLOSING");
    EXPECT_FALSE(s[20].paused);
    EXPECT_EQ(s[20].scene, "Main");
    EXPECT_EQ(s[35].popUp, "");
    EXPECT_GT(s[50].playerX, s[35].playerX) << "the game goes on after the pause";
    EXPECT_EQ(s[79].popUp, "PAUSE_TUTORIAL OPEN");
    EXPECT_EQ(s[80].popUp, "PAUSE_TUTORIAL CLOSING") << "Space presses the panel's resume button";
    EXPECT_FALSE(s[80].paused);
}

// A held Right is let go of by the focus loss that pauses the game: after Escape it does not walk
// on, and a tap while the panel is still sliding away walks at once.
TEST(FrontEnd, AfterAPauseOnlyTheKeysPressedSinceWalkEvenWhileThePanelSlidesAway) {
    FrontEnd f;
    HeadlessRun run;
    run.level = testsupport::FixtureLevel("walk20");
    run.frames = 60;
    const std::vector<Frame> s = Watch(f, run, "0 press Right\n14 focus lost\n40 tap Escape\n50 tap Down\n");
    ASSERT_EQ(s.size(), 60u);
    EXPECT_TRUE(s[20].paused);
    EXPECT_EQ(s[40].popUp, "PAUSE_TUTORIAL CLOSING");
    EXPECT_EQ(s[49].popUp, "PAUSE_TUTORIAL CLOSING");
    for (size_t i : {41u, 45u, 49u}) {
        SCOPED_TRACE(i);
        EXPECT_EQ(s[i].playerX, 4);
        EXPECT_EQ(s[i].playerY, 1);
    }
    EXPECT_EQ(s[50].playerY, 2) << "the tap on the panel's last closing step walks";
    EXPECT_EQ(s[59].playerX, 4);
    EXPECT_EQ(s[59].playerY, 2);
}

// A pop-up that does not pause the game takes the keys: the direction read before it came up is
// not walked again and again under it.
TEST(FrontEnd, APopUpOverARunningGameStopsTheDirectionReadBeforeIt) {
    FrontEnd f;
    HeadlessRun run;
    run.level = testsupport::FixtureLevel("walk20");
    run.frames = 40;
    std::string error;
    ASSERT_TRUE(platform::ParseInputScript("0 press Right\n3 release Right\n", "script", run.script, error)) << error;
    run.afterStep = [](GameController& gc, long long step) {
        if (step == 2) {
            ASSERT_NE(PopUp::CreatePopUp(PopUp::ID::ENDLESS_NEW, gc.stage.sceneRoot()), nullptr);
        }
    };
    int x = -1;
    run.atEnd = [&x](GameController& gc) {
        EXPECT_FALSE(gc.paused);
        ASSERT_NE(PopUp::activePopUp, nullptr);
        EXPECT_EQ(PopUp::activePopUp->state, PopUp::State::OPEN);
        if (gc.player) x = gc.player->pos.x;
    };
    f.result = RunHeadless(f.app, run);
    ASSERT_EQ(f.result.status, 0) << f.result.error;
    EXPECT_EQ(x, 2) << "one step, the one begun before the pop-up";
}

TEST(FrontEnd, AnEndlessDeathOffersTheContinuesThenTheFailScreenWithBothBestsOnTheBoards) {
    FrontEnd f;
    f.app.prefs.SetInt(keys::kTotalCoins, 40);
    f.app.prefs.SetInt(keys::kRoomBest, 3);
    f.app.prefs.SetInt(keys::kRoomPaidBest, 1);
    f.app.prefs.SetInt(keys::kEndlessNotification, 2);  // the endless notice was seen before
    platform::RecordingDesktop desktop;
    LocalServices& services = InstallLocalServices(desktop, f.dir.path());
    HeadlessRun run;
    // A player walled in dies at once, and again after every continue.
    run.level = testsupport::FixtureLevel("trapped");
    run.endlessLevel = true;
    run.frames = 420;
    // The free continue (left), three coin continues (right), a fourth with too few coins, and
    // Escape gives up.
    const std::vector<Frame> s = Watch(f, run,
                                       "60 click 138 690\n130 click 330 690\n200 click 330 690\n"
                                       "270 click 330 690\n340 click 330 690\n345 tap Escape\n");
    ASSERT_EQ(s.size(), 420u);
    EXPECT_EQ(s[58].popUp, "CONTINUE OPEN");
    // Coins left and the next price after each offer.
    struct Want {
        int step, coins, cost;
    };
    for (const Want w : {Want{62, 40, 5}, Want{132, 35, 10}, Want{202, 25, 20}, Want{272, 5, 20}, Want{342, 5, 20}}) {
        EXPECT_EQ(s[size_t(w.step)].totalCoins, w.coins) << w.step;
        EXPECT_EQ(s[size_t(w.step)].continueCost, w.cost) << w.step;
    }
    EXPECT_EQ(s[342].popUp, "CONTINUE OPEN") << "too few coins: the offer stays";
    EXPECT_EQ(s.back().scene, "FailEndless");
    EXPECT_EQ(f.app.prefs.GetInt(std::string(keys::kTotalCoins)), 5);
    // The fail screen put both bests on their boards.
    ASSERT_TRUE(services.store().BestOf(services.config().leaderboardId));
    EXPECT_EQ(services.store().BestOf(services.config().leaderboardId)->score, 3);
    ASSERT_TRUE(services.store().BestOf(services.config().paidLeaderboardId));
    EXPECT_EQ(services.store().BestOf(services.config().paidLeaderboardId)->score, 1);
    GameServices::Install(nullptr);
}

TEST(FrontEnd, TheFreeContinueIsOfferedOncePerRun) {
    FrontEnd f;
    HeadlessRun run;
    run.level = testsupport::FixtureLevel("trapped");
    run.endlessLevel = true;
    run.frames = 140;
    bool secondOfferFree = true;
    run.afterEveryStep = nullptr;
    std::string error;
    ASSERT_TRUE(platform::ParseInputScript("60 click 138 690\n", "script", run.script, error));
    run.afterEveryStep = [&](platform::Engine&, long long step) {
        if (step != 139 || !PopUp::activePopUp || !PopUp::activePopUp->panel) return;
        platform::ui::Element* ad = platform::ui::Element::Find(PopUp::activePopUp->panel->node(), "AdButton");
        secondOfferFree = ad && ad->Get<platform::ui::Button>()->interactable;
    };
    f.result = RunHeadless(f.app, run);
    EXPECT_TRUE(GameController::watchedIncentivizedAd);
    EXPECT_FALSE(secondOfferFree);
    EXPECT_TRUE(f.DumpHas("\"popUp\": {\"id\":\"CONTINUE\",\"state\":\"OPEN\"}"));
}

TEST(FrontEnd, SpaceThenEscapeOnTheFailScreenStillRetries) {
    FrontEnd f;
    // Space starts the retry; Escape during its slide must not turn it into a trip back.
    EXPECT_EQ(f.Run("FailEndless", "5 tap Space\n8 tap Escape\n"), (Scenes{"FailEndless", "Main"}));
}

TEST(FrontEnd, TheSettingsToggleAndStoreBothSwitchesAndGoBackWhereTheyCameFrom) {
    FrontEnd f;
    // The level select's cog (top right); Return toggles the music, Right and Return the effects.
    EXPECT_EQ(f.Run("LevelSelect", "5 click 441 39\n50 tap Return\n55 tap Right\n60 tap Return\n70 tap Escape\n"),
              (Scenes{"LevelSelect", "Settings", "LevelSelect"}));
    EXPECT_EQ(f.app.prefs.GetInt(std::string(keys::kMuteMusic)), 1);
    EXPECT_EQ(f.app.prefs.GetInt(std::string(keys::kMuteSfx)), 1);
    // Opened with nowhere to go back to, back goes to the title.
    EXPECT_EQ(f.Run("Settings", "5 tap Escape\n"), (Scenes{"Settings", "Title"}));
}

TEST(FrontEnd, TheTenthLevelWonShowsTheCongratulationsAndUnlocksGraduate) {
    FrontEnd f;
    testsupport::TempDir levels{"tilecrypt-pack"};
    std::filesystem::create_directories(levels / "pack1");
    {
        std::ofstream out(levels / "pack1/vosk10 arena.xml");
        out << "<level name=\"vosk10 arena\" background=\"0\" w=\"5\" h=\"3\" lockX=\"false\" lockY=\"false\">\n"
               "  <tile>Wall:6,Floor:3,Wall:6</tile>\n  <entity>-:6,Player,-,Exit,-:6</entity>\n</level>\n";
    }
    f.app.levelAssets.SetRoot(levels.path());
    HeadlessRun run;
    run.level = levels / "pack1/vosk10 arena.xml";
    run.frames = 160;
    std::string error;
    ASSERT_TRUE(platform::ParseInputScript("5 tap Right\n15 tap Right\n", "script", run.script, error));
    EXPECT_EQ(f.RunScenes(run), (Scenes{"Main", "Congrats"}));
    ASSERT_EQ(f.result.status, 0) << f.result.error;
    EXPECT_TRUE(f.DumpHas("Achievement! GRADUATE"));
    EXPECT_FALSE(f.DumpHas("Achievement! KING"));
}

// The shipped last level of the third pack, won by its stored moves: the congratulations come
// with the later packs' panel (KING is unlocked on that branch, GRADUATE is not) and the level is
// stored as complete.
TEST(FrontEnd, TheShippedThirtiethLevelWonShowsTheLaterPacksCongratulations) {
    FrontEnd f;
    const std::filesystem::path levels = std::filesystem::path(TILECRYPT_SOURCE_ASSETS) / "Levels";
    std::ifstream movesFile(levels / "source/pack3/stupig-dressed.moves");
    std::string moves;
    ASSERT_TRUE(std::getline(movesFile, moves)) << "no stored moves for level 30";
    f.app.levelAssets.SetRoot(levels);
    HeadlessRun run;
    run.level = levels / "pack3/stupig-dressed.xml";
    run.moves = moves;
    run.frames = 2000;
    EXPECT_EQ(f.RunScenes(run), (Scenes{"Main", "Congrats"}));
    ASSERT_EQ(f.result.status, 0) << f.result.error;
    EXPECT_TRUE(f.DumpHas("Achievement! KING"));
    EXPECT_FALSE(f.DumpHas("Achievement! GRADUATE"));
    EXPECT_EQ(f.Level(29), LevelSelectUI::COMPLETE);
}

// Every control a screen's navigation can reach now, walked to by arrows (or the d-pad) alone.
void ReachesEveryControl(const std::string& scene, bool pad) {
    SCOPED_TRACE(scene + (pad ? " by pad" : " by keys"));
    FrontEnd f;
    f.app.prefs.SetInt(keys::kSeeTitleFirstTime, 1);
    HeadlessRun run;
    run.scene = scene;
    run.seed = FrontEnd::kSeed;
    run.frames = 2 + 4 * 120;
    // A fixed walk of directions, one press every 4 frames.
    const platform::Key keys[] = {platform::Key::Up, platform::Key::Right, platform::Key::Down, platform::Key::Left};
    uint32_t x = 12345;
    std::vector<int> dirs;
    for (int i = 0; i < 120; ++i) {
        x = x * 1103515245u + 12345u;
        dirs.push_back(int((x >> 16) % 4));
    }
    if (!pad) {
        for (int i = 0; i < 120; ++i) {
            run.script.Press(2 + 4 * i, keys[dirs[size_t(i)]]);
            run.script.Release(3 + 4 * i, keys[dirs[size_t(i)]]);
        }
    } else {
        run.feed = [&](long long step, platform::Input& in) {
            const long long i = (step - 2) / 4;
            const bool down = step >= 2 && (step - 2) % 4 == 0 && i < 120;
            const int d = down ? dirs[size_t(i)] : -1;
            in.SetPadHat(d == 0, d == 2, d == 3, d == 1);
        };
    }
    std::set<std::string> reachable, reached;
    run.afterEveryStep = [&](platform::Engine&, long long step) {
        if (step == 2)
            for (platform::ui::Button* b : platform::ui::UiSystem::Focusable()) reachable.insert(b->element().name());
        if (platform::ui::Button* b = platform::ui::UiSystem::focused()) reached.insert(b->element().name());
    };
    const HeadlessResult r = RunHeadless(f.app, run);
    ASSERT_EQ(r.status, 0) << r.error;
    EXPECT_FALSE(reachable.empty());
    for (const std::string& name : reachable) EXPECT_TRUE(reached.count(name)) << name << " never had the focus";
}

TEST(FrontEnd, KeysAloneAndThePadAloneReachEveryControl) {
    for (const char* scene : {"Title", "ModeSelect", "LevelSelect", "Congrats", "FailEndless", "Settings"}) {
        ReachesEveryControl(scene, false);
        ReachesEveryControl(scene, true);
    }
}

}  // namespace
}  // namespace tc

namespace tc {
namespace {

// The endless notice: shown on the first endless board of a player who already has a best room,
// and not again once seen.
TEST(FrontEnd, TheEndlessNoticeOpensOnceForAPlayerWithABestRoom) {
    FrontEnd f;
    f.app.prefs.SetInt(keys::kRoomBest, 3);
    for (const char* want : {"ENDLESS_NEW", ""}) {
        HeadlessRun run;
        run.level = testsupport::FixtureLevel("walk20");
        run.endlessLevel = true;
        run.frames = 20;
        std::string shown;
        run.atEnd = [&shown](GameController&) {
            if (PopUp::activePopUp) shown = std::string(PopUp::IdName(PopUp::activePopUp->id));
        };
        f.result = RunHeadless(f.app, run);
        ASSERT_EQ(f.result.status, 0) << f.result.error;
        EXPECT_EQ(shown, want);
    }
    EXPECT_EQ(f.app.prefs.GetInt(std::string(keys::kEndlessNotification)), 2);
}

}  // namespace
}  // namespace tc
