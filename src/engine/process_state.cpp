/*
 * Puts the state shared across the game's classes back to its starting values, partly through each
 * class's own reset and partly by assigning static members directly. Resets registered through
 * AddStateReset run after all of these. The registered list itself is never emptied, so one
 * registration serves every later call.
 */
#include "engine/process_state.h"

#include <vector>

#include "actors/actor.h"
#include "audio/sound_manager.h"
#include "board/map.h"
#include "board/tile.h"
#include "core/rng.h"
#include "dungeon/room.h"
#include "engine/game_controller.h"
#include "furniture/kinds.h"
#include "services/achievements.h"
#include "services/saved_progress.h"
#include "gfx/anim.h"
#include "gfx/camera_control.h"
#include "gfx/depth_sorter.h"
#include "gfx/gfx.h"
#include "gfx/lib.h"
#include "platform/log.h"
#include "platform/node.h"
#include "platform/ui/canvas.h"
#include "platform/ui/time_of_day.h"

namespace tc {

namespace {

// The list is a function-local static, built on first use. A static initialiser in another source
// file can therefore add to it, whatever order the files are initialised in.
std::vector<StateReset>& StateResets() {
    static std::vector<StateReset> resets;
    return resets;
}

}  // namespace

bool AddStateReset(StateReset reset) {
    // A null reset is dropped here, so the loop in ResetProcessState can call each entry without a
    // check.
    if (reset) StateResets().push_back(reset);
    return true;
}

void ResetProcessState() {
    Rng::Reset();
    platform::Node::ResetSerials();
    platform::Log::Clear();
    Lib::Reset();
    Anim::ResetClassState();
    CameraControl::ResetClassState();

    Tile::itemCount = 0;
    Map::SetCurrent(nullptr);
    Tile::gc = nullptr;
    Tile::objPos = {};

    Actor::ActorSorter::target = {};
    ResetFurnitureState();
    Room::ResetClassState();

    GameController::ResetClassState();
    Achievements::ResetClassState();
    SavedProgress::store = nullptr;
    Map::ResetClassState();
    Gfx::ResetClassState();
    DepthSorter::ResetClassState();
    SoundManager::ResetClassState();

    // The UI toolkit: pointers, capture, focus and the focus mark; the system's clock.
    platform::ui::UiSystem::Reset();
    platform::ui::WallClock::Set(nullptr);
    for (StateReset reset : StateResets()) reset();
}

}  // namespace tc
