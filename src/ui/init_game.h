#pragma once
// The start-up every screen runs when it is created (the intro, the title, the mode select and
// the game; the executable also runs it before its first scene, so a screen opened straight from
// the command line starts from a started game). Every call sets the platform and the active
// leaderboard ids and sizes the camera for the screen; the first call also does the one-time
// work, in this order: the achievement state, the generator's seed, the sound manager with
// every clip, the level tables and their unlocks, the stored scores, the overlay template, and
// the games service.
#include <string>

#include "ui/transition_canvas.h"

namespace tc {

class InitGame {
  public:
    enum class Platform { IOS = 0, ANDROID = 1, WEB = 2 };

    static inline Platform platform = Platform::ANDROID;
    static inline bool initialized = false;
    // The active leaderboard ids (empty before the first Go).
    static inline std::string LEADERBOARD_ID;
    static inline std::string LEADERBOARD_PAID_ID;

    static void Go(TransitionCanvas::Template overlayTemplate);

    static std::string_view PlatformName(Platform p);
    static void ResetClassState();
};

}  // namespace tc
