/*
 * Maps an achievement number to its identifier, ruling out negatives before the unsigned
 * comparison.
 */
#include "services/services_config.h"

namespace tc {

std::string_view ServicesConfig::AchievementId(int n) const {
    if (n < 0 || static_cast<std::size_t>(n) >= achievementIds.size()) return {};
    return achievementIds[static_cast<std::size_t>(n)];
}

}  // namespace tc
