#include "platform/sprite_format.h"

#include <algorithm>
#include <array>
#include <bitset>
#include <cmath>
#include <cstdlib>
#include <unordered_map>

namespace platform {

namespace {

using Data = std::map<std::string, std::string>;

// Characters the syntax keeps for itself; every other printable character may name a colour.
constexpr std::string_view kReservedChars = ".;()[]+|=";

bool IsPaletteChar(char c) {
    return c > 0x20 && c < 0x7f && kReservedChars.find(c) == std::string_view::npos;
}

// Bounds that keep a mistyped number from asking for gigabytes.
constexpr int kMaxSide = 1024;
constexpr size_t kMaxFrames = 4096;

bool IsSpace(char c) {
    return c == ' ' || c == '\t' || c == '\r';
}

std::string_view Trim(std::string_view s) {
    while (!s.empty() && IsSpace(s.front())) s.remove_prefix(1);
    while (!s.empty() && IsSpace(s.back())) s.remove_suffix(1);
    return s;
}

std::vector<std::string_view> Words(std::string_view s) {
    std::vector<std::string_view> out;
    size_t i = 0;
    while (i < s.size()) {
        while (i < s.size() && IsSpace(s[i])) ++i;
        size_t start = i;
        while (i < s.size() && !IsSpace(s[i])) ++i;
        if (i > start) out.push_back(s.substr(start, i - start));
    }
    return out;
}

bool IsName(std::string_view s) {
    if (s.empty()) return false;
    auto alpha = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_'; };
    if (!alpha(s[0])) return false;
    return std::all_of(s.begin(), s.end(), [&](char c) { return alpha(c) || (c >= '0' && c <= '9'); });
}

bool ParseInt(std::string_view s, int& out) {
    if (s.empty() || s.size() > 9) return false;
    size_t i = 0;
    bool neg = false;
    if (s[0] == '-' || s[0] == '+') {
        neg = s[0] == '-';
        i = 1;
        if (s.size() == 1) return false;
    }
    int v = 0;
    for (; i < s.size(); ++i) {
        if (s[i] < '0' || s[i] > '9') return false;
        v = v * 10 + (s[i] - '0');
    }
    out = neg ? -v : v;
    return true;
}

bool ParseFloat(std::string_view s, float& out) {
    if (s.empty() || s.size() > 32) return false;
    std::string tmp(s);
    char* end = nullptr;
    out = std::strtof(tmp.c_str(), &end);
    return end == tmp.c_str() + tmp.size() && std::isfinite(out);
}

// "16x16"
bool ParseSize(std::string_view s, int& w, int& h) {
    size_t x = s.find('x');
    if (x == std::string_view::npos) return false;
    return ParseInt(s.substr(0, x), w) && ParseInt(s.substr(x + 1), h) && w > 0 && h > 0 && w <= kMaxSide &&
           h <= kMaxSide;
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// "#rgb", "#rrggbb" or "#rrggbbaa".
bool ParseColour(std::string_view s, Rgba& out) {
    if (s.empty() || s[0] != '#') return false;
    s.remove_prefix(1);
    for (char c : s)
        if (HexDigit(c) < 0) return false;
    auto byte = [&](size_t i) { return static_cast<uint8_t>(HexDigit(s[i]) * 16 + HexDigit(s[i + 1])); };
    if (s.size() == 3) {
        auto nib = [&](size_t i) { return static_cast<uint8_t>(HexDigit(s[i]) * 17); };
        out = {nib(0), nib(1), nib(2), 255};
        return true;
    }
    if (s.size() == 6 || s.size() == 8) {
        out = {byte(0), byte(2), byte(4), s.size() == 8 ? byte(6) : uint8_t{255}};
        return true;
    }
    return false;
}

std::string Quote(char c) {
    return std::string("'") + c + "'";
}
std::string Quote(std::string_view s) {
    return "'" + std::string(s) + "'";
}

// Ordered dither thresholds: a fade removes the pixels whose threshold is below amount * 16.
constexpr int kBayer[4][4] = {{0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};

bool Dropped(int x, int y, float amount) {
    int keep = static_cast<int>(std::lround(std::clamp(amount, 0.0f, 1.0f) * 16.0f));
    return kBayer[y & 3][x & 3] < keep;
}

// --- the expression of a derived sprite ---

struct Expr {
    enum class Kind { Ref, Op, Cat } kind = Kind::Ref;
    std::string word;               // Ref: sprite name; Op: operation name
    std::vector<Expr> sprites;      // Op: sprite arguments; Cat: the parts
    std::vector<std::string> args;  // Op: the other arguments
    std::vector<int> select;        // frames picked from the result
    bool hasSelect = false;
};

struct OpInfo {
    std::string_view name;
    int sprites, minArgs, maxArgs;
};

constexpr OpInfo kOps[] = {
    {"flipx", 1, 0, 0},   {"flipy", 1, 0, 0},      {"rot90", 1, 0, 0}, {"rot180", 1, 0, 0},
    {"rot270", 1, 0, 0},  {"reverse", 1, 0, 0},    {"swap", 1, 1, 1},  {"remap", 1, 2, 2},
    {"shift", 1, 2, 3},   {"overlay", 2, 0, 2},    {"crop", 1, 4, 4},  {"pad", 1, 1, 4},
    {"outline", 1, 1, 2}, {"silhouette", 1, 0, 1}, {"fade", 1, 1, 1},  {"fadeout", 1, 1, 1},
    {"debris", 1, 2, 3},  {"puff", 0, 3, 3},       {"slash", 0, 3, 3}, {"shadow", 0, 2, 2},
};

const OpInfo* FindOp(std::string_view name) {
    for (const OpInfo& op : kOps)
        if (op.name == name) return &op;
    return nullptr;
}

struct Tok {
    enum class T { Word, LParen, RParen, Plus, Pipe, Select, End } t = T::End;
    std::string text;
};

class ExprParser {
  public:
    explicit ExprParser(std::string_view src) { Lex(src); }

    bool Parse(Expr& out) {
        if (!error.empty()) return false;
        if (Peek().t == Tok::T::End) return Fail("nothing after '='");
        if (!ParseCat(out)) return false;
        if (Peek().t != Tok::T::End) return Fail("unexpected " + Describe(Peek()));
        return true;
    }

    std::string error;

  private:
    std::vector<Tok> toks_;
    size_t pos_ = 0;

    void Lex(std::string_view s) {
        size_t i = 0;
        while (i < s.size()) {
            char c = s[i];
            if (IsSpace(c)) {
                ++i;
            } else if (c == '(') {
                toks_.push_back({Tok::T::LParen, "("}), ++i;
            } else if (c == ')') {
                toks_.push_back({Tok::T::RParen, ")"}), ++i;
            } else if (c == '+') {
                toks_.push_back({Tok::T::Plus, "+"}), ++i;
            } else if (c == '|') {
                toks_.push_back({Tok::T::Pipe, "|"}), ++i;
            } else if (c == '[') {
                size_t close = s.find(']', i);
                if (close == std::string_view::npos) {
                    error = "'[' without ']'";
                    return;
                }
                toks_.push_back({Tok::T::Select, std::string(s.substr(i + 1, close - i - 1))});
                i = close + 1;
            } else if (c == ']') {
                error = "']' without '['";
                return;
            } else {
                size_t start = i;
                while (i < s.size() && !IsSpace(s[i]) &&
                       std::string_view("()+|[]").find(s[i]) == std::string_view::npos)
                    ++i;
                toks_.push_back({Tok::T::Word, std::string(s.substr(start, i - start))});
            }
        }
        toks_.push_back({Tok::T::End, ""});
    }

    const Tok& Peek(size_t ahead = 0) const { return toks_[std::min(pos_ + ahead, toks_.size() - 1)]; }
    Tok Next() { return toks_[std::min(pos_++, toks_.size() - 1)]; }
    bool Fail(std::string msg) {
        if (error.empty()) error = std::move(msg);
        return false;
    }
    static std::string Describe(const Tok& t) { return t.t == Tok::T::End ? "end of line" : Quote(t.text); }
    static bool IsDelimiter(const Tok& t) {
        return t.t == Tok::T::End || t.t == Tok::T::Plus || t.t == Tok::T::Pipe || t.t == Tok::T::RParen;
    }

    // cat := term ('+' term)*
    bool ParseCat(Expr& out) {
        Expr first;
        if (!ParseTerm(first)) return false;
        if (Peek().t != Tok::T::Plus) {
            out = std::move(first);
            return true;
        }
        out = Expr{};
        out.kind = Expr::Kind::Cat;
        out.sprites.push_back(std::move(first));
        while (Peek().t == Tok::T::Plus) {
            Next();
            Expr part;
            if (!ParseTerm(part)) return false;
            out.sprites.push_back(std::move(part));
        }
        return true;
    }

    // term := unit ('|' op args)*  -- the left side is the op's first sprite
    bool ParseTerm(Expr& out) {
        if (!ParseUnit(out)) return false;
        while (Peek().t == Tok::T::Pipe) {
            Next();
            Tok name = Next();
            const OpInfo* info = name.t == Tok::T::Word ? FindOp(name.text) : nullptr;
            if (!info) return Fail("expected an operation after '|', found " + Describe(name));
            if (info->sprites == 0)
                return Fail(Quote(name.text) + " makes a new sprite; it cannot follow '|'");
            Expr op;
            op.kind = Expr::Kind::Op;
            op.word = name.text;
            op.sprites.push_back(std::move(out));
            if (!ParseOpRest(op, *info, 1)) return false;
            out = std::move(op);
        }
        return true;
    }

    // An operation name followed by its arguments is a call; the same word alone is a sprite name
    // (so a sprite may be called "shadow").
    bool ParseUnit(Expr& out) {
        const Tok& t = Peek();
        const OpInfo* info = t.t == Tok::T::Word ? FindOp(t.text) : nullptr;
        if (info && (Peek(1).t == Tok::T::Word || Peek(1).t == Tok::T::LParen)) {
            out = Expr{};
            out.kind = Expr::Kind::Op;
            out.word = Next().text;
            return ParseOpRest(out, *info, 0);
        }
        return ParsePrimary(out);
    }

    bool ParseOpRest(Expr& op, const OpInfo& info, int given) {
        for (int i = given; i < info.sprites; ++i) {
            Expr s;
            if (!ParsePrimary(s)) return false;
            op.sprites.push_back(std::move(s));
        }
        while (static_cast<int>(op.args.size()) < info.maxArgs && Peek().t == Tok::T::Word)
            op.args.push_back(Next().text);
        if (static_cast<int>(op.args.size()) < info.minArgs)
            return Fail(Quote(info.name) + " needs " + std::to_string(info.minArgs) + " argument" +
                        (info.minArgs == 1 ? "" : "s") + " after its sprite" +
                        (info.sprites == 2 ? "s" : ""));
        return true;
    }

    // primary := name [select] | '(' cat ')' [select]
    bool ParsePrimary(Expr& out) {
        Tok t = Next();
        if (t.t == Tok::T::LParen) {
            Expr inner;
            if (!ParseCat(inner)) return false;
            if (Next().t != Tok::T::RParen) return Fail("'(' without ')'");
            if (inner.hasSelect && Peek().t == Tok::T::Select) {
                out = Expr{};
                out.kind = Expr::Kind::Cat;
                out.sprites.push_back(std::move(inner));
            } else {
                out = std::move(inner);
            }
        } else if (t.t == Tok::T::Word) {
            if (!IsName(t.text)) return Fail("expected a sprite name, found " + Quote(t.text));
            out = Expr{};
            out.kind = Expr::Kind::Ref;
            out.word = t.text;
        } else {
            return Fail("expected a sprite, found " + Describe(t));
        }
        if (Peek().t == Tok::T::Select) return ParseSelect(Next().text, out);
        return true;
    }

    // "2", "2..5", "0,0,1..3"; a range may run backwards.
    bool ParseSelect(std::string_view text, Expr& out) {
        out.hasSelect = true;
        size_t i = 0;
        while (true) {
            size_t comma = text.find(',', i);
            std::string_view item =
                Trim(text.substr(i, comma == std::string_view::npos ? std::string_view::npos : comma - i));
            size_t dots = item.find("..");
            int a = 0, b = 0;
            if (dots == std::string_view::npos) {
                if (!ParseInt(item, a) || a < 0) return Fail("bad frame number " + Quote(item));
                b = a;
            } else if (!ParseInt(Trim(item.substr(0, dots)), a) ||
                       !ParseInt(Trim(item.substr(dots + 2)), b) || a < 0 || b < 0) {
                return Fail("bad frame range " + Quote(item));
            }
            if (out.select.size() + std::abs(b - a) >= kMaxFrames) return Fail("too many frames picked");
            for (int k = a;; k += (b >= a ? 1 : -1)) {
                out.select.push_back(k);
                if (k == b) break;
            }
            if (comma == std::string_view::npos) break;
            i = comma + 1;
        }
        return true;
    }
};

// --- what a file defines ---

struct Options {
    std::string palette;
    enum class Pivot { Keep, Bottom, Center, At } pivot = Pivot::Keep;
    float pivotX = 0, pivotY = 0;
    Data data;
};

struct PaletteDef {
    std::string name, parent, file;
    int line = 0;
    std::vector<std::pair<char, Rgba>> entries;
    std::array<Rgba, 128> colour{};
    std::bitset<128> has;
    int state = 0;  // 0 not flattened, 1 flattening, 2 flat
};

struct Entry {
    std::string name, file;
    int line = 0;
    bool isLet = false;
    Options opts;
    std::string usePalette;  // the file's 'use' palette where the entry was defined
    // a drawn sprite
    int w = 0, h = 0;
    bool sized = false, bad = false;
    std::vector<std::pair<int, std::string>> rows;  // line, characters with whitespace removed
    // a derived sprite
    Expr expr;

    enum class State { Pending, Resolving, Done, Failed } state = State::Pending;
    SpriteArt art;
};

// What a sprite expression evaluates to.
struct Value {
    std::vector<Frame> frames;
    Data data;
};

void MergeData(Data& into, const Data& from) {
    for (const auto& [k, v] : from) into.emplace(k, v);
}

Frame MakeFrame(int w, int h, uint16_t pal) {
    Frame f;
    f.w = w;
    f.h = h;
    f.cells.assign(static_cast<size_t>(w) * h, Cell{'.', pal});
    f.pivotX = w / 2.0f;
    f.pivotY = 0;
    f.pal = pal;
    return f;
}

}  // namespace

// ------------------------------------------------------------------------------------------------

std::string Frame::Row(int y) const {
    std::string s;
    s.reserve(w);
    for (int x = 0; x < w; ++x) s += at(x, y).c;
    return s;
}

Frame Frame::Blank(int w, int h, uint16_t pal) {
    return MakeFrame(w, h, pal);
}

std::string FormatSpriteError(const SpriteError& e) {
    if (e.line <= 0) return e.file + ": " + e.message;
    return e.file + ":" + std::to_string(e.line) + ": " + e.message;
}

struct SpriteBook::Impl {
    std::vector<PaletteDef> palettes;
    std::unordered_map<std::string, int> paletteIndex;
    std::vector<Entry> entries;
    std::unordered_map<std::string, int> entryIndex;
    std::vector<SpriteError> errors;
    std::vector<int> stack;  // entries being resolved, for the cycle message
    bool resolved = false;

    // Where a derived sprite is evaluated: for messages and for generators' palette.
    struct Ctx {
        const Entry* entry;
        std::string genPalette;
    };

    Impl() {
        PaletteDef core;
        core.name = "core";
        core.file = "(built in)";
        core.entries = {{'W', {255, 255, 255, 255}}, {'K', {0, 0, 0, 255}}, {'M', {255, 0, 255, 255}}};
        palettes.push_back(std::move(core));
        paletteIndex["core"] = 0;
    }

    void Error(const std::string& file, int line, std::string msg) {
        errors.push_back({file, line, std::move(msg)});
    }
    void Error(const Ctx& ctx, std::string msg) {
        Error(ctx.entry->file, ctx.entry->line, ctx.entry->name + ": " + std::move(msg));
    }

    // ---------------------------------------------------------------- parsing

    // Reads key=value words into opts; false (with an error) for a malformed one.
    bool ParseOption(std::string_view word, Options& opts, const std::string& file, int line) {
        size_t eq = word.find('=');
        std::string_view key = word.substr(0, eq), value = word.substr(eq + 1);
        if (!IsName(key) || value.empty()) {
            Error(file, line, "bad option " + Quote(word) + "; options are key=value");
            return false;
        }
        if (key == "palette") {
            if (!IsName(value)) {
                Error(file, line, "bad palette name " + Quote(value));
                return false;
            }
            opts.palette = value;
        } else if (key == "pivot") {
            if (value == "center") {
                opts.pivot = Options::Pivot::Center;
            } else if (value == "bottom") {
                opts.pivot = Options::Pivot::Bottom;
            } else {
                size_t comma = value.find(',');
                if (comma == std::string_view::npos || !ParseFloat(value.substr(0, comma), opts.pivotX) ||
                    !ParseFloat(value.substr(comma + 1), opts.pivotY)) {
                    Error(file, line,
                          "bad pivot " + Quote(value) + "; write pivot=X,Y, pivot=center or pivot=bottom");
                    return false;
                }
                opts.pivot = Options::Pivot::At;
            }
        } else {
            opts.data[std::string(key)] = value;
        }
        return true;
    }

    int AddEntry(Entry e) {
        auto it = entryIndex.find(e.name);
        if (it != entryIndex.end()) {
            const Entry& first = entries[it->second];
            Error(e.file, e.line,
                  "duplicate sprite " + Quote(e.name) + " (first defined at " + first.file + ":" +
                      std::to_string(first.line) + ")");
            return -1;
        }
        entryIndex[e.name] = static_cast<int>(entries.size());
        entries.push_back(std::move(e));
        return static_cast<int>(entries.size()) - 1;
    }

    // Checks the grid's shape once its rows are read: widths and row counts need no palette.
    void FinishGrid(Entry& e) {
        if (e.rows.empty()) {
            Error(e.file, e.line, "sprite " + Quote(e.name) + " has no rows");
            e.bad = true;
            return;
        }
        if (!e.sized) {
            e.w = static_cast<int>(e.rows[0].second.size());
            e.h = static_cast<int>(e.rows.size());
            for (const auto& [line, row] : e.rows) {
                if (static_cast<int>(row.size()) != e.w) {
                    Error(e.file, line,
                          "row is " + std::to_string(row.size()) + " wide; the first row of " + e.name +
                              " is " + std::to_string(e.w));
                    e.bad = true;
                    return;
                }
            }
            return;
        }
        if (e.rows.size() % e.h != 0) {
            Error(e.file, e.line,
                  e.name + " has " + std::to_string(e.rows.size()) + " rows; a " + std::to_string(e.w) + "x" +
                      std::to_string(e.h) + " sprite needs a multiple of " + std::to_string(e.h));
            e.bad = true;
            return;
        }
        for (size_t band = 0; band < e.rows.size(); band += e.h) {
            size_t width = e.rows[band].second.size();
            for (size_t r = band; r < band + e.h; ++r) {
                const auto& [line, row] = e.rows[r];
                if (row.size() % e.w != 0 || row.size() != width) {
                    std::string want = r == band
                                           ? "a multiple of " + std::to_string(e.w) + " (frames side by side)"
                                           : std::to_string(width) + " like the first row of its band";
                    Error(e.file, line,
                          "row is " + std::to_string(row.size()) + " wide; " + e.name + " needs " + want);
                    e.bad = true;
                    return;
                }
            }
        }
    }

    void Parse(std::string_view path, std::string_view text) {
        const std::string file(path);
        enum class Block { None, Palette, Sprite, Skip } block = Block::None;
        int cur = -1;
        std::string use;
        auto finish = [&] {
            if (block == Block::Sprite && cur >= 0) FinishGrid(entries[cur]);
            block = Block::None;
            cur = -1;
        };

        int lineNo = 0;
        size_t pos = 0;
        while (pos < text.size()) {
            size_t end = text.find('\n', pos);
            if (end == std::string_view::npos) end = text.size();
            std::string_view line = text.substr(pos, end - pos);
            pos = end + 1;
            ++lineNo;
            if (size_t semi = line.find(';'); semi != std::string_view::npos) line = line.substr(0, semi);
            line = Trim(line);
            if (line.empty()) continue;

            std::vector<std::string_view> words = Words(line);
            std::string_view kw = words[0];
            // A keyword starts a line of its own kind; grid rows never hold one followed by a space.
            bool directive = kw == "palette" || kw == "sprite" || kw == "let" || kw == "use";

            if (!directive) {
                if (block == Block::Palette) {
                    ParsePaletteEntry(words, palettes[cur], file, lineNo);
                } else if (block == Block::Sprite) {
                    std::string row;
                    for (std::string_view w : words) row += w;
                    entries[cur].rows.emplace_back(lineNo, std::move(row));
                } else if (block == Block::None) {
                    Error(file, lineNo, "expected palette, sprite, let or use, found " + Quote(kw));
                    block = Block::Skip;
                }
                continue;
            }

            finish();
            if (kw == "use") {
                if (words.size() != 2 || !IsName(words[1])) {
                    Error(file, lineNo, "write 'use PALETTE'");
                } else {
                    use = words[1];
                }
            } else if (kw == "palette") {
                cur = ParsePaletteHeader(line.substr(7), file, lineNo);
                block = cur >= 0 ? Block::Palette : Block::Skip;
            } else if (kw == "sprite") {
                cur = ParseSpriteHeader(words, use, file, lineNo);
                block = cur >= 0 ? Block::Sprite : Block::Skip;
            } else {
                ParseLet(line.substr(3), use, file, lineNo);
            }
        }
        finish();
    }

    int ParsePaletteHeader(std::string_view rest, const std::string& file, int line) {
        std::string norm;
        for (char c : rest) {
            if (c == ':')
                norm += " : ";
            else
                norm += c;
        }
        std::vector<std::string_view> w = Words(norm);
        PaletteDef p;
        p.file = file;
        p.line = line;
        bool ok = !w.empty() && IsName(w[0]);
        if (ok && w.size() == 1) {
            p.name = w[0];
        } else if (ok && w.size() == 3 && w[1] == ":" && IsName(w[2])) {
            p.name = w[0];
            p.parent = w[2];
        } else {
            Error(file, line, "write 'palette NAME' or 'palette NAME : PARENT'");
            return -1;
        }
        if (auto it = paletteIndex.find(p.name); it != paletteIndex.end()) {
            const PaletteDef& first = palettes[it->second];
            Error(file, line,
                  "duplicate palette " + Quote(p.name) + " (first defined at " + first.file +
                      (first.line > 0 ? ":" + std::to_string(first.line) : "") + ")");
            return -1;
        }
        paletteIndex[p.name] = static_cast<int>(palettes.size());
        palettes.push_back(std::move(p));
        return static_cast<int>(palettes.size()) - 1;
    }

    void ParsePaletteEntry(const std::vector<std::string_view>& w, PaletteDef& p, const std::string& file,
                           int line) {
        Rgba colour;
        if (w.size() < 2 || w[0].size() != 1 || !ParseColour(w[1], colour)) {
            Error(file, line, "palette entry: expected a character and a colour like 'k #1a1626'");
            return;
        }
        char c = w[0][0];
        if (c == '.') {
            Error(file, line, "'.' is always transparent");
            return;
        }
        if (!IsPaletteChar(c)) {
            Error(file, line,
                  Quote(c) + " cannot name a colour (reserved: " + std::string(kReservedChars) + ")");
            return;
        }
        for (const auto& [have, _] : p.entries) {
            if (have == c) {
                Error(file, line, Quote(c) + " is already in palette " + p.name);
                return;
            }
        }
        p.entries.emplace_back(c, colour);
    }

    int ParseSpriteHeader(const std::vector<std::string_view>& w, const std::string& use,
                          const std::string& file, int line) {
        if (w.size() < 2 || !IsName(w[1])) {
            Error(file, line,
                  w.size() < 2 ? "write 'sprite NAME [WxH] [options]'" : "bad sprite name " + Quote(w[1]));
            return -1;
        }
        Entry e;
        e.name = w[1];
        e.file = file;
        e.line = line;
        e.usePalette = use;
        for (size_t i = 2; i < w.size(); ++i) {
            if (w[i].find('=') != std::string_view::npos) {
                ParseOption(w[i], e.opts, file, line);
            } else if (!e.sized && ParseSize(w[i], e.w, e.h)) {
                e.sized = true;
            } else {
                Error(file, line, "unexpected " + Quote(w[i]) + " in the sprite line");
            }
        }
        return AddEntry(std::move(e));
    }

    void ParseLet(std::string_view rest, const std::string& use, const std::string& file, int line) {
        size_t eq = rest.find('=');
        std::string_view name = Trim(rest.substr(0, eq));
        if (eq == std::string_view::npos || !IsName(name)) {
            Error(file, line, "write 'let NAME = EXPRESSION'");
            return;
        }
        Entry e;
        e.name = name;
        e.file = file;
        e.line = line;
        e.isLet = true;
        e.usePalette = use;
        std::string exprText;
        for (std::string_view w : Words(rest.substr(eq + 1))) {
            if (w.find('=') != std::string_view::npos) {
                ParseOption(w, e.opts, file, line);
            } else {
                exprText += w;
                exprText += ' ';
            }
        }
        ExprParser parser(exprText);
        if (!parser.Parse(e.expr)) {
            Error(file, line, e.name + ": " + parser.error);
            // Still claim the name, so a later duplicate is reported and users see one cause.
            e.state = Entry::State::Failed;
        }
        AddEntry(std::move(e));
    }

    // ---------------------------------------------------------------- resolving

    void Flatten(int i) {
        PaletteDef& p = palettes[i];
        if (p.state == 2) return;
        p.state = 1;
        if (!p.parent.empty()) {
            auto it = paletteIndex.find(p.parent);
            if (it == paletteIndex.end()) {
                Error(p.file, p.line, "palette " + p.name + ": unknown parent palette " + Quote(p.parent));
            } else if (palettes[it->second].state == 1) {
                Error(p.file, p.line, "palette " + p.name + ": inherits itself through " + Quote(p.parent));
            } else {
                Flatten(it->second);
                palettes[i].colour = palettes[it->second].colour;
                palettes[i].has = palettes[it->second].has;
            }
        }
        PaletteDef& q = palettes[i];
        for (const auto& [c, col] : q.entries) {
            q.colour[static_cast<unsigned char>(c)] = col;
            q.has.set(static_cast<unsigned char>(c));
        }
        q.state = 2;
    }

    bool Has(uint16_t pal, char c) const {
        auto u = static_cast<unsigned char>(c);
        return c == '.' || (u < 128 && pal < palettes.size() && palettes[pal].has.test(u));
    }

    void Resolve() {
        if (resolved) return;
        resolved = true;
        for (size_t i = 0; i < palettes.size(); ++i) Flatten(static_cast<int>(i));
        for (size_t i = 0; i < entries.size(); ++i) ResolveEntry(static_cast<int>(i));
    }

    bool ResolveEntry(int i) {
        Entry& e = entries[i];
        if (e.state == Entry::State::Done) return true;
        if (e.state == Entry::State::Failed) return false;
        e.state = Entry::State::Resolving;
        stack.push_back(i);
        bool ok = e.isLet ? EvalLet(e) : BuildGrid(e);
        stack.pop_back();
        Entry& again = entries[i];
        again.state = ok ? Entry::State::Done : Entry::State::Failed;
        if (ok)
            again.art.name = again.name;
        else
            again.art.frames.clear();
        return ok;
    }

    int PaletteFor(const std::string& name, const std::string& file, int line, const std::string& who) {
        if (name.empty()) {
            Error(file, line, who + " has no palette: add palette=NAME or a 'use NAME' line above it");
            return -1;
        }
        auto it = paletteIndex.find(name);
        if (it == paletteIndex.end()) {
            Error(file, line, who + ": unknown palette " + Quote(name));
            return -1;
        }
        return it->second;
    }

    static void ApplyPivot(const Options& o, Frame& f) {
        switch (o.pivot) {
            case Options::Pivot::Keep:
                break;
            case Options::Pivot::Bottom:
                f.pivotX = f.w / 2.0f, f.pivotY = 0;
                break;
            case Options::Pivot::Center:
                f.pivotX = f.w / 2.0f, f.pivotY = f.h / 2.0f;
                break;
            case Options::Pivot::At:
                f.pivotX = o.pivotX, f.pivotY = o.pivotY;
                break;
        }
    }

    bool BuildGrid(Entry& e) {
        if (e.bad) return false;
        int pal = PaletteFor(e.opts.palette.empty() ? e.usePalette : e.opts.palette, e.file, e.line, e.name);
        if (pal < 0) return false;
        // Each unknown character is reported once per sprite, where it first appears.
        std::bitset<256> reported;
        bool ok = true;
        for (const auto& [line, row] : e.rows) {
            for (size_t x = 0; x < row.size(); ++x) {
                char c = row[x];
                if (Has(static_cast<uint16_t>(pal), c) && (c == '.' || IsPaletteChar(c))) continue;
                ok = false;
                if (reported.test(static_cast<unsigned char>(c))) continue;
                reported.set(static_cast<unsigned char>(c));
                Error(e.file, line,
                      e.name + ": " + Quote(c) + " is not in palette " + palettes[pal].name + " (column " +
                          std::to_string(x + 1) + ")");
            }
        }
        if (!ok) return false;
        e.art.frames.clear();
        for (size_t band = 0; band < e.rows.size(); band += e.h) {
            int count = static_cast<int>(e.rows[band].second.size()) / e.w;
            for (int f = 0; f < count; ++f) {
                Frame fr = MakeFrame(e.w, e.h, static_cast<uint16_t>(pal));
                for (int y = 0; y < e.h; ++y) {
                    const std::string& row = e.rows[band + y].second;
                    for (int x = 0; x < e.w; ++x) fr.at(x, y).c = row[f * e.w + x];
                }
                ApplyPivot(e.opts, fr);
                e.art.frames.push_back(std::move(fr));
            }
        }
        e.art.data = e.opts.data;
        return true;
    }

    bool EvalLet(Entry& e) {
        Ctx ctx{&e, e.opts.palette.empty() ? e.usePalette : e.opts.palette};
        Value v;
        if (!Eval(e.expr, ctx, v)) return false;
        if (v.frames.empty()) {
            Error(ctx, "has no frames");
            return false;
        }
        // palette= on a derived sprite shows the result in that palette (and is the palette its
        // generators draw with).
        if (!e.opts.palette.empty()) {
            int pal = PaletteFor(e.opts.palette, e.file, e.line, e.name);
            if (pal < 0 || !Swap(v.frames, static_cast<uint16_t>(pal), ctx)) return false;
        }
        for (Frame& f : v.frames) ApplyPivot(e.opts, f);
        e.art.frames = std::move(v.frames);
        e.art.data = e.opts.data;
        MergeData(e.art.data, v.data);
        return true;
    }

    bool Eval(const Expr& x, const Ctx& ctx, Value& out) {
        out = Value{};
        switch (x.kind) {
            case Expr::Kind::Ref: {
                auto it = entryIndex.find(x.word);
                if (it == entryIndex.end()) {
                    Error(ctx, "unknown sprite " + Quote(x.word));
                    return false;
                }
                int idx = it->second;
                if (entries[idx].state == Entry::State::Resolving) {
                    std::string chain;
                    auto from = std::find(stack.begin(), stack.end(), idx);
                    for (auto s = from; s != stack.end(); ++s) chain += entries[*s].name + " -> ";
                    Error(ctx, "cycle: " + chain + x.word);
                    return false;
                }
                // A broken source was reported where it broke; its users just go missing too.
                if (!ResolveEntry(idx)) return false;
                out.frames = entries[idx].art.frames;
                out.data = entries[idx].art.data;
                break;
            }
            case Expr::Kind::Cat: {
                for (const Expr& part : x.sprites) {
                    Value v;
                    if (!Eval(part, ctx, v)) return false;
                    for (Frame& f : v.frames) out.frames.push_back(std::move(f));
                    MergeData(out.data, v.data);
                }
                break;
            }
            case Expr::Kind::Op: {
                std::vector<Value> in(x.sprites.size());
                for (size_t i = 0; i < x.sprites.size(); ++i)
                    if (!Eval(x.sprites[i], ctx, in[i])) return false;
                if (!ApplyOp(x, in, ctx, out)) return false;
                break;
            }
        }
        if (out.frames.size() > kMaxFrames) {
            Error(ctx, "more than " + std::to_string(kMaxFrames) + " frames");
            return false;
        }
        if (x.hasSelect) {
            std::vector<Frame> picked;
            for (int k : x.select) {
                if (k >= static_cast<int>(out.frames.size())) {
                    std::string what =
                        x.kind == Expr::Kind::Ref ? Quote(x.word) : std::string("the expression");
                    Error(ctx, what + " has " + std::to_string(out.frames.size()) + " frame" +
                                   (out.frames.size() == 1 ? "" : "s") + "; frame " + std::to_string(k) +
                                   " is past the end");
                    return false;
                }
                picked.push_back(out.frames[k]);
            }
            out.frames = std::move(picked);
        }
        return true;
    }

    // ---------------------------------------------------------------- operations

    bool IntArg(const Expr& x, size_t i, const Ctx& ctx, int& v) {
        if (ParseInt(x.args[i], v)) return true;
        Error(ctx, x.word + ": " + Quote(x.args[i]) + " is not a whole number");
        return false;
    }
    bool CharArg(const Expr& x, size_t i, const Ctx& ctx, char& c) {
        const std::string& a = x.args[i];
        if (a.size() == 1 && IsPaletteChar(a[0])) {
            c = a[0];
            return true;
        }
        Error(ctx, x.word + ": " + Quote(a) + " is not one palette character");
        return false;
    }
    bool CharsArg(const Expr& x, size_t i, size_t maxCount, const Ctx& ctx, std::string& s) {
        s = x.args[i];
        bool ok = !s.empty() && s.size() <= maxCount && std::all_of(s.begin(), s.end(), IsPaletteChar);
        if (!ok)
            Error(ctx, x.word + ": " + Quote(s) + " should be 1 to " + std::to_string(maxCount) +
                           " palette characters");
        return ok;
    }
    bool SizeArg(const Expr& x, size_t i, const Ctx& ctx, int& w, int& h) {
        if (ParseSize(x.args[i], w, h)) return true;
        Error(ctx, x.word + ": " + Quote(x.args[i]) + " is not a size like 16x16");
        return false;
    }

    // Reports the characters of frames that a palette lacks; true when there are none.
    bool CheckChars(const std::vector<Frame>& frames, const Ctx& ctx, const std::string& what) {
        std::bitset<256> missing;
        int pal = -1;
        for (const Frame& f : frames)
            for (const Cell& c : f.cells)
                if (!Has(c.pal, c.c)) {
                    missing.set(static_cast<unsigned char>(c.c));
                    pal = c.pal;
                }
        if (missing.none()) return true;
        std::string list;
        for (int c = 0; c < 256; ++c)
            if (missing.test(c)) list += (list.empty() ? "" : ", ") + Quote(static_cast<char>(c));
        Error(ctx, what + ": palette " + palettes[pal].name + " has no colour for " + list);
        return false;
    }

    bool Swap(std::vector<Frame>& frames, uint16_t pal, const Ctx& ctx) {
        for (Frame& f : frames) {
            f.pal = pal;
            for (Cell& c : f.cells) c.pal = pal;
        }
        return CheckChars(frames, ctx, "palette swap");
    }

    int GenPalette(const Ctx& ctx, const std::string& op) {
        return PaletteFor(ctx.genPalette, ctx.entry->file, ctx.entry->line,
                          ctx.entry->name + " (" + op + ")");
    }

    bool ApplyOp(const Expr& x, std::vector<Value>& in, const Ctx& ctx, Value& out) {
        const std::string& op = x.word;
        if (!in.empty()) out.data = in[0].data;
        auto perFrame = [&](auto&& fn) {
            for (const Frame& f : in[0].frames) out.frames.push_back(fn(f));
            return true;
        };

        if (op == "flipx") {
            return perFrame([](const Frame& f) {
                Frame o = f;
                for (int y = 0; y < f.h; ++y)
                    for (int x = 0; x < f.w; ++x) o.at(x, y) = f.at(f.w - 1 - x, y);
                o.pivotX = f.w - f.pivotX;
                return o;
            });
        }
        if (op == "flipy") {
            return perFrame([](const Frame& f) {
                Frame o = f;
                for (int y = 0; y < f.h; ++y)
                    for (int x = 0; x < f.w; ++x) o.at(x, y) = f.at(x, f.h - 1 - y);
                return o;
            });
        }
        if (op == "rot90" || op == "rot180" || op == "rot270") {
            int turns = op == "rot90" ? 1 : op == "rot180" ? 2 : 3;
            return perFrame([turns](const Frame& f) {
                bool swapSides = turns != 2;
                Frame o = MakeFrame(swapSides ? f.h : f.w, swapSides ? f.w : f.h, f.pal);
                for (int y = 0; y < o.h; ++y)
                    for (int x = 0; x < o.w; ++x) {
                        // Clockwise quarter turns: the source pixel that lands on (x, y).
                        int sx = turns == 1 ? y : turns == 2 ? f.w - 1 - x : f.w - 1 - y;
                        int sy = turns == 1 ? f.h - 1 - x : turns == 2 ? f.h - 1 - y : x;
                        o.at(x, y) = f.at(sx, sy);
                    }
                // Same frame size: the sprite stays put; a new size starts from the default pivot.
                if (o.w == f.w && o.h == f.h) {
                    o.pivotX = f.pivotX;
                    o.pivotY = f.pivotY;
                }
                return o;
            });
        }
        if (op == "reverse") {
            out.frames.assign(in[0].frames.rbegin(), in[0].frames.rend());
            return true;
        }
        if (op == "swap") {
            int pal = PaletteFor(x.args[0], ctx.entry->file, ctx.entry->line, ctx.entry->name);
            if (pal < 0) return false;
            out.frames = std::move(in[0].frames);
            return Swap(out.frames, static_cast<uint16_t>(pal), ctx);
        }
        if (op == "remap") {
            const std::string &from = x.args[0], &to = x.args[1];
            auto ok = [](char c) { return c == '.' || IsPaletteChar(c); };
            if (from.size() != to.size() || !std::all_of(from.begin(), from.end(), ok) ||
                !std::all_of(to.begin(), to.end(), ok)) {
                Error(ctx, "remap: write 'remap SPRITE FROM TO' with FROM and TO of equal length");
                return false;
            }
            std::array<char, 128> map{};
            for (int c = 0; c < 128; ++c) map[c] = static_cast<char>(c);
            for (size_t i = 0; i < from.size(); ++i) map[static_cast<unsigned char>(from[i])] = to[i];
            perFrame([&](const Frame& f) {
                Frame o = f;
                for (Cell& c : o.cells) {
                    char n = map[static_cast<unsigned char>(c.c) & 127];
                    if (c.c == '.' && n != '.') c.pal = o.pal;
                    c.c = n;
                }
                return o;
            });
            return CheckChars(out.frames, ctx, "remap");
        }
        if (op == "shift") {
            int dx = 0, dy = 0;
            if (!IntArg(x, 0, ctx, dx) || !IntArg(x, 1, ctx, dy)) return false;
            bool wrap = x.args.size() == 3;
            if (wrap && x.args[2] != "wrap") {
                Error(ctx, "shift: the third argument can only be 'wrap'");
                return false;
            }
            return perFrame([&](const Frame& f) {
                Frame o = f;
                for (int y = 0; y < f.h; ++y)
                    for (int xx = 0; xx < f.w; ++xx) {
                        int sx = xx - dx, sy = y - dy;
                        if (wrap) {
                            sx = ((sx % f.w) + f.w) % f.w;
                            sy = ((sy % f.h) + f.h) % f.h;
                        }
                        o.at(xx, y) =
                            (sx >= 0 && sy >= 0 && sx < f.w && sy < f.h) ? f.at(sx, sy) : Cell{'.', f.pal};
                    }
                return o;
            });
        }
        if (op == "overlay") {
            int dx = 0, dy = 0;
            if (x.args.size() == 1) {
                Error(ctx, "overlay: give both dx and dy, or neither");
                return false;
            }
            if (x.args.size() == 2 && (!IntArg(x, 0, ctx, dx) || !IntArg(x, 1, ctx, dy))) return false;
            const auto &base = in[0].frames, &top = in[1].frames;
            if (base.size() != top.size() && base.size() != 1 && top.size() != 1) {
                Error(ctx, "overlay: " + std::to_string(base.size()) + " frames over " +
                               std::to_string(top.size()) +
                               "; the counts must match or one side must have a single frame");
                return false;
            }
            size_t n = std::max(base.size(), top.size());
            for (size_t i = 0; i < n; ++i) {
                const Frame& b = base[base.size() == 1 ? 0 : i];
                const Frame& t = top[top.size() == 1 ? 0 : i];
                // Pivots line up, then the offset moves the top right and down.
                int ox = static_cast<int>(std::lround(b.pivotX - t.pivotX)) + dx;
                int oy = static_cast<int>(std::lround(b.h - t.h - b.pivotY + t.pivotY)) + dy;
                Frame o = b;
                for (int y = 0; y < t.h; ++y)
                    for (int xx = 0; xx < t.w; ++xx) {
                        const Cell& c = t.at(xx, y);
                        int tx = xx + ox, ty = y + oy;
                        if (c.c != '.' && tx >= 0 && ty >= 0 && tx < o.w && ty < o.h) o.at(tx, ty) = c;
                    }
                out.frames.push_back(std::move(o));
            }
            return true;
        }
        if (op == "crop") {
            int cx, cy, cw, ch;
            if (!IntArg(x, 0, ctx, cx) || !IntArg(x, 1, ctx, cy) || !IntArg(x, 2, ctx, cw) ||
                !IntArg(x, 3, ctx, ch))
                return false;
            if (cw <= 0 || ch <= 0 || cw > kMaxSide || ch > kMaxSide) {
                Error(ctx, "crop: width and height must be 1 to " + std::to_string(kMaxSide));
                return false;
            }
            // The art stays where it stood: the pivot moves with the cut.
            return perFrame([&](const Frame& f) {
                Frame o = MakeFrame(cw, ch, f.pal);
                for (int y = 0; y < ch; ++y)
                    for (int xx = 0; xx < cw; ++xx) {
                        int sx = xx + cx, sy = y + cy;
                        if (sx >= 0 && sy >= 0 && sx < f.w && sy < f.h) o.at(xx, y) = f.at(sx, sy);
                    }
                o.pivotX = f.pivotX - cx;
                o.pivotY = f.pivotY - (f.h - (cy + ch));
                return o;
            });
        }
        if (op == "pad") {
            int l, t, r, b;
            if (x.args.size() == 1) {
                if (!IntArg(x, 0, ctx, l)) return false;
                t = r = b = l;
            } else if (x.args.size() == 4) {
                if (!IntArg(x, 0, ctx, l) || !IntArg(x, 1, ctx, t) || !IntArg(x, 2, ctx, r) ||
                    !IntArg(x, 3, ctx, b))
                    return false;
            } else {
                Error(ctx, "pad: give one margin for every side, or left top right bottom");
                return false;
            }
            if (l < 0 || t < 0 || r < 0 || b < 0) {
                Error(ctx, "pad: margins cannot be negative (use crop to cut)");
                return false;
            }
            for (const Frame& f : in[0].frames) {
                if (f.w + l + r > kMaxSide || f.h + t + b > kMaxSide) {
                    Error(ctx, "pad: a frame would be over " + std::to_string(kMaxSide) + " wide or high");
                    return false;
                }
            }
            return perFrame([&](const Frame& f) {
                Frame o = MakeFrame(f.w + l + r, f.h + t + b, f.pal);
                for (int y = 0; y < f.h; ++y)
                    for (int xx = 0; xx < f.w; ++xx) o.at(xx + l, y + t) = f.at(xx, y);
                o.pivotX = f.pivotX + l;
                o.pivotY = f.pivotY + b;
                return o;
            });
        }
        if (op == "outline") {
            char oc;
            if (!CharArg(x, 0, ctx, oc)) return false;
            bool corners = x.args.size() == 2;
            if (corners && x.args[1] != "corners") {
                Error(ctx, "outline: the second argument can only be 'corners'");
                return false;
            }
            // The first piece of art next to an empty pixel, or null.
            auto neighbour = [corners](const Frame& f, int x0, int y0) -> const Cell* {
                for (int dy = -1; dy <= 1; ++dy)
                    for (int dx = -1; dx <= 1; ++dx) {
                        if ((dx == 0 && dy == 0) || (!corners && dx != 0 && dy != 0)) continue;
                        int nx = x0 + dx, ny = y0 + dy;
                        if (nx >= 0 && ny >= 0 && nx < f.w && ny < f.h && f.at(nx, ny).c != '.')
                            return &f.at(nx, ny);
                    }
                return nullptr;
            };
            perFrame([&](const Frame& f) {
                Frame o = f;
                for (int y = 0; y < f.h; ++y)
                    for (int xx = 0; xx < f.w; ++xx) {
                        if (f.at(xx, y).c != '.') continue;
                        // The outline is read through the palette of the art it borders.
                        if (const Cell* n = neighbour(f, xx, y)) o.at(xx, y) = Cell{oc, n->pal};
                    }
                return o;
            });
            return CheckChars(out.frames, ctx, "outline");
        }
        if (op == "silhouette") {
            char sc = 'W';
            if (x.args.size() == 1 && !CharArg(x, 0, ctx, sc)) return false;
            bool core = x.args.empty();
            perFrame([&](const Frame& f) {
                Frame o = f;
                for (Cell& c : o.cells)
                    if (c.c != '.') c = Cell{sc, core ? uint16_t{0} : o.pal};
                return o;
            });
            return CheckChars(out.frames, ctx, "silhouette");
        }
        if (op == "fade") {
            float amount;
            if (!ParseFloat(x.args[0], amount) || amount < 0 || amount > 1) {
                Error(ctx, "fade: the amount is a number from 0 (no change) to 1 (gone)");
                return false;
            }
            return perFrame([&](const Frame& f) { return Fade(f, amount); });
        }
        if (op == "fadeout") {
            int n;
            if (!IntArg(x, 0, ctx, n)) return false;
            if (n < 1 || n > 64 || in[0].frames.empty()) {
                Error(ctx, "fadeout: the frame count is 1 to 64");
                return false;
            }
            // Frame k shows the source's frame k (cycling), a little more faded each time.
            for (int k = 0; k < n; ++k)
                out.frames.push_back(Fade(in[0].frames[k % in[0].frames.size()], (k + 1.0f) / (n + 1.0f)));
            return true;
        }
        if (op == "debris") return Debris(x, in[0], ctx, out);
        if (op == "puff" || op == "slash" || op == "shadow") return Generate(x, ctx, out);
        Error(ctx, "unknown operation " + Quote(op));
        return false;
    }

    static Frame Fade(const Frame& f, float amount) {
        Frame o = f;
        for (int y = 0; y < f.h; ++y)
            for (int x = 0; x < f.w; ++x)
                if (Dropped(x, y, amount)) o.at(x, y).c = '.';
        return o;
    }

    // Cuts every frame into pieces of w x h and keeps those at least a quarter full, each cropped
    // to its art with a centred pivot (debris spins about its middle).
    bool Debris(const Expr& x, const Value& src, const Ctx& ctx, Value& out) {
        int pw, ph, keep = 0;
        if (!IntArg(x, 0, ctx, pw) || !IntArg(x, 1, ctx, ph)) return false;
        if (x.args.size() == 3 && !IntArg(x, 2, ctx, keep)) return false;
        if (pw < 1 || ph < 1 || keep < 0) {
            Error(ctx, "debris: piece size must be at least 1x1 and the count positive");
            return false;
        }
        struct Piece {
            Frame f;
            int filled;
        };
        std::vector<Piece> pieces;
        for (const Frame& f : src.frames) {
            for (int top = 0; top < f.h; top += ph)
                for (int left = 0; left < f.w; left += pw) {
                    int x0 = f.w, y0 = f.h, x1 = -1, y1 = -1, filled = 0;
                    for (int y = top; y < std::min(top + ph, f.h); ++y)
                        for (int xx = left; xx < std::min(left + pw, f.w); ++xx)
                            if (f.at(xx, y).c != '.') {
                                ++filled;
                                x0 = std::min(x0, xx), y0 = std::min(y0, y);
                                x1 = std::max(x1, xx), y1 = std::max(y1, y);
                            }
                    if (filled == 0 || filled * 4 < pw * ph) continue;
                    Frame p = MakeFrame(x1 - x0 + 1, y1 - y0 + 1, f.pal);
                    for (int y = y0; y <= y1; ++y)
                        for (int xx = x0; xx <= x1; ++xx) p.at(xx - x0, y - y0) = f.at(xx, y);
                    p.pivotX = p.w / 2.0f;
                    p.pivotY = p.h / 2.0f;
                    pieces.push_back({std::move(p), filled});
                    if (pieces.size() > kMaxFrames) {
                        Error(ctx, "debris: more than " + std::to_string(kMaxFrames) + " pieces");
                        return false;
                    }
                }
        }
        if (keep > 0 && static_cast<int>(pieces.size()) > keep) {
            // The fullest pieces, left in the order they were cut.
            std::vector<size_t> order(pieces.size());
            for (size_t i = 0; i < order.size(); ++i) order[i] = i;
            std::stable_sort(order.begin(), order.end(),
                             [&](size_t a, size_t b) { return pieces[a].filled > pieces[b].filled; });
            order.resize(keep);
            std::sort(order.begin(), order.end());
            std::vector<Piece> kept;
            for (size_t i : order) kept.push_back(std::move(pieces[i]));
            pieces = std::move(kept);
        }
        if (pieces.empty()) {
            Error(ctx, "debris: no piece is at least a quarter full");
            return false;
        }
        for (Piece& p : pieces) out.frames.push_back(std::move(p.f));
        return true;
    }

    bool Generate(const Expr& x, const Ctx& ctx, Value& out) {
        int pal = GenPalette(ctx, x.word);
        if (pal < 0) return false;
        int w, h;
        if (!SizeArg(x, 0, ctx, w, h)) return false;
        uint16_t p = static_cast<uint16_t>(pal);
        std::string chars;
        if (x.word == "shadow") {
            if (!CharsArg(x, 1, 2, ctx, chars)) return false;
            out.frames.push_back(Shadow(w, h, chars, p));
        } else {
            int n;
            if (!IntArg(x, 1, ctx, n)) return false;
            if (n < 1 || n > 64) {
                Error(ctx, x.word + ": the frame count is 1 to 64");
                return false;
            }
            if (!CharsArg(x, 2, 2, ctx, chars)) return false;
            for (int k = 0; k < n; ++k)
                out.frames.push_back(x.word == "puff" ? Puff(w, h, k, n, chars, p)
                                                      : Slash(w, h, k, n, chars, p));
        }
        return CheckChars(out.frames, ctx, x.word);
    }

    // A cloud of six lumps around a core, lit from the upper left (the lower-right rim takes the
    // shade character). Over the frames the lumps drift apart and shrink, and the core goes.
    static Frame Puff(int w, int h, int k, int n, const std::string& chars, uint16_t pal) {
        Frame f = MakeFrame(w, h, pal);
        constexpr float kPi = 3.14159265f;
        float t = n > 1 ? static_cast<float>(k) / (n - 1) : 0.0f;
        float cx = (w - 1) / 2.0f, cy = (h - 1) / 2.0f;
        float big = std::min(w, h) / 2.0f;
        float core = big * 0.5f * (1.0f - t);
        float dist = big * (0.22f + 0.5f * t), lump = big * (0.42f - 0.26f * t);
        auto inside = [&](float px, float py) {
            if (px * px + py * py <= core * core) return true;
            for (int i = 0; i < 6; ++i) {
                float a = (i * 60.0f + 15.0f) * kPi / 180.0f;
                float dx = px - std::cos(a) * dist, dy = py - std::sin(a) * dist;
                if (dx * dx + dy * dy <= lump * lump) return true;
            }
            return false;
        };
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                float px = x - cx, py = y - cy;
                if (!inside(px, py)) continue;
                bool shade = chars.size() > 1 && !inside(px + 1.0f, py + 1.0f);
                f.at(x, y).c = chars[shade ? 1 : 0];
            }
        return f;
    }

    // A crescent swept over the top of the frame from left to right: thick in the middle, thin at
    // the tips, its outer edge bright and its inside in the shade character. The first half of
    // the frames draw it in, the second half let it go from the start.
    static Frame Slash(int w, int h, int k, int n, const std::string& chars, uint16_t pal) {
        Frame f = MakeFrame(w, h, pal);
        constexpr float kPi = 3.14159265f;
        const float a0 = 170.0f * kPi / 180.0f, sweep = 160.0f * kPi / 180.0f;
        float p = (k + 1.0f) / n;
        float head = std::min(1.0f, 2.0f * p), tail = std::max(0.0f, 2.0f * p - 1.0f) * 0.85f;
        float cx = (w - 1) / 2.0f, cy = (h - 1) * 0.68f;
        float ro = std::min(w / 2.0f, cy + 0.5f) - 0.5f;
        float thickest = std::max(2.0f, ro * 0.45f);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                float px = x - cx, py = cy - y;  // y up
                float d = std::sqrt(px * px + py * py);
                float u = (a0 - std::atan2(py, px)) / sweep;  // 0 where the sweep starts, 1 where it ends
                if (u < tail || u > head || u < 0 || u > 1) continue;
                float thick = 1.0f + (thickest - 1.0f) * std::sin(kPi * u);
                if (d > ro + 0.5f || d < ro + 0.5f - thick) continue;
                bool edge = chars.size() == 1 || d > ro - 0.7f;
                f.at(x, y).c = chars[edge ? 0 : 1];
            }
        return f;
    }

    // A soft ellipse filling the frame: a dense core, a lighter rim whose edge is dithered.
    static Frame Shadow(int w, int h, const std::string& chars, uint16_t pal) {
        Frame f = MakeFrame(w, h, pal);
        float rx = w / 2.0f, ry = h / 2.0f;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                float dx = (x + 0.5f - rx) / rx, dy = (y + 0.5f - ry) / ry;
                float d = dx * dx + dy * dy;
                if (d > 1.0f) continue;
                if (d > 0.8f && ((x + y) & 1)) continue;
                f.at(x, y).c = chars[(d > 0.5f && chars.size() > 1) ? 1 : 0];
            }
        return f;
    }
};

// ------------------------------------------------------------------------------------------------

SpriteBook::SpriteBook() : impl_(std::make_unique<Impl>()) {}
SpriteBook::~SpriteBook() = default;

void SpriteBook::AddFile(std::string_view path, std::string_view text) {
    impl_->Parse(path, text);
}
void SpriteBook::Resolve() {
    impl_->Resolve();
}
const std::vector<SpriteError>& SpriteBook::errors() const {
    return impl_->errors;
}

const SpriteArt* SpriteBook::Find(std::string_view name) const {
    auto it = impl_->entryIndex.find(std::string(name));
    if (it == impl_->entryIndex.end()) return nullptr;
    const Entry& e = impl_->entries[it->second];
    return e.state == Entry::State::Done ? &e.art : nullptr;
}

std::vector<const SpriteArt*> SpriteBook::Sprites() const {
    std::vector<const SpriteArt*> out;
    for (const Entry& e : impl_->entries)
        if (e.state == Entry::State::Done) out.push_back(&e.art);
    std::sort(out.begin(), out.end(),
              [](const SpriteArt* a, const SpriteArt* b) { return a->name < b->name; });
    return out;
}

Rgba SpriteBook::Colour(Cell c) const {
    if (c.c == '.') return {};
    if (!impl_->Has(c.pal, c.c)) return {255, 0, 255, 255};
    return impl_->palettes[c.pal].colour[static_cast<unsigned char>(c.c)];
}

int SpriteBook::PaletteIndex(std::string_view name) const {
    auto it = impl_->paletteIndex.find(std::string(name));
    return it == impl_->paletteIndex.end() ? -1 : it->second;
}

void SpriteBook::Render(const Frame& f, uint8_t* rgba) const {
    for (const Cell& c : f.cells) {
        Rgba col = Colour(c);
        *rgba++ = col.r;
        *rgba++ = col.g;
        *rgba++ = col.b;
        *rgba++ = col.a;
    }
}

SpriteArt BuiltInTestSprite() {
    SpriteArt art;
    art.name = std::string(kTestSpriteName);
    Frame f = MakeFrame(16, 16, 0);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) {
            bool border = x == 0 || y == 0 || x == 15 || y == 15;
            bool magenta = (((x - 1) / 2) + ((y - 1) / 2)) % 2 == 0;
            f.at(x, y).c = border ? 'W' : magenta ? 'M' : 'K';
        }
    art.frames.push_back(std::move(f));
    return art;
}

}  // namespace platform
