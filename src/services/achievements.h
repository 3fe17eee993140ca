#pragma once
// The game's thirteen achievements, the counters that lead to some of them, and the one
// operation that unlocks an achievement and reports it to the games service. An achievement is
// unlocked (and reported) at most once per process; the service remembers what is earned.
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace tc {

class Achievements {
  public:
    enum class ID : int32_t {
        GRADUATE = 0,
        ROCKYS = 1,
        FACTORY = 2,
        GRAVEYARD = 3,
        HUNTER = 4,
        SLAYER = 5,
        RICH = 6,
        ICKY = 7,
        MORBID = 8,
        BACON = 9,
        KING = 10,
        CASTLE = 11,
        REANIMATOR = 12,
    };
    static constexpr int32_t COUNT = 13;
    static std::string_view Name(ID id);

    // The tracking names.
    static constexpr std::string_view ENEMIES = "enemies";
    static constexpr std::string_view COINS = "coins";
    static constexpr std::string_view SLIMES = "slimes";
    static constexpr std::string_view SKULLS = "skulls";
    static constexpr std::string_view PIGS = "pigs";

    // Identifiers that override the services' configuration for an achievement; with none the
    // configured one is used, and with that empty "NOT YET IMPLEMENTED".
    static inline std::map<ID, std::string> googleIds;
    static inline std::map<ID, bool> unlocked;
    static inline std::map<std::string, int32_t, std::less<>> tracking;
    static inline std::map<std::string, int32_t, std::less<>> trackingSession;

    // unlocked and tracking start empty; each given name's persistent count is read from the
    // store ("tracking_" + name).
    static void Init(const std::vector<std::string_view>& names = {});
    // The per-run counters start at 0 for each given name.
    static void InitSession(const std::vector<std::string_view>& names = {});
    // Counts one more under name, stores it, and returns the new count. A name not given to
    // Init starts from 0.
    static int32_t Track(std::string_view name);
    // Counts one more under name for this run and returns the new count.
    static int32_t SessionTrack(std::string_view name);
    // Unlocks and reports id, once per process: the line "Achievement! " NAME " " identifier.
    static void Unlock(ID id);

    // A tile killed by a hit: counts a monster that is no longer active and unlocks the kill
    // achievements (HUNTER at 50 and SLAYER at 100 of the run; BACON, ICKY, MORBID at 50 pigs,
    // slimes, skulls). The tile's id and whether it is a monster are what counts.
    static void CountKill(std::string_view id, bool monster, bool active);

    // Empties every table (a fresh process).
    static void ResetClassState();

  private:
    // Hands the unlock to the games service; a failure there is logged and goes no further.
    static void ReportToService(const std::string& identifier);
};

}  // namespace tc
