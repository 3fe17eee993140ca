#pragma once
// The settings of the games services: the identifiers of the two leaderboards and the thirteen
// achievements, and the address the more-games button opens. Identifiers are opaque text: the
// local services store them as given, and a games service reached later gets the ones issued for
// it by putting them here. There is no settings file; the defaults below are the game's.
#include <array>
#include <cstddef>
#include <string>
#include <string_view>

#include "core/game_name.h"

namespace tc {

// The achievements in the order of their numbers (the number indexes achievementIds).
inline constexpr std::array<std::string_view, 13> kAchievementNames = {
    "GRADUATE", "ROCKYS", "FACTORY", "GRAVEYARD", "HUNTER", "SLAYER",     "RICH",
    "ICKY",     "MORBID", "BACON",   "KING",      "CASTLE", "REANIMATOR",
};
inline constexpr std::size_t kAchievementCount = kAchievementNames.size();

struct ServicesConfig {
    // The board of ordinary endless runs, and of runs in which coins were spent.
    std::string leaderboardId = "lb_highscore";
    std::string paidLeaderboardId = "lb_highscore_gold";
    // By achievement number (kAchievementNames).
    std::array<std::string, kAchievementCount> achievementIds = {
        "ach_graduate", "ach_rockys", "ach_factory",    "ach_graveyard", "ach_hunter",
        "ach_slayer",   "ach_rich",   "ach_icky",       "ach_morbid",    "ach_bacon",
        "ach_king",     "ach_castle", "ach_reanimator",
    };
    // The maker's page of games: configuration with no default. Empty, the screens hide the
    // button that opens it; whatever is set is checked like any other link before it is opened.
    std::string moreGamesUrl;
    // The game's own page, which the share messages end with.
    std::string webAddress = "https://tilecrypt.example/";

    // The identifier of achievement number n ("" outside 0..12).
    std::string_view AchievementId(int n) const;
};

}  // namespace tc
