/*
 * Supplies the time of day from a replaceable clock, falling back to the system's local time, and
 * formats it as two-digit hours and minutes.
 */
#include "platform/ui/time_of_day.h"

#include <cstdio>
#include <ctime>

namespace platform::ui {
namespace {

class SystemClock : public WallClock {
  public:
    TimeOfDay Now() const override {
        const std::time_t t = std::time(nullptr);
        std::tm local{};
        localtime_r(&t, &local);
        return {local.tm_hour, local.tm_min, local.tm_sec};
    }
};

const SystemClock kSystem;
const WallClock* g_clock = nullptr;

}  // namespace

const WallClock& WallClock::Current() { return g_clock ? *g_clock : kSystem; }

void WallClock::Set(const WallClock* clock) { g_clock = clock; }

std::string FormatTime(TimeOfDay t, char sep) {
    char buf[16];
    // The remainders keep the text within buf; 7:05 with '.' gives 07.05.
    std::snprintf(buf, sizeof buf, "%02d%c%02d", t.hour % 100, sep, t.minute % 100);
    return buf;
}

}  // namespace platform::ui
