/*
 * Splits a tile name at its first digit into the kind id and a number.
 */
#include "board/prefix.h"

#include <limits>

namespace tc {

namespace {
bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}
}  // namespace

std::string PrefixAndNumber(std::string_view name, int32_t& idN) {
    idN = 1;
    if (notNumbered.count(std::string(name))) return std::string(name);

    size_t start = 0;
    while (start < name.size() && !IsDigit(name[start])) ++start;
    if (start == name.size()) return std::string(name);

    int64_t value = 0;
    constexpr int64_t kMax = std::numeric_limits<int32_t>::max();
    for (size_t i = start; i < name.size() && IsDigit(name[i]); ++i) {
        value = value * 10 + (name[i] - '0');
        // Clamping at every digit keeps value small enough that the 64-bit multiplication cannot
        // overflow, however long the run of digits is.
        if (value > kMax) value = kMax;
    }
    idN = value < 2 ? 1 : static_cast<int32_t>(value);
    return std::string(name.substr(0, start));
}

}  // namespace tc
