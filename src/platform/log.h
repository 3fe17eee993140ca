#pragma once
// The process-wide log: plain text lines with a level, kept in a ring buffer so tests and the
// harness dump can read every line the game wrote. Stderr shows warnings and errors only, or
// every line when verbose; the line itself has no prefix either way.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

enum class LogLevel {
    Info,     // what happened ("new game", "loaded game level: ..."): kept, shown when verbose
    Warning,  // something is wrong and the game goes on without it (a bad level file, missing art)
    Error,    // something the player will notice failed (a screenshot not written)
};

class Log {
  public:
    // The buffer keeps the most recent lines; older ones fall out.
    static constexpr std::size_t kCapacity = 4096;

    // Keeps one line exactly as given; echoes it to stderr (with a newline) when echo is on and
    // the level is a warning or an error, or verbose is on. The game's own lines say their level.
    static void Line(std::string_view text, LogLevel level = LogLevel::Info);
    // Stderr echo on or off (tests and the harness switch it off); the buffer is kept either way.
    static void SetEcho(bool on);
    static bool echo();
    // Information lines reach stderr too (--verbose).
    static void SetVerbose(bool on);
    static bool verbose();

    // The kept lines, oldest first.
    static std::vector<std::string> Lines();
    // True when some kept line contains text.
    static bool Contains(std::string_view text);
    // How many kept lines are exactly text.
    static std::size_t Count(std::string_view text);
    static void Clear();
};

}  // namespace platform
