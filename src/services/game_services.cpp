/*
 * Keeps the process's games services in one owning slot. inst() looks there on each call and falls
 * back to an object that does nothing while the slot is empty.
 */
#include "services/game_services.h"

#include <utility>

namespace tc {

namespace {

// What callers reach while no services are installed.
class NoServices final : public GameServices {
  public:
    bool IsPlayerSignedIn() override { return false; }
    void SubmitScore(std::string_view, int32_t) override {}
    void ShowLeaderboard(std::string_view) override {}
    void ReportAchievement(std::string_view) override {}
    void ShowAchievements() override {}
    void ShowExitConfirm() override {}
    void SocialShare(std::string_view, std::string_view) override {}
    void SocialShareWithScreenshot(std::string_view, std::string_view) override {}
    void GenericShare(std::string_view, bool, bool, bool) override {}
    void OpenMoreGames() override {}
};

// A function-local static is built on first use, so the slot is ready even for a call made during
// static initialisation.
std::unique_ptr<GameServices>& Slot() {
    static std::unique_ptr<GameServices> installed;
    return installed;
}

}  // namespace

GameServices& GameServices::inst() {
    static NoServices none;
    GameServices* s = Slot().get();
    return s ? *s : none;
}

void GameServices::Install(std::unique_ptr<GameServices> services) {
    // The assignment destroys the previous services, so a reference taken earlier from inst() must
    // not be used afterwards.
    Slot() = std::move(services);
}

GameServices* GameServices::installed() {
    return Slot().get();
}

}  // namespace tc
