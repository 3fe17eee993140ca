#pragma once
// The preference store as the game reads and writes it: the keys of core/stored_keys.h, the
// readers that check what they read back, and the moments the store is flushed to disk.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/pos.h"

namespace platform {
class Prefs;
}

namespace tc {

class SavedProgress {
  public:
    // The store, set by start-up; with none nothing is kept and every read gives its default.
    static inline platform::Prefs* store = nullptr;

    static int32_t Int(std::string_view key, int32_t def = 0);
    static std::string Text(std::string_view key, std::string_view def = {});
    static void SetInt(std::string_view key, int32_t value);
    static void SetText(std::string_view key, std::string_view value);
    // Writes every pending change to disk: at a screen transition's covered moment, after a
    // checkpoint save and a purchase, and when the app loses focus, pauses or quits (an endless
    // run is one screen, so a killed process would otherwise lose the whole run).
    static void Flush();

    // The stored checkpoint: its cell (none when empty or unreadable) and its level (none
    // outside the tutorial's 0..39).
    static std::optional<Pos> CheckpointStart();
    static std::optional<int32_t> CheckpointLevel();
    // The level select's page: the level index last started, -1 (none) when outside 0..39.
    static int32_t LastPlayed();

    // Reads every stored value that has a shape to check and logs one line for each that is
    // wrong (a text where a number belongs, a position without a comma, an index out of range,
    // an unknown mode name); the game then uses the default for each. Returns how many.
    static int32_t CheckStored();
};

}  // namespace tc
