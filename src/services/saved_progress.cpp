/*
 * Reads and writes the game's preferences through one shared store pointer, which may be null:
 * reads then give their default and writes do nothing. The checkpoint and last-played readers sit
 * on top of Int and Text and turn away values that do not parse or are out of range. CheckStored
 * asks the store directly and logs such values; it changes nothing stored, so the readers still
 * have to reject them on each call.
 */
#include "services/saved_progress.h"

#include <array>

#include "core/stored_keys.h"
#include "platform/log.h"
#include "platform/prefs.h"

namespace tc {

int32_t SavedProgress::Int(std::string_view key, int32_t def) {
    return store ? store->GetInt(key, def) : def;
}

std::string SavedProgress::Text(std::string_view key, std::string_view def) {
    return store ? store->GetString(key, def) : std::string(def);
}

void SavedProgress::SetInt(std::string_view key, int32_t value) {
    if (store) store->SetInt(key, value);
}

void SavedProgress::SetText(std::string_view key, std::string_view value) {
    if (store) store->SetString(key, value);
}

void SavedProgress::Flush() {
    if (store) store->Save();
}

std::optional<Pos> SavedProgress::CheckpointStart() {
    return keys::ParseStoredPos(Text(keys::kCheckpointStart));
}

namespace {

// Valid indexes run from 0 to kTutorialLevels - 1; the count itself is refused.
bool LevelIndex(int32_t i) {
    return i >= 0 && i < keys::kTutorialLevels;
}

}  // namespace

// An absent key reads as 0, the first level, so a level here does not prove that a checkpoint
// exists; CheckpointStart tells that.
std::optional<int32_t> SavedProgress::CheckpointLevel() {
    const int32_t i = Int(keys::kCheckpointLevel, 0);
    if (!LevelIndex(i)) return std::nullopt;
    return i;
}

int32_t SavedProgress::LastPlayed() {
    const int32_t i = Int(keys::kLastPlayed, -1);
    return LevelIndex(i) ? i : -1;
}

int32_t SavedProgress::CheckStored() {
    if (!store) return 0;
    int32_t bad = 0;
    auto report = [&](std::string_view key, const std::string& what, const std::string& fallback) {
        platform::Log::Line("stored \"" + std::string(key) + "\" " + what + "; " + fallback + " is used");
        ++bad;
    };
    // Numbers stored as text read as their default.
    constexpr std::array<std::string_view, 11> kInts = {
        keys::kUpdateCount, keys::kCoinsBest,   keys::kRoomBest,     keys::kRoomPaidBest,
        keys::kTotalCoins,  keys::kNewLevels,   keys::kLastPlayed,   keys::kCheckpointLevel,
        keys::kClockVis,    keys::kMuteSfx,     keys::kMuteMusic};
    // A stored 7 answers 7 both times, while text answers 1 and then 2.
    for (std::string_view k : kInts) {
        // A key holding text gives back whatever default it is asked with.
        if (store->HasKey(k) && store->GetInt(k, 1) != store->GetInt(k, 2))
            report(k, "is text, not a number", "the default");
    }
    if (store->HasKey(keys::kCheckpointStart)) {
        std::string why;
        const std::string text = store->GetString(keys::kCheckpointStart, "");
        if (!text.empty() && !keys::ParseStoredPos(text, &why))
            report(keys::kCheckpointStart, "is \"" + text + "\", " + why, "no checkpoint");
    }
    // A level stored as text reads as 0 here and passes, so it is not counted a second time.
    const int32_t level = store->GetInt(keys::kCheckpointLevel, 0);
    if (!LevelIndex(level)) report(keys::kCheckpointLevel, "is " + std::to_string(level) + ", not a level", "no checkpoint");
    const int32_t last = store->GetInt(keys::kLastPlayed, -1);
    // -1 means no level was played, so it is not reported.
    if (last != -1 && !LevelIndex(last)) report(keys::kLastPlayed, "is " + std::to_string(last) + ", not a level", "the first page");
    if (store->HasKey(keys::kPreviousModeSelected)) {
        const std::string mode = store->GetString(keys::kPreviousModeSelected, "TUTORIAL");
        if (mode != "TUTORIAL" && mode != "ENDLESS")
            report(keys::kPreviousModeSelected, "is \"" + mode + "\", no mode", "TUTORIAL");
    }
    return bad;
}

}  // namespace tc
