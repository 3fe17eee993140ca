/*
 * Serves the game's requests from a local store and the desktop, writing the outcome to the log.
 * Scores and unlocks go to store_ stamped by clock_, shares go to the clipboard, and links pass
 * CheckLink before the desktop opens them. Being signed in simply means that store_ is open, so
 * Open has to succeed before anything is kept. InstallLocalServices builds, opens and installs the
 * object in that order.
 */
#include "services/local_services.h"

#include <memory>
#include <utility>

#include "platform/log.h"
#include "services/link_check.h"

namespace tc {

using platform::Log;

LocalServices::LocalServices(platform::Desktop& desktop, ServicesConfig config, Clock clock)
    : GameServices(std::move(config)), desktop_(desktop), clock_(std::move(clock)) {
    // Calling an empty std::function throws, so a missing clock is replaced here and Now() can
    // call clock_ without a check.
    if (!clock_) clock_ = [] { return std::chrono::system_clock::now(); };
}

bool LocalServices::Open(const std::string& dataDir) {
    if (dataDir.empty()) {
        // Closing the store makes IsPlayerSignedIn() false even if an earlier Open had succeeded.
        store_.Close();
        Log::Line("games profile: no data folder; not signed in: scores and achievements are not kept");
        return false;
    }
    return store_.Open(dataDir + "/" + std::string(kFileName));
}

std::string LocalServices::Now() const {
    return ServicesStore::FormatUtc(clock_());
}

void LocalServices::SubmitScore(std::string_view leaderboardId, int32_t score) {
    // The escaped form is for the log only; the store is given the id as it came.
    const std::string board = Printable(leaderboardId);
    const std::string n = std::to_string(score);
    if (leaderboardId.empty()) {
        Log::Line("score " + n + " for a leaderboard with no id not kept");
        return;
    }
    if (!store_.open()) {
        Log::Line("leaderboard " + board + ": score " + n + " not kept, not signed in");
        return;
    }
    const ServicesStore::ScoreResult r = store_.SubmitScore(leaderboardId, score, Now());
    if (!r.ok) {
        Log::Line("leaderboard " + board + ": score " + n + " could not be kept (" + r.error + ")");
    } else if (!r.before) {
        // This case has to come before the improved one, which reads r.before. With 300 stored, a
        // score of 450 logs "new best 450 (was 300)".
        Log::Line("leaderboard " + board + ": first score " + n);
    } else if (r.improved) {
        Log::Line("leaderboard " + board + ": new best " + n + " (was " + std::to_string(r.before->score) +
                  ")");
    } else {
        Log::Line("leaderboard " + board + ": " + n + " does not beat the best " +
                  std::to_string(r.best.score) + " of " + r.best.utc);
    }
}

void LocalServices::ReportAchievement(std::string_view achievementId) {
    const std::string id = Printable(achievementId);
    if (achievementId.empty()) {
        Log::Line("an achievement with no id is not kept");
        return;
    }
    if (!store_.open()) {
        Log::Line("achievement " + id + " not kept, not signed in");
        return;
    }
    // The current time is passed on each report, but for a repeated one the log shows the time
    // held in the record.
    const ServicesStore::UnlockResult r = store_.RecordUnlock(achievementId, Now());
    if (!r.ok) {
        Log::Line("achievement " + id + " could not be kept (" + r.error + ")");
    } else if (r.first) {
        Log::Line("achievement " + id + " unlocked");
    } else {
        Log::Line("achievement " + id + " was unlocked already, at " + r.record.utc);
    }
}

void LocalServices::ShowLeaderboard(std::string_view leaderboardId) {
    Log::Line("leaderboard screen asked for (" + Printable(leaderboardId) + ")");
    // The hook is static and may be empty, and calling it empty would throw.
    if (showScreen) showScreen("leaderboards");
}

void LocalServices::ShowAchievements() {
    Log::Line("achievements screen asked for");
    if (showScreen) showScreen("achievements");
}

void LocalServices::ShowExitConfirm() {
    Log::Line("exit confirmation asked for; it comes with the front end");
}

void LocalServices::SocialShare(std::string_view, std::string_view message) {
    // Both social shares end in GenericShare, so a change to how sharing works is made there
    // alone.
    GenericShare(message, false, false, false);
}

void LocalServices::SocialShareWithScreenshot(std::string_view, std::string_view message) {
    GenericShare(message, false, false, false);
}

void LocalServices::GenericShare(std::string_view message, bool, bool, bool) {
    if (desktop_.SetClipboardText(message)) {
        Log::Line("share: the message (" + std::to_string(message.size()) + " bytes) is on the clipboard");
    } else {
        Log::Line("share: the clipboard did not take the message (" + Printable(desktop_.LastError()) + ")");
    }
}

void LocalServices::OpenMoreGames() {
    OpenLink(config().moreGamesUrl);
}

void LocalServices::OpenLink(std::string_view url) {
    const LinkVerdict verdict = CheckLink(url);
    if (!verdict.ok) {
        // A refused link can hold control characters, so it is escaped to keep the log entry on
        // one line. An accepted one has passed that test and is logged as it is below.
        Log::Line("link refused (" + verdict.why + "): \"" + Printable(url) + "\"");
        return;
    }
    if (desktop_.OpenUrl(url)) {
        Log::Line("opened link " + std::string(url));
    } else {
        Log::Line("link " + std::string(url) + " could not be opened (" + Printable(desktop_.LastError()) +
                  ")");
    }
}

LocalServices& InstallLocalServices(platform::Desktop& desktop, const std::string& dataDir,
                                    ServicesConfig config) {
    auto services = std::make_unique<LocalServices>(desktop, std::move(config));
    // The result is not needed: the services are installed even when the profile did not open, and
    // then log scores and achievements as not kept.
    services->Open(dataDir);
    // Taken before the move, which leaves the local pointer null. The object itself stays where it
    // is, so the reference holds until another Install replaces it.
    LocalServices& installed = *services;
    GameServices::Install(std::move(services));
    return installed;
}

}  // namespace tc
