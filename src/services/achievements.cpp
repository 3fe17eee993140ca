/*
 * Counts game events under string names and turns certain counts into unlocks. Track writes each
 * new count through to SavedProgress, while SessionTrack's counts stay in memory. A kill runs from
 * CountKill through SessionTrack to Unlock, which logs it and hands an identifier to GameServices.
 * The tables are static and shared by every caller; Init and InitSession clear their own, so they
 * belong before the counting.
 */
#include "services/achievements.h"

#include <array>
#include <exception>

#include "core/stored_keys.h"
#include "platform/log.h"
#include "services/game_services.h"
#include "services/saved_progress.h"

namespace tc {

std::string_view Achievements::Name(ID id) {
    static constexpr std::array<std::string_view, COUNT> kNames = {
        "GRADUATE", "ROCKYS", "FACTORY", "GRAVEYARD", "HUNTER", "SLAYER",    "RICH",
        "ICKY",     "MORBID", "BACON",   "KING",      "CASTLE", "REANIMATOR"};
    // The names stand in the order of the enum's values. A negative id becomes a huge size_t, so
    // it also fails the range check and gives "?".
    const auto i = static_cast<size_t>(id);
    return i < kNames.size() ? kNames[i] : "?";
}

void Achievements::Init(const std::vector<std::string_view>& names) {
    unlocked.clear();
    tracking.clear();
    for (std::string_view n : names) tracking[std::string(n)] = SavedProgress::Int(keys::TrackingKey(n), 0);
}

void Achievements::InitSession(const std::vector<std::string_view>& names) {
    trackingSession.clear();
    for (std::string_view n : names) trackingSession[std::string(n)] = 0;
}

int32_t Achievements::Track(std::string_view name) {
    // A missing entry is created at 0, so its first call returns 1 and stores that.
    const int32_t n = ++tracking[std::string(name)];
    SavedProgress::SetInt(keys::TrackingKey(name), n);
    return n;
}

int32_t Achievements::SessionTrack(std::string_view name) {
    return ++trackingSession[std::string(name)];
}

void Achievements::Unlock(ID id) {
    if (unlocked.contains(id)) return;
    // Marked before the report goes out, so a report that fails is not repeated by later calls.
    unlocked[id] = true;
    auto it = googleIds.find(id);
    std::string identifier = it == googleIds.end() ? std::string() : it->second;
    if (identifier.empty()) identifier = GameServices::inst().config().AchievementId(static_cast<int>(id));
    if (identifier.empty()) identifier = "NOT YET IMPLEMENTED";
    platform::Log::Line("Achievement! " + std::string(Name(id)) + " " + identifier);
    ReportToService(identifier);
}

void Achievements::ReportToService(const std::string& identifier) {
    try {
        GameServices::inst().ReportAchievement(identifier);
    } catch (const std::exception& e) {
        platform::Log::Line(std::string(e.what()) + " " + identifier, platform::LogLevel::Warning);
    }
}

void Achievements::CountKill(std::string_view id, bool monster, bool active) {
    if (!monster || active) return;
    const int32_t n = SessionTrack(ENEMIES);
    // Equality makes each unlock fire on the kill that reaches the number: the 50th gives HUNTER,
    // the 51st nothing, the 100th SLAYER.
    if (n == 100) {
        Unlock(ID::SLAYER);
    } else if (n == 50) {
        Unlock(ID::HUNTER);
    }
    auto has = [&](std::string_view part) { return id.find(part) != std::string_view::npos; };
    // The match is case-sensitive and the first hit wins, so an id holding both "Turner" and
    // "Slime" counts as a pig only.
    if (has("Turner")) {
        if (SessionTrack(PIGS) == 50) Unlock(ID::BACON);
    } else if (has("Slime")) {
        if (SessionTrack(SLIMES) == 50) Unlock(ID::ICKY);
    } else if (has("Skeleton")) {
        if (SessionTrack(SKULLS) == 50) Unlock(ID::MORBID);
    }
}

void Achievements::ResetClassState() {
    unlocked.clear();
    tracking.clear();
    trackingSession.clear();
}

}  // namespace tc
