#pragma once
// Every key the game keeps in the preference store, in one place, with how stored text is read
// back. What owns each key (who reads and writes it, and when) is said beside it.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/pos.h"

namespace tc::keys {

// Integers unless marked text.
inline constexpr std::string_view kUpdateCount = "updateCount";    // start-up: 6 once it is 5 or less
inline constexpr std::string_view kCoinsBest = "coinsBest";        // most coins held in one run
inline constexpr std::string_view kRoomBest = "roomBest";          // best room of runs without paid help
inline constexpr std::string_view kRoomPaidBest = "roomPaidBest";  // best room of runs with paid help
inline constexpr std::string_view kTotalCoins = "totalCoins";      // the purse across runs
inline constexpr std::string_view kPreviousModeSelected = "previousModeSelected";  // text: the mode's name
inline constexpr std::string_view kNewLevels = "newLevels";                // above 1 hides the new-levels mark
inline constexpr std::string_view kSeeTitleFirstTime = "seeTitleFirstTime";  // above 0: title goes to mode select
inline constexpr std::string_view kLastPlayed = "lastPlayed";      // the level index started; -1 none
inline constexpr std::string_view kCheckpointStart = "checkpointStart";  // text: "" or a position "(x,y)"
inline constexpr std::string_view kCheckpointLevel = "checkpointLevel";  // the level of that checkpoint
inline constexpr std::string_view kClockVis = "clockVis";                // 0 or 1: the HUD clock shows
inline constexpr std::string_view kEndlessNotification = "endlessNotification";
inline constexpr std::string_view kMuteSfx = "muteSfx";      // 0 or 1
inline constexpr std::string_view kMuteMusic = "muteMusic";  // 0 or 1
// "tracking_" + a tracking name: a persistent achievement counter.
inline constexpr std::string_view kTrackingPrefix = "tracking_";
// A tutorial level's state: the mode's name followed by the level's name
// ("TUTORIAL" "zarp1 basic movement"): 0 locked, 1 unlocked, 2 complete.
inline std::string LevelKey(std::string_view modeName, std::string_view levelName) {
    return std::string(modeName) + std::string(levelName);
}
inline std::string TrackingKey(std::string_view name) {
    return std::string(kTrackingPrefix) + std::string(name);
}

// The number of tutorial levels, so of valid level indexes 0..39.
inline constexpr int32_t kTutorialLevels = 40;

// Reads a stored position "(x,y)": the first and last characters are dropped and the rest split
// at the comma; a part that is no number reads as 0. Empty text is no position; text with no
// comma (one character, say) is none either, and says why in why.
std::optional<Pos> ParseStoredPos(std::string_view text, std::string* why = nullptr);
// The text a position is stored as: "(x,y)".
std::string StoredPos(Pos p);

}  // namespace tc::keys
