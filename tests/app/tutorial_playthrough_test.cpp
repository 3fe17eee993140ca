// The tutorial played through in one process from a fresh store: the title, the mode select and
// its tutorial button lead into level 1, and every shipped level's stored solution is played in
// table order, each level reached through the game's own flow (a win plays the next level; the
// tenth level of a pack shows the congratulations screen, whose next button plays the next one).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "../support/front_end_app.h"
#include "app/harness.h"
#include "core/rng.h"
#include "core/stored_keys.h"
#include "engine/game_controller.h"
#include "platform/input_script.h"
#include "services/achievements.h"
#include "ui/level_table.h"
#include "ui/transition_canvas.h"

namespace tc {
namespace {

namespace fs = std::filesystem;

const fs::path kLevels = fs::path(TILECRYPT_SOURCE_ASSETS) / "Levels";

// The stored solution of a table level, or "" when the level has no shipped XML with moves.
std::string StoredMoves(std::string_view name) {
    for (int pack = 1; pack <= LevelSelectUI::LEVEL_COUNT / LevelSelectUI::LEVELS_PER_PACK; ++pack) {
        const std::string folder = "pack" + std::to_string(pack);
        if (!fs::exists(kLevels / folder / (std::string(name) + ".xml"))) continue;
        std::ifstream in(kLevels / "source" / folder / (std::string(name) + ".moves"));
        std::string line;
        while (std::getline(in, line))
            if (!line.empty() && line[0] != '#') return line;
    }
    return {};
}

// What the run saw at one congratulations screen.
struct Congrats {
    int afterLevel = -1;  // the completed level's index
    bool graduate = false;
    bool king = false;
};

bool Unlocked(Achievements::ID id) {
    auto it = Achievements::unlocked.find(id);
    return it != Achievements::unlocked.end() && it->second;
}

TEST(TutorialPlaythrough, EveryShippedLevelIsWonInTableOrderThroughTheGamesOwnFlow) {
    // The levels from the first up to the first one not shipped yet.
    std::vector<std::string> moves;
    for (std::string_view name : LevelSelectUI::LEVELS) {
        std::string m = StoredMoves(name);
        if (m.empty()) break;
        moves.push_back(std::move(m));
    }
    const int count = int(moves.size());
    ASSERT_EQ(count, LevelSelectUI::LEVEL_COUNT) << "every level of the table is shipped with its solution";
    const bool all = count == LevelSelectUI::LEVEL_COUNT;

    testsupport::FrontEndApp f("tilecrypt-playthrough");
    f.app.levelAssets.SetRoot(kLevels);
    // The only thing in the store: the title has been seen, so it leads to the mode select.
    f.app.prefs.SetInt(keys::kSeeTitleFirstTime, 1);

    HeadlessRun run;
    run.scene = "Intro";
    // The solver proves the stored solutions with seed 7 on a run that opens on the level.
    run.seed = 7;
    run.reseedEachLevel = true;
    run.frames = 60000;   // a bound only: the run ends on the screen after the last level
    run.allFrames = true;
    for (const std::string& m : moves) run.moves += m;
    std::string error;
    // Skip the intro; the title's click-through; focus and press the tutorial button.
    ASSERT_TRUE(platform::ParseInputScript("5 tap Return\n60 tap Return\n110 tap Return\n115 tap Return\n", "script",
                                           run.script, error))
        << error;

    std::vector<std::string> scenes;
    std::vector<int> played;          // level indices in the order their boards came up
    std::vector<std::string> unlock;  // per level started: why its unlock is wrong, "" when right
    std::vector<Congrats> congrats;
    bool died = false;
    bool congratsReady = false;  // the congratulations screen is up and no transition runs
    int pressedAt = -1;          // the step the next button's key went down on, -1 when held by no one
    run.afterEveryStep = [&](platform::Engine& e, long long) {
        const std::string& scene = e.scenes.ActiveName();
        const bool settled = !TransitionCanvas::Running() && !e.scenes.loading();
        if (scenes.empty() || scenes.back() != scene) {
            scenes.push_back(scene);
            if (scene == "Congrats")
                congrats.push_back({GameController::selectedLevelN, Unlocked(Achievements::ID::GRADUATE),
                                    Unlocked(Achievements::ID::KING)});
        }
        if (scene == "Main" && GameController::inst && (played.empty() || played.back() != GameController::selectedLevelN)) {
            const int n = GameController::selectedLevelN;
            played.push_back(n);
            std::string why;
            const auto state = [&](int i) {
                return f.app.prefs.GetInt(keys::LevelKey("TUTORIAL", LevelSelectUI::LEVELS[size_t(i)]), 0);
            };
            if (state(n) < LevelSelectUI::UNLOCKED) why += "locked when played; ";
            if (n > 0 && state(n - 1) != LevelSelectUI::COMPLETE) why += "the level before is not stored complete; ";
            if (n < LevelSelectUI::LEVELS_PER_PACK && Unlocked(Achievements::ID::GRADUATE)) why += "GRADUATE already; ";
            if (n < 2 * LevelSelectUI::LEVELS_PER_PACK && Unlocked(Achievements::ID::KING)) why += "KING already; ";
            unlock.push_back(why);
        }
        congratsReady = scene == "Congrats" && settled;
        // The end: the last level is stored complete and the screen the rules give after it is up.
        const bool lastDone =
            f.app.prefs.GetInt(keys::LevelKey("TUTORIAL", LevelSelectUI::LEVELS[size_t(count - 1)]), 0) ==
            LevelSelectUI::COMPLETE;
        if (lastDone && pressedAt < 0) {
            // Past the end of a pack the next level would be one not shipped yet.
            const bool packEnd = count % LevelSelectUI::LEVELS_PER_PACK == 0;
            if (!packEnd || (settled && scene == (all ? "Title" : "Congrats"))) e.RequestQuit();
        }
    };
    run.afterStep = [&](GameController& gc, long long) {
        if (gc.PlayerActor() && !gc.PlayerActor()->active) died = true;
    };
    // The congratulations screen's next button is its back key: pressed once the screen is up,
    // let go on the next step.
    run.feed = [&](long long step, platform::Input& input) {
        if (pressedAt >= 0) {
            input.SetKey(platform::Key::Escape, false);
            pressedAt = -1;
            return;
        }
        if (!congratsReady) return;
        const bool lastDone =
            f.app.prefs.GetInt(keys::LevelKey("TUTORIAL", LevelSelectUI::LEVELS[size_t(count - 1)]), 0) ==
            LevelSelectUI::COMPLETE;
        if (lastDone && !all) return;  // stay on the screen after the last shipped level
        input.SetKey(platform::Key::Escape, true);
        pressedAt = int(step);
        congratsReady = false;
    };

    const HeadlessResult r = RunHeadless(f.app, run);
    ASSERT_EQ(r.status, 0) << r.error;
    EXPECT_LT(r.steps, run.frames) << "the run ended on the screen after the last level";
    EXPECT_FALSE(died) << "a stored solution lost a life";

    ASSERT_GE(scenes.size(), 4u);
    EXPECT_EQ((std::vector<std::string>(scenes.begin(), scenes.begin() + 4)),
              (std::vector<std::string>{"Intro", "Title", "ModeSelect", "Main"}));

    std::vector<int> want;
    for (int i = 0; i < count; ++i) want.push_back(i);
    EXPECT_EQ(played, want) << "the levels came up in table order, each once";
    for (size_t i = 0; i < unlock.size(); ++i) EXPECT_EQ(unlock[i], "") << "level " << played[i] + 1;
    for (int i = 0; i < count; ++i)
        EXPECT_EQ(f.app.prefs.GetInt(keys::LevelKey("TUTORIAL", LevelSelectUI::LEVELS[size_t(i)]), 0),
                  LevelSelectUI::COMPLETE)
            << LevelSelectUI::LEVELS[size_t(i)];

    // A congratulations screen after every tenth level and no other; GRADUATE comes with the
    // first, KING with the second.
    std::vector<int> packEnds;
    for (int i = LevelSelectUI::LEVELS_PER_PACK - 1; i < count; i += LevelSelectUI::LEVELS_PER_PACK) packEnds.push_back(i);
    std::vector<int> seen;
    for (const Congrats& c : congrats) seen.push_back(c.afterLevel);
    EXPECT_EQ(seen, packEnds);
    ASSERT_EQ(congrats.size(), 4u);
    EXPECT_TRUE(congrats[0].graduate);
    EXPECT_FALSE(congrats[0].king) << "KING is for the later packs";
    EXPECT_TRUE(congrats[1].king);
    EXPECT_TRUE(r.dump.find("Achievement! GRADUATE") != std::string::npos);
    if (all) {
        EXPECT_EQ(scenes.back(), "Title") << "the screen after level 40 leads to the title";
    }
}

// The generator as each new board of a run came up (the first step its controller is seen).
std::vector<uint32_t> GeneratorAtEachBoard(testsupport::FrontEndApp& f, HeadlessRun run) {
    std::vector<uint32_t> out;
    const GameController* last = nullptr;
    run.afterStep = [&](GameController& gc, long long) {
        if (&gc != last) out.push_back(Rng::r);
        last = &gc;
    };
    const HeadlessResult r = RunHeadless(f.app, run);
    EXPECT_EQ(r.status, 0) << r.error;
    return out;
}

TEST(TutorialPlaythrough, ReseedingEachLevelStartsTheNextLevelAsARunOpenedOnIt) {
    testsupport::FrontEndApp f("tilecrypt-reseed");
    HeadlessRun opened;
    opened.level = (fs::path(TILECRYPT_FIXTURES) / "tutorial/pack1/zarp2 attack and switches.xml").string();
    opened.seed = 7;
    opened.frames = 2;
    const std::vector<uint32_t> fresh = GeneratorAtEachBoard(f, opened);
    ASSERT_EQ(fresh.size(), 1u);

    // Level 1 won by three steps right; level 2 follows.
    HeadlessRun won;
    won.level = (fs::path(TILECRYPT_FIXTURES) / "tutorial/pack1/zarp1 basic movement.xml").string();
    won.seed = 7;
    won.moves = "RRR";
    won.frames = 300;
    won.allFrames = true;
    const std::vector<uint32_t> plain = GeneratorAtEachBoard(f, won);
    ASSERT_EQ(plain.size(), 2u);
    EXPECT_NE(plain[1], fresh[0]) << "without the reseed the generator runs on from level 1";
    won.reseedEachLevel = true;
    const std::vector<uint32_t> reseeded = GeneratorAtEachBoard(f, won);
    ASSERT_EQ(reseeded.size(), 2u);
    EXPECT_EQ(reseeded[1], fresh[0]);
}

}  // namespace
}  // namespace tc
