#pragma once
// A tile name is a kind id followed by an optional number: Wall12 is a wall of variant 12,
// Turret3 a turret facing down, "Exit" an exit with number 1.
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>

namespace tc {

// Names listed here are never split into kind and number. No name is listed.
inline std::unordered_map<std::string, bool> notNumbered;

// Returns the kind id: the part of the name before its first run of decimal digits (the whole
// name when it has none). idN becomes the value of that run, raised to 1 when below 2, or 1 when
// there is no run; digits after the first run are ignored. A run too large for 32 bits counts as
// the largest 32-bit value.
std::string PrefixAndNumber(std::string_view name, int32_t& idN);

}  // namespace tc
