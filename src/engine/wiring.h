#pragma once
// The game's wiring: every hook through which a lower folder reaches a part above it (a hook
// with nothing installed is skipped). That is the tile catalogue's rows, the tile factory hook, the
// controller's, the map's and the actors' seams, the player's HUD and its input and swipe
// sources. One object holds all of it, so one call installs the game's own and one guard saves
// and restores it around a scope (tests stand in for parts this way). Wiring is not run state:
// ResetProcessState leaves it as it is.
#include <vector>

#include "actors/actor.h"
#include "actors/player.h"
#include "board/catalogue.h"
#include "board/map.h"
#include "board/tile.h"
#include "dungeon/room.h"
#include "furniture/gate.h"
#include "engine/game_controller.h"

namespace platform {
class Input;
}

namespace tc {

struct Wiring {
    std::vector<KindRow> kinds;
    Tile::Factory createTile = nullptr;
    ControllerSeams controller;
    MapSeams map;
    ActorSeams actor;
    PlayerSeams hud;
    GateSeams gate;
    RoomSeams room;
    const platform::Input* input = nullptr;
    const Tile::Dir* swipe = nullptr;

    // What is installed now.
    static Wiring Current();
    // Installs this wiring in place of the current one.
    void Install() const;

    // Installs the game's own wiring: the board's catalogue rows and every folder's kinds, the
    // catalogue as the tile factory, the camera hooks of the actors, no input, and every other
    // seam empty (the parts behind them install their own when they are built).
    static void InstallGame();
};

// Saves the wiring and installs the game's own; the saved wiring comes back at the end of the
// scope, whatever the scope changed.
class WiringGuard {
  public:
    WiringGuard();
    ~WiringGuard();
    WiringGuard(const WiringGuard&) = delete;
    WiringGuard& operator=(const WiringGuard&) = delete;

  private:
    Wiring saved_;
};

}  // namespace tc
