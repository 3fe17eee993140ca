// The solver: its three outcomes on small levels, the digest that tells boards apart, and every
// shipped level's stored solution winning through the headless harness.
#include "app/solver.h"
#include "app/board_digest.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>

#include "../support/scenario.h"
#include "app/check_level.h"
#include "app/level_text.h"

namespace tc {
namespace {

namespace fs = std::filesystem;

std::string Level(const std::string& name) {
    return std::string(TILECRYPT_FIXTURES) + "/levels/" + name;
}

TEST(Solver, FindsAShortestWinOrSaysThereIsNone) {
    platform::Log::SetEcho(false);
    struct Case {
        std::string level;
        uint64_t maxStates;
        SolveResult::Outcome outcome;
        size_t length;
        int status;
    };
    const std::vector<Case> cases{
        {"maze.lvl", 1000, SolveResult::Outcome::FOUND, 8, 0},
        {"walled_in.lvl", 1000, SolveResult::Outcome::NONE, 0, 4},
        {"maze.lvl", 5, SolveResult::Outcome::BUDGET, 0, 5},
        {"no_such_level.lvl", 1000, SolveResult::Outcome::BAD_LEVEL, 0, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.level + " " + std::to_string(c.maxStates));
        SolveSettings s;
        s.level = Level(c.level);
        s.maxStates = c.maxStates;
        const SolveResult r = Solve(testsupport::ScenarioApp(), s);
        EXPECT_EQ(r.outcome, c.outcome) << r.error;
        EXPECT_EQ(r.moves.size(), c.length) << r.moves;
        std::string text;
        EXPECT_EQ(PrintSolveResult(r, s, text), c.status) << text;
    }
}

// The dump without what differs between two ways to the same board: counts of frames and turns,
// the generator, the log, where sprites and the camera are on their way, sprite numbers.
std::string Comparable(std::string dump) {
    for (const char* key : {"frame", "frameCount", "turnCount", "actionCount", "rng"})
        dump = std::regex_replace(dump, std::regex("\n  \"" + std::string(key) + "\": [^\n]*"), "");
    dump = std::regex_replace(dump, std::regex("\"log\": \\[[\\s\\S]*?\n  \\],"), "");
    dump = std::regex_replace(dump, std::regex("\"spriteX\":[^,]*,\"spriteY\":[^}]*"), "");
    dump = std::regex_replace(dump, std::regex("\"camera\": [^\n]*"), "");
    // The number of the actor's sprite object in the pool.
    dump = std::regex_replace(dump, std::regex(",\"itemNum\":[0-9]+"), "");
    return dump;
}

TEST(Solver, BoardsWithOneDigestAreOneBoard) {
    platform::Log::SetEcho(false);
    for (const std::string& level : {Level("maze.lvl"), testsupport::FixtureLevel("switch_soft"),
                                    testsupport::FixtureLevel("marching_turner")}) {
        SCOPED_TRACE(level);
        std::map<uint64_t, std::pair<std::string, std::string>> seen;  // digest -> text, dump
        std::vector<std::string> strings{""};
        for (size_t n = 0; n < 3; ++n)
            for (size_t i = 0, end = strings.size(); i < end; ++i)
                if (strings[i].size() == n)
                    for (char m : std::string("URDL")) strings.push_back(strings[i] + m);
        size_t distinct = 0;
        for (const std::string& moves : strings) {
            HeadlessRun run;
            run.level = level;
            run.seed = 7;
            run.moves = moves;
            std::string text;
            uint64_t digest = 0;
            run.atEnd = [&](GameController& gc) {
                text = BoardDigestText(gc, false);
                digest = BoardDigest(gc, false);
            };
            const HeadlessResult r = RunHeadless(testsupport::ScenarioApp(), run);
            ASSERT_EQ(r.status, 0) << r.error;
            auto [it, added] = seen.try_emplace(digest, text, Comparable(r.dump));
            if (added) {
                ++distinct;
                continue;
            }
            SCOPED_TRACE(moves);
            EXPECT_EQ(it->second.first, text);
            EXPECT_EQ(it->second.second, Comparable(r.dump));
        }
        // Bumps and walks back make some strings meet, and the rest stay apart.
        EXPECT_GT(distinct, 3u);
        EXPECT_LT(distinct, strings.size());
    }
}

// Every shipped level (assets/Levels/packN/NAME.xml) has its source beside the packs
// (Levels/source/packN/NAME.lvl) that converts to exactly that XML, a stored solution
// (NAME.moves) that wins through the harness, and no problem in --check-level. With no level
// shipped yet the fixture tree of the same shape is checked.
TEST(ShippedLevels, EachHasItsSourceAndAStoredSolutionThatWins) {
    platform::Log::SetEcho(false);
    auto levelsUnder = [](const fs::path& root) {
        std::vector<fs::path> xmls;
        if (!fs::is_directory(root)) return xmls;
        for (const auto& pack : fs::directory_iterator(root))
            if (pack.is_directory() && pack.path().filename().string().rfind("pack", 0) == 0)
                for (const auto& f : fs::directory_iterator(pack.path()))
                    if (f.path().extension() == ".xml") xmls.push_back(f.path());
        std::sort(xmls.begin(), xmls.end());
        return xmls;
    };
    fs::path root = fs::path(TILECRYPT_SOURCE_ASSETS) / "Levels";
    std::vector<fs::path> levels = levelsUnder(root);
    if (levels.empty()) {
        root = fs::path(TILECRYPT_FIXTURES) / "levels/shipped/Levels";
        levels = levelsUnder(root);
    }
    ASSERT_FALSE(levels.empty());
    auto read = [](const fs::path& p) {
        std::ifstream in(p, std::ios::binary);
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    };
    for (const fs::path& xml : levels) {
        SCOPED_TRACE(xml.string());
        const fs::path source = root / "source" / xml.parent_path().filename() / xml.stem();
        const fs::path lvl = source.string() + ".lvl", moves = source.string() + ".moves";
        ASSERT_TRUE(fs::is_regular_file(lvl)) << "no source " << lvl;
        ASSERT_TRUE(fs::is_regular_file(moves)) << "no stored solution " << moves;

        std::string converted;
        std::vector<LevelTextError> errors;
        ASSERT_TRUE(LevelFileToXml(read(lvl), lvl.string(), converted, errors)) << errors.front().ToString();
        EXPECT_EQ(converted, read(xml)) << "the XML is not what its source converts to";

        // The stored moves: lines of U, R, D, L; "#" starts a comment line.
        std::string solution;
        std::istringstream lines(read(moves));
        for (std::string line; std::getline(lines, line);)
            if (line.rfind('#', 0) != 0)
                for (char c : line)
                    if (c != ' ' && c != '\r') solution += c;
        ASSERT_FALSE(solution.empty());
        HeadlessRun run;
        run.level = xml.string();
        run.seed = 7;
        run.moves = solution;
        run.dump = false;
        bool won = false;
        run.stopWhen = [&](GameController& gc, long long) {
            won = won || gc.state == GameController::State::WIN;
            return won;
        };
        const HeadlessResult r = RunHeadless(testsupport::ScenarioApp(), run);
        ASSERT_EQ(r.status, 0) << r.error;
        EXPECT_TRUE(won) << "the stored solution does not reach the exit";

        std::ostringstream report;
        EXPECT_EQ(CheckLevel(xml.string(), report), 0) << report.str();
    }
}

}  // namespace
}  // namespace tc
