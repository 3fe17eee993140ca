#pragma once
// The local time of day, behind an injectable clock: anything that shows the time reads
// WallClock::Current(), which is the system's clock unless a test or a headless run put another
// in its place.
#include <string>

namespace platform::ui {

struct TimeOfDay {
    int hour = 0;    // 0..23
    int minute = 0;  // 0..59
    int second = 0;  // 0..59
};

class WallClock {
  public:
    virtual ~WallClock() = default;
    virtual TimeOfDay Now() const = 0;
    // The clock in use: the system's local time by default.
    static const WallClock& Current();
    // Puts a clock in place (null: back to the system's). The caller keeps it alive.
    static void Set(const WallClock* clock);
};

// A clock that always reads the time it was set to.
class FixedWallClock : public WallClock {
  public:
    explicit FixedWallClock(TimeOfDay t = {}) : time(t) {}
    TimeOfDay Now() const override { return time; }
    TimeOfDay time;
};

// "HH.mm" style text: hours and minutes with two digits each around sep.
std::string FormatTime(TimeOfDay t, char sep = '.');

}  // namespace platform::ui
