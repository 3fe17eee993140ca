#include "core/pos.h"

#include <optional>

namespace tc {

namespace {

// Coordinates wrap like 32-bit machine integers instead of overflowing: a level file or a
// stored checkpoint can hold any number, and nothing here should misbehave on one.
constexpr int32_t Wrap(int64_t v) {
    return static_cast<int32_t>(v);
}

bool IsSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

// A decimal 32-bit integer with optional surrounding white space and sign; anything else
// (empty, stray characters, out of range) does not read.
std::optional<int32_t> ParseInt(std::string_view s) {
    while (!s.empty() && IsSpace(s.front())) s.remove_prefix(1);
    while (!s.empty() && IsSpace(s.back())) s.remove_suffix(1);
    bool negative = false;
    if (!s.empty() && (s.front() == '-' || s.front() == '+')) {
        negative = s.front() == '-';
        s.remove_prefix(1);
    }
    if (s.empty()) return std::nullopt;
    int64_t v = 0;
    for (char c : s) {
        if (c < '0' || c > '9') return std::nullopt;
        v = v * 10 + (c - '0');
        if (v > int64_t(INT32_MAX) + 1) return std::nullopt;
    }
    if (negative) v = -v;
    if (v > INT32_MAX || v < INT32_MIN) return std::nullopt;
    return static_cast<int32_t>(v);
}

int64_t Abs64(int64_t v) {
    return v < 0 ? -v : v;
}

}  // namespace

Pos Pos::Dir(TileDirs::Dir dir, int32_t step) const {
    switch (dir) {
        case TileDirs::UP:
            return {x, Wrap(int64_t(y) - step)};
        case TileDirs::RIGHT:
            return {Wrap(int64_t(x) + step), y};
        case TileDirs::DOWN:
            return {x, Wrap(int64_t(y) + step)};
        case TileDirs::LEFT:
            return {Wrap(int64_t(x) - step), y};
        default:
            return *this;
    }
}

Pos Pos::BDir(BishopDirs::BDir dir, int32_t step) const {
    switch (dir) {
        case BishopDirs::NE:
            return {Wrap(int64_t(x) + step), Wrap(int64_t(y) - step)};
        case BishopDirs::SE:
            return {Wrap(int64_t(x) + step), Wrap(int64_t(y) + step)};
        case BishopDirs::SW:
            return {Wrap(int64_t(x) - step), Wrap(int64_t(y) + step)};
        case BishopDirs::NW:
            return {Wrap(int64_t(x) - step), Wrap(int64_t(y) - step)};
        default:
            return *this;
    }
}

Pos Pos::KDir(KingDirs::KDir dir, int32_t step) const {
    switch (dir) {
        case KingDirs::N:
            return Dir(TileDirs::UP, step);
        case KingDirs::E:
            return Dir(TileDirs::RIGHT, step);
        case KingDirs::S:
            return Dir(TileDirs::DOWN, step);
        case KingDirs::W:
            return Dir(TileDirs::LEFT, step);
        case KingDirs::NE:
            return BDir(BishopDirs::NE, step);
        case KingDirs::SE:
            return BDir(BishopDirs::SE, step);
        case KingDirs::SW:
            return BDir(BishopDirs::SW, step);
        case KingDirs::NW:
            return BDir(BishopDirs::NW, step);
        default:
            return *this;
    }
}

TileDirs::Dir Pos::DirTo(Pos p) const {
    if (p.x == x) {
        if (p.y < y) return TileDirs::UP;
        if (p.y > y) return TileDirs::DOWN;
    } else if (p.y == y) {
        return p.x < x ? TileDirs::LEFT : TileDirs::RIGHT;
    }
    return TileDirs::NONE;
}

int32_t Pos::DistTo(Pos p) const {
    return Wrap(Abs64(int64_t(p.x) - x) + Abs64(int64_t(p.y) - y));
}

float Pos::DistToModifier(Pos b, float distMax) const {
    // Single precision on purpose: the shake scale is a float in every caller.
    float dist = static_cast<float>(DistTo(b));
    if (dist < distMax) return (1.0f / distMax) * (distMax - dist);
    return 0.0f;
}

std::vector<Pos> Pos::GetNeighbours(bool eightWay, bool andCenter) const {
    std::vector<Pos> out;
    out.reserve(9);
    out.push_back(Dir(TileDirs::UP));
    if (eightWay) out.push_back(BDir(BishopDirs::NE));
    out.push_back(Dir(TileDirs::RIGHT));
    if (eightWay) out.push_back(BDir(BishopDirs::SE));
    out.push_back(Dir(TileDirs::DOWN));
    if (eightWay) out.push_back(BDir(BishopDirs::SW));
    out.push_back(Dir(TileDirs::LEFT));
    if (eightWay) out.push_back(BDir(BishopDirs::NW));
    if (andCenter) out.push_back(*this);
    return out;
}

Pos operator+(Pos a, Pos b) {
    return {Wrap(int64_t(a.x) + b.x), Wrap(int64_t(a.y) + b.y)};
}
Pos operator-(Pos a, Pos b) {
    return {Wrap(int64_t(a.x) - b.x), Wrap(int64_t(a.y) - b.y)};
}
Pos operator*(Pos a, int32_t n) {
    return {Wrap(int64_t(a.x) * n), Wrap(int64_t(a.y) * n)};
}

std::string Pos::ToString() const {
    // Built by appending: g++ 12 at -O3 raises a false -Wrestrict on chained string +.
    std::string out = "(";
    out.append(std::to_string(x)).append(",").append(std::to_string(y)).append(")");
    return out;
}

Pos Pos::Deserialize(std::string_view str) {
    Pos p;
    if (str.size() < 2) return p;
    str = str.substr(1, str.size() - 2);
    size_t comma = str.find(',');
    std::string_view first = str.substr(0, comma);
    if (auto v = ParseInt(first)) p.x = *v;
    if (comma != std::string_view::npos) {
        std::string_view rest = str.substr(comma + 1);
        // Only the second piece counts; anything after another comma is ignored.
        if (auto v = ParseInt(rest.substr(0, rest.find(',')))) p.y = *v;
    }
    return p;
}

std::vector<Pos> Pos::ParsePath(std::string_view pathStr) {
    std::vector<Pos> out;
    std::string buffer;
    // A number that does not read counts as 0; the pending x carries over to a point that
    // gives only a y.
    int32_t pendingX = 0;
    for (char c : pathStr) {
        switch (c) {
            case '[':
            case '>':
                break;
            case ',':
                pendingX = ParseInt(buffer).value_or(0);
                buffer.clear();
                break;
            case ']':
                out.emplace_back(pendingX, ParseInt(buffer).value_or(0));
                buffer.clear();
                break;
            default:
                buffer.push_back(c);
        }
    }
    return out;
}

int32_t Pos::ParsePathDist(std::string_view pathStr) {
    std::vector<Pos> path = ParsePath(pathStr);
    if (path.size() < 2) return 0;
    return path[0].DistTo(path[1]);
}

}  // namespace tc
