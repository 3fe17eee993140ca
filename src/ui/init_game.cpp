#include "ui/init_game.h"

#include <utility>

#include "core/rng.h"
#include "engine/game_controller.h"
#include "gfx/camera_control.h"
#include "platform/node.h"
#include "services/achievements.h"
#include "services/game_services.h"
#include "services/saved_progress.h"
#include "ui/level_table.h"
#include "ui/screen_host.h"

namespace tc {

std::string_view InitGame::PlatformName(Platform p) {
    switch (p) {
        case Platform::IOS: return "IOS";
        case Platform::ANDROID: return "ANDROID";
        case Platform::WEB: return "WEB";
    }
    return "?";
}

void InitGame::Go(TransitionCanvas::Template overlayTemplate) {
    ScreenHost* host = ScreenHost::inst;
    platform = Platform::ANDROID;
    const ServicesConfig& config = GameServices::inst().config();
    LEADERBOARD_ID = config.leaderboardId;
    LEADERBOARD_PAID_ID = config.paidLeaderboardId;
    if (host && host->stage) CameraControl::Init(host->stage->camera, PlatformName(platform));
    if (initialized) return;

    Achievements::Init();
    // The tiles' rotation constants and the actors' fade tables are built at compile time.
    initialized = true;
    Rng::Init(host && host->seed ? *host->seed : 0);
    if (host && host->initSound) host->initSound();
    // Stored values of the wrong shape are reported once; their readers use the defaults.
    SavedProgress::CheckStored();
    if (host && (host->levelAssets || host->assets))
        LevelSelectUI::InitLevels(host->levelAssets ? *host->levelAssets : *host->assets, host->levelFolder);
    GameController::InitScores();
    // The engine always steps at 30 frames a second.
    TransitionCanvas::overlayTemplate = std::move(overlayTemplate);
    // The games service was installed, and its player signed in, before the first screen.
}

void InitGame::ResetClassState() {
    platform = Platform::ANDROID;
    initialized = false;
    LEADERBOARD_ID.clear();
    LEADERBOARD_PAID_ID.clear();
}

}  // namespace tc
