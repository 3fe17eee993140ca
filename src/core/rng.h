#pragma once
// The one random generator of the game: a 32-bit xorshift with a single process-wide state.
// Every random choice (rooms, loot, hit sounds, debris, leaf drift) and every write of a masked
// counter draws from it, so the order of draws is part of how a seed plays out.
#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <iterator>
#include <span>
#include <stdexcept>
#include <utility>

#include "platform/math.h"

namespace tc {

class Rng {
  public:
    // Where the state starts in a fresh process and after Reset; the game seeds from the clock
    // before its first draw, so this only matters to tests and tools.
    static constexpr uint32_t RESET_SEED = 2463534242u;
    // The generator state, advanced by every draw.
    static inline uint32_t r = RESET_SEED;
    // The seed last given to Init; kept for reference.
    static inline uint32_t seed = RESET_SEED;
    // 1 / (2^32 - 1), not 2^-32: the top state maps to exactly 1.
    static constexpr double MAX_RATIO = 1.0 / 4294967295.0;

    // A seed of 0 means "from the clock".
    static void Init(uint32_t _seed);
    // The low 32 bits of the current UTC time in 100 ns ticks since 1 January of year 1.
    static uint32_t SeedFromDate();
    // 100 ns ticks since 1 January of year 1 (proleptic Gregorian, UTC) for a clock reading.
    static int64_t UtcTicks(std::chrono::system_clock::time_point t);
    // Puts the state back to where a fresh process has it.
    static void Reset() {
        r = RESET_SEED;
        seed = RESET_SEED;
    }

    // u * n rounded to single: 0 ... n.
    static float GetFloat(float n) { return static_cast<float>(Unit() * n); }
    static float GetFloat(float min, float max) {
        float diff = max - min;
        return static_cast<float>(Unit() * diff) + min;
    }
    // 0 ... n - 1, and n itself for the one state 2^32 - 1.
    static int32_t GetInt(int32_t n) { return static_cast<int32_t>(Unit() * n); }
    // 1 ... n, and n + 1 for the one state 2^32 - 1.
    static int32_t GetInt1(int32_t n) { return static_cast<int32_t>(int64_t(GetInt(n)) + 1); }
    static bool CoinFlip() { return Unit() < 0.5; }
    // Advances the state n times.
    static void Step(int n) {
        for (int i = 0; i < n; ++i) Next();
    }
    // Jitters x, then y, each by up to dist either way; z stays. Always two draws.
    static platform::Vec3 Displace(platform::Vec3 v, float dist) {
        v.x = v.x + (GetFloat(2 * dist) - dist);
        v.y = v.y + (GetFloat(2 * dist) - dist);
        return v;
    }

    // A random element, by value. The index is kept inside the list for the top state, where
    // GetInt(count) would give count itself. An empty list still draws, then throws.
    template <typename List>
    static auto Pick(const List& list) {
        std::size_t i = Index(std::size(list));
        return *std::next(std::begin(list), static_cast<std::ptrdiff_t>(i));
    }
    template <typename T>
    static T Pick(std::initializer_list<T> list) {
        std::size_t i = Index(list.size());
        return *std::next(list.begin(), static_cast<std::ptrdiff_t>(i));
    }
    // A random element, removed from the list. Same index rule as Pick.
    template <typename List>
    static auto Pluck(List& list) {
        auto it = std::next(std::begin(list), static_cast<std::ptrdiff_t>(Index(std::size(list))));
        auto value = std::move(*it);
        list.erase(it);
        return value;
    }
    // Shuffles from the back, one draw per element, and returns the same list.
    template <typename List>
    static List& Shuffle(List& list) {
        std::size_t count = std::size(list);
        while (count > 0) {
            std::size_t a = ClampIndex(GetInt(Narrow(count)), count);
            --count;
            using std::swap;
            swap(list[count], list[a]);
        }
        return list;
    }
    // An index chosen with odds in proportion to the weights. A weight of 0 is never chosen
    // except as the last index, which is the answer when nothing else matches (all zeros).
    // An empty list gives -1.
    static int GetWeighted(std::span<const float> weights);
    static int GetWeighted(std::initializer_list<float> weights) {
        return GetWeighted(std::span<const float>(weights.begin(), weights.size()));
    }

  private:
    static uint32_t Next() {
        r ^= r << 21;
        r ^= r >> 3;
        r ^= r << 4;
        return r;
    }
    // In (0, 1] for every non-zero state; exactly 1 only for 2^32 - 1.
    static double Unit() { return Next() * MAX_RATIO; }

    static int32_t Narrow(std::size_t n) {
        return n > static_cast<std::size_t>(INT32_MAX) ? INT32_MAX : static_cast<int32_t>(n);
    }
    static std::size_t ClampIndex(int32_t i, std::size_t count) {
        if (i < 0) return 0;
        return std::min(static_cast<std::size_t>(i), count - 1);
    }
    static std::size_t Index(std::size_t count) {
        int32_t i = GetInt(Narrow(count));
        if (count == 0) throw std::out_of_range("Rng: pick from an empty list");
        return ClampIndex(i, count);
    }
};

}  // namespace tc
