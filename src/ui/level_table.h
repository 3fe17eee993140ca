#pragma once
// The tutorial's 40 levels: their names in play order, the lookups from a name to its level file
// and to its number, the unlock rules and the operations that start a level. Class-level: built
// once by the start-up, used by the mode select, the level select, the game (a won level) and
// the end screens.
//
// Level states are only ever stored for the tutorial, so every reader here reads the tutorial's
// state, whatever mode was played last.
#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>

#include "engine/game_controller.h"
#include "platform/assets.h"

namespace tc {

class LevelSelectUI {
  public:
    static constexpr int32_t LOCKED = 0;
    static constexpr int32_t UNLOCKED = 1;
    static constexpr int32_t COMPLETE = 2;
    static constexpr int32_t LEVELS_PER_PACK = 10;
    static constexpr int32_t LEVEL_COUNT = 40;

    // The tutorial levels in play order; index 0 is level 1. A name is also its level file's
    // name (under "Levels/pack1" to "Levels/pack4") and part of its stored key.
    static const std::array<std::string_view, LEVEL_COUNT> LEVELS;

    // Filled by InitLevels: level name to level file (only levels whose file exists), and level
    // name to index in LEVELS.
    static inline std::map<std::string, platform::TextAsset, std::less<>> DATA_LOOKUP;
    static inline std::map<std::string, int32_t, std::less<>> NUM_LOOKUP;

    // "TUTORIAL" or "ENDLESS": the mode being played.
    static std::string_view currentMode() { return GameController::ModeName(GameController::mode); }

    // Reads every level file under "Levels/pack1" to "Levels/pack4" of assets and applies the
    // start-up unlocks: the first level of every pack, and every level whose predecessor is
    // complete. Once per process, from the start-up.
    // folder is where the pack folders are ("Levels": "Levels/pack1", ...; "": "pack1", ...).
    static void InitLevels(const platform::Assets& assets, std::string_view folder = "Levels");

    // The stored state of a level in a mode (0 when none).
    static int32_t State(std::string_view name, std::string_view mode);
    // The state a level button shows: the tutorial's stored state (level 1 unlocked when none),
    // and locked for a level whose file is missing.
    static int32_t ButtonState(int32_t index);
    static bool Completed(std::string_view name, std::string_view mode);
    // Marks the level complete and unlocks the next; true when it is the last of its pack.
    static bool CompleteLevel(std::string_view name, std::string_view mode);
    // The level is not complete and the next exists and is still locked.
    static bool Skippable(std::string_view name, int32_t index, std::string_view mode);
    // Every level with no stored state becomes unlocked.
    static void UnlockLevels(std::string_view mode);

    // Starts tutorial level n in "Main" (from its stored checkpoint when loadCheckpoint).
    // Refused, with one log line, for an index outside the table or a level whose file is
    // missing.
    static bool PlayLevel(int32_t n, bool loadCheckpoint);
    // The tutorial mode, then PlayLevel.
    static bool SegueLevel(int32_t n, bool loadCheckpoint);
    // The level after the one being played.
    static bool NextLevel();

    // A won tutorial level (the game's hook): complete, then the next level, or "Congrats"
    // after the last of a pack. A level outside the table is stored complete and plays again.
    static void TutorialLevelWon(GameController& gc);

    static void ResetClassState();
};

}  // namespace tc
