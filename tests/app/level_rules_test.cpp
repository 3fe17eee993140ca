// Level files and boards as a player meets them, played through the headless harness: a level
// with no player, a slide on oil with a key held, a camera locked along one axis.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/game_controller.h"
#include "engine/process_state.h"
#include "gfx/lib.h"
#include "platform/atlas.h"
#include "gfx/camera_control.h"
#include "platform/log.h"
#include "../support/scenario.h"

namespace tc {
namespace {

using testsupport::Options;
using testsupport::RunScenario;
using testsupport::Scenario;
using testsupport::ScenarioOptions;

size_t LinesWith(std::string_view text) {
    size_t n = 0;
    for (const std::string& line : platform::Log::Lines()) n += line.find(text) != std::string::npos;
    return n;
}

// The harness refuses such a level at once, with the reason.
TEST(LevelRules, TheHarnessRefusesABoardWithoutAPlayer) {
    const Scenario s = RunScenario(Options("noplayer", "", 30));
    EXPECT_EQ(s.result.status, 3);
    EXPECT_NE(s.result.error.find("has no player"), std::string::npos) << s.result.error;
    EXPECT_EQ(LinesWith("the level has no \"Player\" on its entity layer"), 1u);
}

// In the game the board is built once, says once that there is nothing to play, and holds.
TEST(LevelRules, ABoardWithoutAPlayerIsBuiltOnceAndHolds) {
    ResetProcessState();
    platform::Log::SetEcho(false);
    platform::Atlas atlas;
    Lib lib;
    lib.Fill(atlas);
    Lib::Init(&lib);
    std::ifstream in(std::string(TILECRYPT_FIXTURES) + "/scenarios/noplayer.xml");
    std::stringstream text;
    text << in.rdbuf();
    GameController::selectedLevel = platform::TextAsset{"noplayer.xml", "noplayer", text.str()};
    {
        platform::Stage stage;
        GameController gc(stage);
        gc.StartScene();
        for (int i = 0; i < 30; ++i) gc.Update();
        EXPECT_EQ(gc.player, nullptr);
        gc.EndScene();
    }
    EXPECT_EQ(platform::Log::Count("new game"), 1u);
    EXPECT_EQ(LinesWith("the level has no \"Player\" on its entity layer"), 1u);
    EXPECT_EQ(LinesWith("the board has no player"), 1u);
    ResetProcessState();
}

// Right held from the first frame walks the player onto the oil; the slide leads into the cell
// the skull threatens. The slide is no choice of the player's: it goes on, held key or not.
TEST(LevelRules, ASlideOnOilIsNotVetoedByTheHeldKeyGuard) {
    ScenarioOptions o = Options("oil", "", 40);
    o.script.Press(0, platform::Key::Right);
    const Scenario s = RunScenario(o);
    ASSERT_EQ(s.result.status, 0) << s.result.error;
    ASSERT_EQ(s.at(7).player, Pos(2, 1)) << "on the oil after the first turn";
    bool slid = false;
    for (long long n = 8; n <= 20; ++n) slid = slid || s.at(n).player == Pos(3, 1);
    EXPECT_TRUE(slid) << "still on the oil at step 20: the slide was refused";
}

// On the locked axis (x) the camera keeps the start's coordinate while the player walks away;
// on the free axis (y) it follows.
TEST(LevelRules, TheCameraKeepsTheStartAlongALockedAxis) {
    std::vector<platform::Vec3> cam;
    ScenarioOptions o = Options("locked", "RRRRRRDDDD", 0);
    o.afterStep = [&](GameController& gc, long long) { cam.push_back(gc.stage.camera.position); };
    const Scenario s = RunScenario(o);
    ASSERT_EQ(s.result.status, 0) << s.result.error;
    ASSERT_EQ(s.last().player, Pos(8, 6));
    ASSERT_FALSE(cam.empty());
    for (const platform::Vec3& c : cam) EXPECT_FLOAT_EQ(c.x, cam.front().x);
    EXPECT_FLOAT_EQ(cam.front().x, (2 + 0.5f) * 16);
    EXPECT_LT(cam.back().y, cam.front().y - 40) << "four cells down: the camera followed";
}

}  // namespace
}  // namespace tc
