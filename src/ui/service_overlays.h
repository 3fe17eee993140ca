#pragma once
// The games service's own screens on the desktop: the leaderboards (both boards with their best
// scores and when they were set) and the achievements (all 13, with the time each was first
// unlocked), read from the local profile and shown over whatever screen is up. Escape, pad B or
// the close button closes them.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/atlas.h"
#include "platform/node.h"
#include "platform/ui/element.h"

namespace tc {

class ServiceOverlay {
  public:
    enum class Kind { LEADERBOARDS, ACHIEVEMENTS };

    // Opens the screen over the stage's scene (another one open closes first).
    static ServiceOverlay* Show(Kind kind, platform::Node& parent, const platform::Atlas& atlas);
    static bool Shown() { return current_ != nullptr; }
    static ServiceOverlay* current() { return current_.get(); }
    static void Close();
    // Forgets the open screen (its nodes go with the scene).
    static void ResetClassState();
    // Installs the local services' screen hook (the scene root and atlas of the screens' host).
    static void Install(const platform::Atlas* atlas);

    // The rows as they are shown: "rooms 12 2024.05.01 10.00", "graduate locked", ...
    static std::vector<std::string> Rows(Kind kind);
    // "2024-05-01T10:00:00Z" as the font can draw it: "2024.05.01 10.00".
    static std::string ShowTime(std::string_view utc);

    Kind kind = Kind::LEADERBOARDS;
    platform::ui::Element* root = nullptr;
    std::vector<std::string> rows;

  private:
    static inline std::unique_ptr<ServiceOverlay> current_;
};

}  // namespace tc
