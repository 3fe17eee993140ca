#pragma once
// Scenario runs: a fixture level, a seed and moves played through the headless harness, with
// the controller's state recorded after every step. One app (asset root and atlas) serves every
// run; each run starts from a clean process state.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "actors/actor.h"
#include "actors/player.h"
#include "app/app.h"
#include "app/harness.h"
#include "board/map.h"
#include "engine/game_controller.h"
#include "platform/atlas_builder.h"
#include "platform/log.h"
#include "platform/sprite_format.h"

namespace testsupport {

// What one step left behind.
struct Step {
    long long step = 0;  // from 1
    tc::GameController::State state = tc::GameController::State::IDLE;
    int32_t turnCount = 0;
    int32_t actionCount = 0;
    int32_t frameCount = 0;
    int32_t moveCount = 0;
    bool hasPlayer = false;
    tc::Pos player;
    bool playerActive = false;
    tc::Actor::State playerState = tc::Actor::State::IDLE;
    float dangerRight = 0;  // the fade of the danger cross right of the player
    int32_t dangerCount = 0;
    // The board's actors of both teams, "id@(x,y)" for live ones, in list order.
    std::vector<std::string> actors;
    size_t newGames = 0;  // "new game" lines so far
    const tc::Map* map = nullptr;  // the board of this step (compare only; it may be gone)
};

struct Scenario {
    tc::HeadlessResult result;
    std::vector<Step> steps;
    // The step record of step n (1-based).
    const Step& at(long long n) const { return steps.at(size_t(n - 1)); }
    const Step& last() const { return steps.back(); }
};

inline std::string FixtureLevel(const std::string& name) {
    return std::string(TILECRYPT_FIXTURES) + "/scenarios/" + name + ".xml";
}

// The app every scenario runs in: the source tree's assets and atlas, built once.
inline tc::AppContext& ScenarioApp() {
    static std::unique_ptr<tc::AppContext> app = [] {
        auto a = std::make_unique<tc::AppContext>();
        a->assets.SetRoot(TILECRYPT_SOURCE_ASSETS);
        std::vector<platform::SpriteError> errors;
        a->atlas = platform::BuildAtlas(platform::ReadSpriteFolder(a->assets.root() + "/sprites", errors), errors);
        return a;
    }();
    return *app;
}

struct ScenarioOptions {
    std::string level;  // a fixture name (tests/fixtures/scenarios/NAME.xml), or empty
    std::string moves;
    long long frames = 0;
    std::optional<uint32_t> seed = 7;
    platform::InputScript script;
    // Also called after every step, after the record is taken.
    std::function<void(tc::GameController& gc, long long step)> afterStep;
};

inline ScenarioOptions Options(std::string level, std::string moves = {}, long long frames = 0) {
    ScenarioOptions o;
    o.level = std::move(level);
    o.moves = std::move(moves);
    o.frames = frames;
    return o;
}

inline Scenario RunScenario(const ScenarioOptions& o) {
    platform::Log::SetEcho(false);
    Scenario s;
    tc::HeadlessRun run;
    run.level = o.level.empty() ? std::string() : FixtureLevel(o.level);
    run.seed = o.seed;
    run.moves = o.moves;
    run.frames = o.frames;
    run.script = o.script;
    run.afterStep = [&](tc::GameController& gc, long long n) {
        Step st;
        st.step = n;
        st.state = gc.state;
        st.turnCount = gc.turnCount;
        st.actionCount = gc.actionCount;
        st.frameCount = gc.frameCount;
        st.moveCount = gc.moveCount;
        st.map = gc.map.get();
        if (const tc::Player* p = gc.PlayerActor()) {
            st.hasPlayer = true;
            st.player = p->pos;
            st.playerActive = p->active;
            st.playerState = p->state;
            st.dangerRight = p->dangerFade[tc::Tile::RIGHT];
            st.dangerCount = p->dangerCount;
        }
        if (gc.map) {
            for (const auto* list : {&gc.map->enemyActors, &gc.map->playerActors})
                for (const tc::Actor* a : *list)
                    if (a->active) st.actors.push_back(a->id + "@" + a->pos.ToString());
        }
        st.newGames = platform::Log::Count("new game");
        s.steps.push_back(std::move(st));
        if (o.afterStep) o.afterStep(gc, n);
    };
    s.result = tc::RunHeadless(ScenarioApp(), run);
    return s;
}

}  // namespace testsupport
