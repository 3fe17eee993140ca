/*
 * Keeps recent log lines in memory and echoes some of them to stderr. All functions work on one
 * shared state and hold its mutex for their whole body, so calls from several threads take turns
 * and the echo has the same order as the buffer.
 */
#include "platform/log.h"

#include <cstdio>
#include <deque>
#include <mutex>

namespace platform {

namespace {

// The audio back end may log from its own thread, so the buffer is guarded.
struct LogState {
    std::mutex mutex;
    std::deque<std::string> lines;
    bool echo = true;
    bool verbose = false;
};

LogState& State() {
    // Built on first use, so logging works even from the constructors of other static objects.
    static LogState state;
    return state;
}

}  // namespace

void Log::Line(std::string_view text, LogLevel level) {
    LogState& s = State();
    std::lock_guard<std::mutex> lock(s.mutex);
    if (s.echo && (s.verbose || level != LogLevel::Info)) {
        // Written by length because a string_view need not end in a zero byte.
        std::fwrite(text.data(), 1, text.size(), stderr);
        std::fputc('\n', stderr);
    }
    if (s.lines.size() >= kCapacity) s.lines.pop_front();
    s.lines.emplace_back(text);
}

void Log::SetEcho(bool on) {
    LogState& s = State();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.echo = on;
}

bool Log::echo() {
    LogState& s = State();
    std::lock_guard<std::mutex> lock(s.mutex);
    return s.echo;
}

void Log::SetVerbose(bool on) {
    LogState& s = State();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.verbose = on;
}

bool Log::verbose() {
    LogState& s = State();
    std::lock_guard<std::mutex> lock(s.mutex);
    return s.verbose;
}

std::vector<std::string> Log::Lines() {
    LogState& s = State();
    std::lock_guard<std::mutex> lock(s.mutex);
    // A copy made under the lock, so the caller can walk it while other threads go on logging.
    return {s.lines.begin(), s.lines.end()};
}

bool Log::Contains(std::string_view text) {
    LogState& s = State();
    std::lock_guard<std::mutex> lock(s.mutex);
    for (const std::string& line : s.lines) {
        if (line.find(text) != std::string::npos) return true;
    }
    return false;
}

std::size_t Log::Count(std::string_view text) {
    LogState& s = State();
    std::lock_guard<std::mutex> lock(s.mutex);
    std::size_t n = 0;
    for (const std::string& line : s.lines) {
        // Whole lines are compared here, whereas Contains accepts a match inside a line.
        if (line == text) ++n;
    }
    return n;
}

void Log::Clear() {
    LogState& s = State();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.lines.clear();
}

}  // namespace platform
