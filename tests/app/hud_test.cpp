// The game screen's HUD through the headless harness: mouse drags on the swipe plate move the
// player (measured in UI units, so a still pointer stays still), the counters and the weapon
// panel, the clock's double tap, the first level's hint against the level number, and the
// tutorial checkpoint stored when the app is left or closed.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "../support/front_end_app.h"
#include "../support/scenario.h"
#include "../support/temp_dir.h"
#include "app/app.h"
#include "app/harness.h"
#include "core/stored_keys.h"
#include "engine/game_controller.h"
#include "engine/wiring.h"
#include "platform/input_script.h"
#include "platform/log.h"
#include "platform/ui/layout.h"
#include "ui/game_ui.h"
#include "ui/score_ui.h"

namespace tc {
namespace {

TEST(SwipePlate, ADragLongerThanSixUnitsIsADirectionAndTiesGoVertical) {
    struct Case {
        platform::Vec2 drag;
        Tile::Dir dir;
    };
    const Case cases[] = {
        {{6, 0}, Tile::NONE},      {{6.01f, 0}, Tile::RIGHT}, {{-6.01f, 0}, Tile::LEFT},
        {{0, 6.01f}, Tile::UP},    {{0, -7}, Tile::DOWN},     {{5, -5}, Tile::DOWN},
        {{-5, 5}, Tile::UP},       {{3, -4}, Tile::NONE},     {{-9, 8.9f}, Tile::LEFT},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.drag.x) + "," + std::to_string(c.drag.y));
        EXPECT_EQ(SwipePlate::DirOf(c.drag), c.dir);
    }
}

// The scenario app with the shipped layouts (the HUD), the tutorial's fixture levels and an
// empty store, for one test.
struct Hud : testsupport::FrontEndApp {
    Hud() : FrontEndApp("tilecrypt-hud") {}
    HeadlessResult Run(HeadlessRun run) {
        HeadlessResult r = RunHeadless(app, run);
        EXPECT_EQ(r.status, 0) << r.error;
        return r;
    }
    static HeadlessRun Level(const std::string& path, const std::string& script, long long frames) {
        HeadlessRun run;
        run.level = path;
        run.seed = 7;
        run.frames = frames;
        std::string error;
        EXPECT_TRUE(platform::ParseInputScript(script, "script", run.script, error)) << error;
        return run;
    }
    static std::string Tutorial(int pack, const std::string& name) {
        return std::string(TILECRYPT_FIXTURES) + "/tutorial/pack" + std::to_string(pack) + "/" + name + ".xml";
    }
    std::string Checkpoint() { return app.prefs.GetString(std::string(keys::kCheckpointStart)); }

};

bool Has(const std::string& dump, const std::string& piece) {
    return dump.find(piece) != std::string::npos;
}

// Window pixels of the 480 x 852 window are 3 to a UI unit: a drag of 18 pixels is exactly 6
// units and no swipe, 19 is one. A press in the top or bottom 12 units (36 pixels) is ignored.
TEST(Hud, AMouseDragLongerThanSixUnitsMovesThePlayer) {
    Hud h;
    struct Case {
        const char* what;
        int fromY, dx;
        int cells;
    };
    const Case cases[] = {
        {"exactly 6 units", 500, 18, 0},
        {"6.33 units", 500, 19, 1},
        {"from the top band", 30, 40, 0},
        {"from the bottom band", 830, 40, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string y = std::to_string(c.fromY);
        const std::string script = "10 mouse down 240 " + y + "\n11 mouse move " + std::to_string(240 + c.dx) + " " +
                                   y + "\n13 mouse up " + std::to_string(240 + c.dx) + " " + y + "\n";
        const HeadlessResult r = h.Run(Hud::Level(testsupport::FixtureLevel("corridor"), script, 30));
        EXPECT_TRUE(Has(r.dump, "\"player\": {\"x\":" + std::to_string(1 + c.cells) + ",\"y\":1,")) << r.dump.substr(0, 700);
    }
}

// A held drag repeats its direction; once the pointer is back where it was pressed the walk
// stops, even though the camera has followed the player several cells on.
TEST(Hud, AHeldDragWalksAndAPointerBackAtItsStartStops) {
    Hud h;
    std::vector<int> xs;
    HeadlessRun run = Hud::Level(testsupport::FixtureLevel("walk20"),
                                 "10 mouse down 240 400\n11 mouse move 270 400\n40 mouse move 240 400\n80 mouse up 240 400\n",
                                 80);
    run.afterStep = [&](GameController& gc, long long) { xs.push_back(gc.player ? gc.player->pos.x : -1); };
    h.Run(run);
    ASSERT_EQ(xs.size(), 80u);
    EXPECT_GE(xs[39], 4) << "the held drag walked on";
    EXPECT_EQ(xs[79], xs[50]) << "still pointer, still player";
}

// The HUD of a tutorial level: the level number and no room or coin counters; the weapon panel
// follows the held weapon (a pick-up on the floor), with its charges and the flash.
TEST(Hud, TheWeaponPanelShowsTheHeldWeaponItsChargesAndTheFlash) {
    Hud h;
    const std::string level = h.dir / "hammer.xml";
    {
        std::ofstream out(level);
        out << "<level name=\"hammer\" background=\"0\" w=\"6\" h=\"3\" lockX=\"false\" lockY=\"false\">\n"
               "  <tile>Wall:7,Floor:4,Wall:7</tile>\n  <entity>-:7,Player,Hammer,-:9</entity>\n</level>\n";
    }
    std::vector<float> flash;
    std::vector<std::string> panel;
    HeadlessRun run = Hud::Level(level, "10 tap Right\n", 40);
    run.afterStep = [&](GameController&, long long step) {
        const GameUI* hud = GameUI::inst;
        ASSERT_NE(hud, nullptr);
        flash.push_back(hud->weapon->flash());
        panel.push_back(hud->weaponPlate->sprite()->name + "/" + hud->weapon->sprite()->name);
        if (step == 29) {
            EXPECT_EQ(hud->weaponCharges->value(), 10);
        }
        if (step == 30) GameUI::inst->SetWeaponCharge(-2, false);
    };
    const HeadlessResult r = h.Run(run);
    EXPECT_EQ(panel.front(), "swordPlate/swordUI");
    EXPECT_EQ(panel.back(), "hammerPlate/hammerUI");
    // The pick-up flashes the icon white and fades it back over ten frames.
    size_t at = 0;
    while (at < flash.size() && flash[at] == 0) ++at;
    ASSERT_LT(at + 10, flash.size());
    const float expected[] = {1, 0.99f, 0.96f, 0.91f, 0.84f, 0.75f, 0.64f, 0.51f, 0.36f, 0};
    for (size_t i = 0; i < 10; ++i) EXPECT_NEAR(flash[at + i], expected[i], 1e-5) << i;
    // A charge count never shows below 0.
    EXPECT_TRUE(Has(r.dump, "\"charges\":{\"visible\":true,\"value\":0,"));
    EXPECT_TRUE(Has(r.dump, "\"roomScore\":{\"visible\":false"));
    EXPECT_TRUE(Has(r.dump, "\"coins\":{\"visible\":false"));

    // Charges 0 hide the count; -1 shows it and keeps its number.
    HeadlessRun select = Hud::Level(level, "", 6);
    select.afterStep = [&](GameController&, long long step) {
        GameUI& hud = *GameUI::inst;
        if (step == 2) hud.SelectWeapon(WeaponType::HAMMER, 3, false);
        if (step == 3) {
            EXPECT_TRUE(hud.weaponCharges->visible());
            EXPECT_EQ(hud.weaponCharges->value(), 3);
            hud.SelectWeapon(WeaponType::SWORD_FIRE, -1, false);
            EXPECT_TRUE(hud.weaponCharges->visible());
            EXPECT_EQ(hud.weaponCharges->value(), 3);
            EXPECT_TRUE(hud.weaponAnimator->enabled);
            hud.SelectWeapon(WeaponType::NONE, 0, false);
            EXPECT_FALSE(hud.weaponCharges->visible());
            EXPECT_FALSE(hud.weaponAnimator->enabled);
        }
    };
    h.Run(select);
}

// Endless: the room and coin counters show the run's room score and the purse, the level
// number the endless picture.
TEST(Hud, AnEndlessRunShowsTheRoomTheCoinsAndTheEndlessMark) {
    Hud h;
    h.app.prefs.SetInt(keys::kTotalCoins, 37);
    HeadlessRun run = Hud::Level(testsupport::FixtureLevel("walk20"), "", 5);
    run.afterStep = [](GameController&, long long step) {
        if (step == 1) {
            GameController::SetMode(GameController::Mode::ENDLESS);
            Map::firstPlay = true;
            GameController::inst->NewGame();
        }
        if (step == 3) {
            GameController::SetRoomScore(4);
            GameController::inst->AddCoins(0);
        }
    };
    const HeadlessResult r = h.Run(run);
    EXPECT_TRUE(Has(r.dump, "\"roomScore\":{\"visible\":true,\"value\":4,")) << r.dump;
    EXPECT_TRUE(Has(r.dump, "\"coins\":{\"visible\":true,\"value\":37,"));
    EXPECT_TRUE(Has(r.dump, "\"levelNumber\":{\"visible\":true,\"value\":0,\"picture\":true}"));
}

// Two taps on the clock corner within ten frames show the clock (stored); a third within ten
// frames of the second hides it again; taps elsewhere or too far apart change nothing.
TEST(Hud, TwoTapsOnTheClockCornerToggleTheClock) {
    Hud h;
    // The clock's corner: bottom right, just above the bottom band (window pixels).
    const std::string clock = " 426 785\n";
    struct Case {
        std::string taps;
        bool shown;
    };
    const Case cases[] = {
        {"10 click" + clock + "16 click" + clock, true},
        {"10 click" + clock + "16 click" + clock + "22 click" + clock, false},
        {"10 click" + clock + "25 click" + clock, false},
        {"10 click 240 500\n16 click 240 500\n", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.taps);
        h.app.prefs.DeleteAll();
        const HeadlessResult r = h.Run(Hud::Level(testsupport::FixtureLevel("walk20"), c.taps, 40));
        EXPECT_TRUE(Has(r.dump, std::string("\"clock\":") + (c.shown ? "true" : "false")));
        EXPECT_EQ(h.app.prefs.GetInt(std::string(keys::kClockVis), 0), c.shown ? 1 : 0);
    }
    // The stored switch holds at the next game screen.
    h.app.prefs.SetInt(keys::kClockVis, 1);
    EXPECT_TRUE(Has(h.Run(Hud::Level(testsupport::FixtureLevel("walk20"), "", 3)).dump, "\"clock\":true"));
}

// Level 1 shows its hint and holds the level number back; when the hint cannot be made the
// level number shows in its place (never neither). The first move takes the hint away.
TEST(Hud, LevelOneShowsTheHintOrElseTheLevelNumber) {
    for (bool hintTemplate : {true, false}) {
        SCOPED_TRACE(hintTemplate ? "with the hint" : "without the hint");
        Hud h;
        platform::ui::LayoutLibrary hudOnly;
        if (!hintTemplate) {
            std::ifstream in(std::string(TILECRYPT_SOURCE_ASSETS) + "/Layouts/hud.xml");
            std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            const size_t from = text.find("  <Template name=\"swipeHint\">"), to = text.find("</Template>");
            ASSERT_NE(from, std::string::npos);
            text.erase(from, to + std::string("</Template>").size() - from);
            std::vector<platform::ui::LayoutError> errors;
            ASSERT_TRUE(hudOnly.LoadText(text, "hud.xml", errors));
            platform::ui::LayoutLibrary::current = &hudOnly;
        }
        std::vector<std::pair<bool, bool>> hintAndNumber;
        bool hintsLeft = true;
        HeadlessRun run = Hud::Level(Hud::Tutorial(1, "zarp1 basic movement"), "20 tap Right\n", 60);
        run.afterStep = [&](GameController& gc, long long) {
            hintAndNumber.push_back({GameUI::inst->tutorialShown(), gc.levelNumberVisible});
            hintsLeft = GameUI::showTutorial;
        };
        const HeadlessResult r = h.Run(run);
        ASSERT_GE(hintAndNumber.size(), 30u);
        EXPECT_EQ(hintAndNumber[0], std::make_pair(hintTemplate, !hintTemplate));
        EXPECT_FALSE(hintAndNumber[29].first) << "the first move took the hint away";
        EXPECT_FALSE(hintsLeft) << "and no later level 1 of this process shows it";
        EXPECT_TRUE(Has(r.dump, "\"levelNumber\":{\"visible\":false,\"value\":1,")) << "level 1, faded out by now";
    }
}

// Losing focus in a tutorial level pauses the game and stores the checkpoint (the level index and
// the player's start); leaving for the mode select clears it.
TEST(Hud, LosingFocusStoresTheCheckpointAndLeavingForTheModeSelectClearsIt) {
    Hud h;
    const std::string level = Hud::Tutorial(1, "zarp2 attack and switches");
    HeadlessResult r = h.Run(Hud::Level(level, "10 focus lost\n", 20));
    EXPECT_EQ(h.Checkpoint(), "(1,1)");
    EXPECT_EQ(h.app.prefs.GetInt(std::string(keys::kCheckpointLevel), -1), 1);
    EXPECT_FALSE(h.app.prefs.dirty()) << "flushed at once";
    EXPECT_TRUE(Has(r.dump, "\"Checkpoint save on 1 at (1,1)\""));
    EXPECT_TRUE(Has(r.dump, "\"paused\": true"));

    HeadlessRun leave = Hud::Level(level, "10 focus lost\n", 60);
    leave.afterEveryStep = [](platform::Engine&, long long step) {
        if (step == 15 && GameController::inst) GameController::inst->QuitGame();
    };
    r = h.Run(leave);
    EXPECT_TRUE(Has(r.dump, "\"scene\": \"ModeSelect\""));
    EXPECT_EQ(h.Checkpoint(), "");

    // The endless mode keeps no checkpoint.
    h.app.prefs.DeleteAll();
    HeadlessRun endless = Hud::Level(level, "10 focus lost\n", 20);
    endless.afterStep = [](GameController&, long long step) {
        if (step == 1) GameController::SetMode(GameController::Mode::ENDLESS);
    };
    h.Run(endless);
    EXPECT_EQ(h.Checkpoint(), "");
}

// Closing the app runs no step after it, and a minimised app runs none at all: the checkpoint
// is stored at once, when the back end reports the quit or the minimise.
TEST(Hud, ClosingTheAppStoresTheCheckpointEvenWhenMinimised) {
    for (bool minimised : {false, true}) {
        SCOPED_TRACE(minimised ? "minimised first" : "closed");
        Hud h;
        HeadlessRun run = Hud::Level(Hud::Tutorial(1, "zarp2 attack and switches"), "", 100);
        long long steps = 0;
        run.afterEveryStep = [&](platform::Engine&, long long step) { steps = step; };
        run.appEvents = [&](long long pump, platform::AppEvents& e) {
            if (minimised && pump == 10) e.paused = true;
            if (pump == 15) e.quit = true;
        };
        h.Run(run);
        EXPECT_EQ(steps, minimised ? 10 : 15) << "no step after the minimise or the quit";
        EXPECT_EQ(h.Checkpoint(), "(1,1)");
        EXPECT_FALSE(h.app.prefs.dirty());
    }
}

}  // namespace
}  // namespace tc
