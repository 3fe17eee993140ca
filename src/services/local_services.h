#pragma once
// The games services of the desktop build, kept on this computer: a local profile that is signed
// in when the data folder can be written, its leaderboards and achievements in a SQLite file of
// its own beside the preference store (services/services_store.h), sharing by the clipboard and
// the more-games link opened in the browser. Every event writes one line to the game's log.
#include <chrono>
#include <functional>
#include <string>
#include <string_view>

#include "platform/desktop.h"
#include "services/game_services.h"
#include "services/services_store.h"

namespace tc {

class LocalServices : public GameServices {
  public:
    // The store's file name inside the data folder.
    static constexpr std::string_view kFileName = "services.sqlite";
    using Clock = std::function<std::chrono::system_clock::time_point()>;

    // desktop must outlive these services. clock gives the times stored with bests and unlocks
    // (default: the system clock).
    explicit LocalServices(platform::Desktop& desktop, ServicesConfig config = {}, Clock clock = {});

    // Opens the profile in dataDir. A damaged file is moved aside and a fresh profile started; a
    // folder that cannot be written means nobody is signed in and nothing is ever written there.
    // Returns IsPlayerSignedIn().
    bool Open(const std::string& dataDir);

    bool IsPlayerSignedIn() override { return store_.open(); }
    // Kept only when higher than the board's best.
    void SubmitScore(std::string_view leaderboardId, int32_t score) override;
    // The first report's time is kept; later ones, from this process or another, change nothing.
    void ReportAchievement(std::string_view achievementId) override;
    // The leaderboard and achievement screens belong to the front end (showScreen); the exit
    // dialog too, and is only logged here.
    void ShowLeaderboard(std::string_view leaderboardId) override;
    void ShowAchievements() override;
    void ShowExitConfirm() override;
    // Sharing copies the message to the clipboard.
    void SocialShare(std::string_view service, std::string_view message) override;
    void SocialShareWithScreenshot(std::string_view service, std::string_view message) override;
    void GenericShare(std::string_view message, bool takeScreenShot, bool addScreenShot,
                      bool withReward) override;
    void OpenMoreGames() override;

    // Opens url in the browser when CheckLink accepts it; anything else is logged and refused.
    void OpenLink(std::string_view url);

    // Shows the front end's screen of the profile's leaderboards ("leaderboards") or
    // achievements ("achievements"); installed by the front end (without it the asks are only
    // logged).
    static inline std::function<void(std::string_view screen)> showScreen;

    // What the profile holds (for the front end's screens, and for tests).
    const ServicesStore& store() const { return store_; }

  private:
    std::string Now() const;

    platform::Desktop& desktop_;
    Clock clock_;
    ServicesStore store_;
};

// Makes LocalServices the game's services: opens the profile in dataDir (the preference store's
// folder) and installs it as GameServices::inst(). The desktop must outlive the installation
// (GameServices::Install(nullptr) ends it). Returns the installed services.
LocalServices& InstallLocalServices(platform::Desktop& desktop, const std::string& dataDir,
                                    ServicesConfig config = {});

}  // namespace tc
