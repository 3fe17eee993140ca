#pragma once
// Turn-by-turn records of a scenario run for the tests of monsters and board objects: the player,
// the live actors and the danger cells after each turn, and the run that takes them with the
// checkpoint wired as a plain tile (the player steps back over its start in many fixture boards,
// which would otherwise restart the level).
#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "../support/scenario.h"
#include "actors/actor.h"
#include "actors/player.h"
#include "board/catalogue.h"
#include "board/map.h"
#include "engine/game_controller.h"
#include "engine/wiring.h"
#include "gfx/anim.h"

namespace testsupport {

using Cells = std::vector<tc::Pos>;

// Row by row, left to right within a row.
inline void SortCells(Cells& c) {
    std::sort(c.begin(), c.end(), [](tc::Pos a, tc::Pos b) { return a.y != b.y ? a.y < b.y : a.x < b.x; });
}

// The cells a layer holds a tile on, sorted.
inline Cells CellsOf(const tc::Map::Layer& layer) {
    Cells out;
    for (const auto& [p, t] : layer)
        if (t) out.push_back(p);
    SortCells(out);
    return out;
}

// True when some cell stands in `cells` twice.
inline bool AnyCellTwice(Cells cells) {
    SortCells(cells);
    return std::adjacent_find(cells.begin(), cells.end()) != cells.end();
}

inline bool Has(const std::vector<std::string>& v, const std::string& s) {
    return std::find(v.begin(), v.end(), s) != v.end();
}

// "id@(x,y)".
inline std::string Label(const tc::Tile& t) { return t.id + "@" + t.pos.ToString(); }

// "id@(x,y):scene", the scene empty without an animation.
inline std::string LabelWithScene(const tc::Actor& a) { return Label(a) + ":" + (a.anim ? a.anim->name : ""); }

// The live actors of both sides as "id@(x,y)", enemies first, in list order.
inline std::vector<std::string> LiveActors(const tc::Map& m) {
    std::vector<std::string> out;
    for (const auto* list : {&m.enemyActors, &m.playerActors})
        for (const tc::Actor* a : *list)
            if (a->active) out.push_back(Label(*a));
    return out;
}

// The live enemies in list order, as `Label` or `LabelWithScene` has them.
inline std::vector<std::string> LiveEnemies(const tc::Map& m, bool withScene) {
    std::vector<std::string> out;
    for (const tc::Actor* a : m.enemyActors)
        if (a->active) out.push_back(withScene ? LabelWithScene(*a) : Label(*a));
    return out;
}

// What every turn record holds: where the player is, whether it lives, and the threatened cells.
struct TurnBase {
    tc::Pos player;
    bool playerActive = true;
    Cells danger;  // sorted
};

inline void TakeTurnBase(const tc::GameController& gc, TurnBase& t) {
    if (const tc::Player* p = gc.PlayerActor()) {
        t.player = p->pos;
        t.playerActive = p->active;
    }
    for (const auto& [p, on] : gc.map->dangerMap)
        if (on) t.danger.push_back(p);
    SortCells(t.danger);
}

// When a turn record is taken.
enum class TurnEnd {
    // Each time the action count moves on and the controller is idle again.
    kIdle,
    // Each time the action count moves on to an odd count outside the player's turn: the end of
    // the enemies' half, the death pause included.
    kEnemyHalf,
};

using StepHook = std::function<void(tc::GameController&, long long)>;

// Plays moves on a fixture level with the checkpoint as a plain tile. `onTurn` is called with
// the board at each end of a turn as `rule` has it; `afterStep` after every step, the map there
// or not, after the turn's record is taken.
inline Scenario PlayTurns(const std::string& level, const std::string& moves, TurnEnd rule,
                          const std::function<void(const tc::GameController&)>& onTurn,
                          const StepHook& afterStep = {}) {
    tc::WiringGuard wiring;
    tc::SetClassFactory("Checkpoint", nullptr);
    int32_t lastAction = -1;
    ScenarioOptions o = Options(level, moves);
    o.afterStep = [&](tc::GameController& gc, long long n) {
        if (gc.map) {
            if (lastAction < 0) lastAction = gc.actionCount;
            if (gc.actionCount != lastAction) {
                if (rule == TurnEnd::kIdle && gc.state == tc::GameController::State::IDLE) {
                    lastAction = gc.actionCount;
                    onTurn(gc);
                } else if (rule == TurnEnd::kEnemyHalf && gc.state != tc::GameController::State::PLAYER_TURN) {
                    lastAction = gc.actionCount;
                    if (gc.actionCount % 2 == 1) onTurn(gc);
                }
            }
        }
        if (afterStep) afterStep(gc, n);
    };
    return RunScenario(o);
}

}  // namespace testsupport
