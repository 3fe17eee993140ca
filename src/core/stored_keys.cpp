#include "core/stored_keys.h"

#include <charconv>

namespace tc::keys {

namespace {

bool ParseInt(std::string_view s, int32_t& out) {
    if (s.empty()) return false;
    const char* b = s.data();
    const char* e = b + s.size();
    if (*b == '+') ++b;
    auto [p, ec] = std::from_chars(b, e, out);
    return ec == std::errc() && p == e;
}

}  // namespace

std::optional<Pos> ParseStoredPos(std::string_view text, std::string* why) {
    if (text.empty()) return std::nullopt;
    // The first and last characters are the brackets; what is between splits at the comma.
    const std::string_view inner = text.size() >= 2 ? text.substr(1, text.size() - 2) : std::string_view{};
    const size_t comma = inner.find(',');
    if (comma == std::string_view::npos) {
        if (why) *why = "no comma between x and y";
        return std::nullopt;
    }
    // A part that is no number reads as 0 (the player's start then checks the cell is floor).
    int32_t x = 0, y = 0;
    if (!ParseInt(inner.substr(0, comma), x)) x = 0;
    if (!ParseInt(inner.substr(comma + 1), y)) y = 0;
    return Pos(x, y);
}

std::string StoredPos(Pos p) {
    return "(" + std::to_string(p.x) + "," + std::to_string(p.y) + ")";
}

}  // namespace tc::keys
