#pragma once
// What the screens reach of the engine around them: the stage they draw on, the scenes they move
// between, the frame's input and the asset root; and the few things the executable does for them
// (the sound manager's start with its clips, quitting). Start-up fills it in; with nothing
// filled in a screen skips what it cannot reach.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace platform {
class Assets;
class Input;
class Scenes;
class Stage;
}  // namespace platform

namespace tc {

struct ScreenHost {
    platform::Stage* stage = nullptr;
    platform::Scenes* scenes = nullptr;
    const platform::Input* input = nullptr;
    const platform::Assets* assets = nullptr;
    // Where the tutorial's pack folders are: under levelFolder of levelAssets (default the asset
    // root's "Levels").
    const platform::Assets* levelAssets = nullptr;
    std::string levelFolder = "Levels";
    // The generator's seed for the first start-up; none (or 0) seeds from the clock.
    std::optional<uint32_t> seed;
    // Loads every clip and starts the sound manager (the window does; headless runs stay silent).
    std::function<void()> initSound;
    // Ends the application (after the stores are flushed).
    std::function<void()> quit;

    // The one host of the process (a process reset empties it).
    static inline ScreenHost* inst = nullptr;
};

}  // namespace tc
