#pragma once
// Switches, the wiring of the puzzle levels: a switch is pressed when a qualifying board object
// stands on it (or, for a kill switch, when the tile that owns it dies) and then powers its
// targets. Switches chain into groups: a master powers its targets only while every one of its
// slaves is powered too. A switch with lookAt shows its targets through the camera before they
// change, until the same targets have been shown twice.
//
// The board makes switches itself (every tile's kill switch, the map's area switches, the level
// file's switch connections), so the class lives with the board; what switches power (doors,
// surprises) is furniture.
#include <cstdint>
#include <optional>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "board/map.h"
#include "board/tile.h"

namespace tc {

class Switch : public Tile {
  public:
    enum class State { UP = 0, DOWN = 1 };
    enum class Mode { SOFT = 0, HARD = 1, KILL = 2, TOGGLE = 3, TIMER = 4, AREA = 5 };

    // The id picks the mode: "SoftSwitch" soft, "HardSwitch" and "SecretSwitch" hard (the
    // secret one silent and drawn blank), "KillSwitch" kill, "AreaSwitch" area (both silent
    // and unseen). On the entity layer.
    Switch(std::string_view name, int32_t x, int32_t y);
    // Joins the map: its animation, the step trigger on its own cell and the coverable list,
    // as its id asks.
    void OnMade() override;

    // Sets covered to entering when t may press this switch: the player only for area and
    // secret switches, any tile for a soft switch, else a tile of the player's team that is
    // not collectible. A tile that may not press it changes nothing.
    void StepTrigger(Tile* t, bool entering);
    // Registers the step trigger on cell p (an area switch's cells), once per cell; each is
    // recorded in triggers.
    void AddTrigger(Pos p);
    // Evaluates the switch: a look-at first when it has lookAt, then the press or release.
    void CheckCovered() override;
    // Drops gone tiles from the targets, the master and the slaves.
    void ForgetTiles(const TileSet& gone) override;
    void Activate();
    void Deactivate();
    // Hands power (and not forcePowerOff) to every live target, in list order.
    void ApplyPowerState(bool forcePowerOff);
    // No slaves, or every slave is powered.
    bool SlaveCheck() const;
    // Whether the whole group would be powered; activating: this switch is about to be.
    bool GroupPowered(bool activating) const;
    // Joins master's group; lookAt spreads over the group.
    void Enslave(Switch* master);
    void propagateLookAt(bool value);
    // The scene of the switch's animation for its state (soft, hard) or power (toggle).
    void UpdateAnim();

    State state = State::UP;
    bool power = false;
    Mode mode = Mode::SOFT;
    int32_t count = 0;  // countdown of a timer switch
    int32_t delay = 0;
    bool covered = false;
    bool silent = false;
    std::vector<Tile*> targets;
    Switch* master = nullptr;
    std::optional<std::vector<Switch*>> slaves;
    // Area switches: the step trigger of each cell of the area, removed when it activates.
    std::unordered_map<Pos, Map::StepTrigger> triggers;
    // How many times the switch has gone down.
    int32_t pressCount = 0;

  private:
    Map::StepTrigger OwnTrigger();
    // The grid distance to the player, for the press sound.
    int32_t DistToPlayer() const;
};

}  // namespace tc
