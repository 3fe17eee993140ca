#pragma once
// An integer kept XOR-masked in memory, with a fresh mask from the shared generator on every
// write. The run's counters and the stored bests are held this way, so every write is a draw.
#include <cstdint>

#include "core/rng.h"

namespace tc {

class HideInt {
  public:
    explicit HideInt(int32_t value) { n(value); }

    // Reading never draws.
    int32_t n() const { return _value ^ r; }
    // Writing always draws, even when the value is unchanged.
    void n(int32_t value) {
        int32_t mask = Rng::GetInt(2147483647);
        _value = value ^ mask;
        r = mask;
    }
    HideInt& operator=(int32_t value) {
        n(value);
        return *this;
    }

  private:
    int32_t _value = 0;  // the value XOR the mask
    int32_t r = 0;       // the mask
};

}  // namespace tc
