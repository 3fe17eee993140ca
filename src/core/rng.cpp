#include "core/rng.h"

#include <random>

namespace tc {

static_assert(Rng::MAX_RATIO == 2.3283064370807974e-10);

void Rng::Init(uint32_t _seed) {
    if (_seed == 0) _seed = SeedFromDate();
    r = _seed;
    seed = _seed;
}

int64_t Rng::UtcTicks(std::chrono::system_clock::time_point t) {
    // The system clock counts from 1970-01-01 UTC, which is this many ticks after year 1.
    constexpr int64_t kTicksAtUnixEpoch = 621355968000000000LL;
    using Ticks = std::chrono::duration<int64_t, std::ratio<1, 10000000>>;
    return std::chrono::duration_cast<Ticks>(t.time_since_epoch()).count() + kTicksAtUnixEpoch;
}

uint32_t Rng::SeedFromDate() {
    auto low = static_cast<uint32_t>(static_cast<uint64_t>(UtcTicks(std::chrono::system_clock::now())));
    if (low != 0) return low;
    // A zero state would never move, so a clock reading with zero low bits seeds from the
    // system's own random source instead.
    std::random_device device;
    std::mt19937 engine(device());
    double unit = std::uniform_real_distribution<double>(0.0, 1.0)(engine);
    return static_cast<uint32_t>(unit / MAX_RATIO);
}

int Rng::GetWeighted(std::span<const float> weights) {
    float sum = 0;
    for (float w : weights) sum += w;
    float a = GetFloat(sum);
    float total = 0;
    for (std::size_t i = 0; i < weights.size(); ++i) {
        if (total < a && a <= total + weights[i]) return static_cast<int>(i);
        total += weights[i];
    }
    return static_cast<int>(weights.size()) - 1;
}

}  // namespace tc
