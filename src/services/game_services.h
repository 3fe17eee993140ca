#pragma once
// The one place the game talks to the games services around it: the signed-in state,
// leaderboards, achievements, the share sheet, the exit confirmation and the link to the maker's
// other games. Every call returns at once and reports no failure to its caller.
//
// One implementation is installed for the process (start-up installs the local one,
// services/local_services.h); GameServices::inst() reaches it. With none installed, inst() is a
// stand-in whose every call does nothing and whose player is never signed in, so callers never
// check for null. The installed services are wiring, not run state: a process reset leaves them.
#include <cstdint>
#include <memory>
#include <string_view>
#include <utility>

#include "services/services_config.h"

namespace tc {

class GameServices {
  public:
    explicit GameServices(ServicesConfig config = {}) : config_(std::move(config)) {}
    virtual ~GameServices() = default;
    GameServices(const GameServices&) = delete;
    GameServices& operator=(const GameServices&) = delete;

    // The installed services, or the do-nothing stand-in.
    static GameServices& inst();
    // Installs services for the process (the previous ones are destroyed); null uninstalls.
    static void Install(std::unique_ptr<GameServices> services);
    // The installed services, or null.
    static GameServices* installed();

    // The identifiers and addresses these services were set up with (the stand-in has the
    // defaults).
    const ServicesConfig& config() const { return config_; }

    // Polled every frame by the leaderboard buttons: keep it cheap.
    virtual bool IsPlayerSignedIn() = 0;
    virtual void SubmitScore(std::string_view leaderboardId, int32_t score) = 0;
    // Opens the screen of the game's leaderboards (the identifier picks none of them out).
    virtual void ShowLeaderboard(std::string_view leaderboardId) = 0;
    // Reports the achievement as completed.
    virtual void ReportAchievement(std::string_view achievementId) = 0;
    virtual void ShowAchievements() = 0;
    // Asks whether the player wants to leave the game; the dialog does the quitting.
    virtual void ShowExitConfirm() = 0;
    // The service name is ignored: every share goes the same way.
    virtual void SocialShare(std::string_view service, std::string_view message) = 0;
    // No screenshot is taken or attached: the same as SocialShare.
    virtual void SocialShareWithScreenshot(std::string_view service, std::string_view message) = 0;
    // The three flags are ignored.
    virtual void GenericShare(std::string_view message, bool takeScreenShot, bool addScreenShot,
                              bool withReward) = 0;
    // Opens config().moreGamesUrl.
    virtual void OpenMoreGames() = 0;

    // Usage tracking and cloud saves: nothing is tracked or sent anywhere; an implementation may
    // record the calls.
    virtual void TrackEvent(std::string_view /*category*/, std::string_view /*action*/) {}
    virtual void TrackEventWithValue(std::string_view /*category*/, std::string_view /*action*/,
                                     int64_t /*value*/) {}
    virtual void TrackScreenView(std::string_view /*screen*/) {}
    virtual void StartAnalytics() {}
    virtual void SaveGameData(std::string_view /*data*/) {}

  private:
    ServicesConfig config_;
};

}  // namespace tc
