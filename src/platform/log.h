#pragma once
// The process-wide log: plain text lines, no level and no prefix, written to stderr and kept in a
// ring buffer so tests can check which lines the game wrote.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

class Log {
  public:
    // The buffer keeps the most recent lines; older ones fall out.
    static constexpr std::size_t kCapacity = 4096;

    // Writes one line exactly as given (a newline is added on stderr only).
    static void Line(std::string_view text);
    // Stderr echo on or off (tests switch it off); the buffer is kept either way.
    static void SetEcho(bool on);
    static bool echo();

    // The kept lines, oldest first.
    static std::vector<std::string> Lines();
    // True when some kept line contains text.
    static bool Contains(std::string_view text);
    // How many kept lines are exactly text.
    static std::size_t Count(std::string_view text);
    static void Clear();
};

}  // namespace platform
