// Reading .px files: each line is a palette entry, a grid row or a directive (palette, sprite,
// let, use); a let line's expression is parsed here into an Expr. Nothing is looked up by name
// until Resolve, so files may come in any order.
#include <algorithm>
#include <cstdlib>

#include "platform/sprite_format_internal.h"

namespace platform::px {

namespace {

// The returned views point into s, so the text behind s must outlive them and stay unchanged.
std::vector<std::string_view> Words(std::string_view s) {
    std::vector<std::string_view> out;
    size_t i = 0;
    while (i < s.size()) {
        while (i < s.size() && IsSpace(s[i])) ++i;
        size_t start = i;
        while (i < s.size() && !IsSpace(s[i])) ++i;
        // Trailing blanks leave start equal to i at the end of the text; the test keeps that from
        // adding an empty word.
        if (i > start) out.push_back(s.substr(start, i - start));
    }
    return out;
}

// Returns -1 for anything that is not a hex digit. ParseColour checks every character for that
// first, so its arithmetic only sees 0 to 15.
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
    // Joins two digits, the high one first: "1a" gives 1 * 16 + 10 = 26. It reads s[i + 1], so it
    // may only run once the length is known to be 6 or 8.
    auto byte = [&](size_t i) { return static_cast<uint8_t>(HexDigit(s[i]) * 16 + HexDigit(s[i + 1])); };
    if (s.size() == 3) {
        // Multiplying by 17 doubles the digit, so "#f80" means the same as "#ff8800": f is 15 * 17
        // = 255 and 8 is 8 * 17 = 136.
        auto nib = [&](size_t i) { return static_cast<uint8_t>(HexDigit(s[i]) * 17); };
        out = {nib(0), nib(1), nib(2), 255};
        return true;
    }
    if (s.size() == 6 || s.size() == 8) {
        // Six digits make an opaque colour; the last pair of eight is the alpha. Other lengths,
        // such as four digits, are refused and leave out as it was.
        out = {byte(0), byte(2), byte(4), s.size() == 8 ? byte(6) : uint8_t{255}};
        return true;
    }
    return false;
}

// For Select, text is what stood between the brackets, unparsed. End has no text, which is why
// Describe treats it apart.
struct Tok {
    enum class T { Word, LParen, RParen, Plus, Pipe, Select, End } t = T::End;
    std::string text;
};

// Recursive descent over tokens that are all cut in the constructor. ParseCat calls ParseTerm,
// which calls ParseUnit, so '|' binds tighter than '+': "a + b | flipx" flips only b, while "(a +
// b) | flipx" flips both.
class ExprParser {
  public:
    explicit ExprParser(std::string_view src) { Lex(src); }

    bool Parse(Expr& out) {
        // Must come before any Peek: a failed Lex returns without adding the End token, and toks_
        // may even be empty, which Peek and Next cannot handle.
        if (!error.empty()) return false;
        if (Peek().t == Tok::T::End) return Fail("nothing after '='");
        if (!ParseCat(out)) return false;
        // Catches whatever the grammar left over, such as the 3 in "a | flipx 3", since flipx
        // takes no arguments, or a second selection in "a[1][2]".
        if (Peek().t != Tok::T::End) return Fail("unexpected " + Describe(Peek()));
        return true;
    }

    // Holds the first problem found, by Lex or by Fail, and is meant to be read after Parse
    // returns false.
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
                // Everything up to the first ']' becomes one token, so commas, dots and blanks
                // inside a selection are left for ParseSelect.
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
                // A word ends at a blank or at any of ()+|[], so "a+b" is three tokens but "-1"
                // stays whole and can be an argument. The branches above took all those
                // characters, so each word has at least one character and the loop always moves
                // on.
                size_t start = i;
                while (i < s.size() && !IsSpace(s[i]) &&
                       std::string_view("()+|[]").find(s[i]) == std::string_view::npos)
                    ++i;
                toks_.push_back({Tok::T::Word, std::string(s.substr(start, i - start))});
            }
        }
        toks_.push_back({Tok::T::End, ""});
    }

    // The index is held at the last token, so looking or reading past the end keeps giving End and
    // no caller has to check the bounds.
    const Tok& Peek(size_t ahead = 0) const { return toks_[std::min(pos_ + ahead, toks_.size() - 1)]; }
    Tok Next() { return toks_[std::min(pos_++, toks_.size() - 1)]; }
    // Keeps only the first message, which is nearest the cause, and returns false so that callers
    // can write return Fail(...).
    bool Fail(std::string msg) {
        if (error.empty()) error = std::move(msg);
        return false;
    }
    static std::string Describe(const Tok& t) { return t.t == Tok::T::End ? "end of line" : Quote(t.text); }

    // cat := term ('+' term)*
    bool ParseCat(Expr& out) {
        Expr first;
        if (!ParseTerm(first)) return false;
        // A lone term is handed up as it is; a Cat node is built only when a '+' follows, with its
        // parts in written order.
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
            const Op* info = name.t == Tok::T::Word ? FindOp(name.text) : nullptr;
            if (!info) return Fail("expected an operation after '|', found " + Describe(name));
            // A generator has no sprite slot for the left side to fill.
            if (info->sprites == 0)
                return Fail(Quote(name.text) + " makes a new sprite; it cannot follow '|'");
            Expr op;
            op.kind = Expr::Kind::Op;
            op.word = name.text;
            op.op = info;
            // The tree built so far becomes the first sprite of the new operation, which then
            // takes its place in out. So "a | flipx | fade 0.5" ends as fade holding flipx holding
            // a, and the steps apply from left to right.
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
        const Op* info = t.t == Tok::T::Word ? FindOp(t.text) : nullptr;
        // Looks one token past the name: "shadow 12x4 kK" is a call, while "shadow + a" and
        // "shadow | flipx" use a sprite of that name.
        if (info && (Peek(1).t == Tok::T::Word || Peek(1).t == Tok::T::LParen)) {
            out = Expr{};
            out.kind = Expr::Kind::Op;
            out.word = Next().text;
            // Points at a row of the constant operation table, which lives as long as the program,
            // so the Expr can keep it without owning it.
            out.op = info;
            return ParseOpRest(out, *info, 0);
        }
        return ParsePrimary(out);
    }

    // Reads what follows an operation's name; given is how many sprites it already has, 1 after a
    // '|' and 0 for a plain call. "a | overlay b 1 2" and "overlay a b 1 2" therefore build the
    // same node. Sprites are read with ParsePrimary, so a nested call needs parentheses: "flipx
    // (rot90 a)".
    bool ParseOpRest(Expr& op, const Op& info, int given) {
        for (int i = given; i < info.sprites; ++i) {
            Expr s;
            if (!ParsePrimary(s)) return false;
            op.sprites.push_back(std::move(s));
        }
        // Takes words only up to maxArgs, so a surplus one stays behind and is reported by Parse
        // as unexpected. The words are stored as text here; their meaning is checked by the
        // operation's own function.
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
            // ParseSelect appends to the node's list, so a second selection on the same node would
            // merge with the first. Wrapping "(a[0..3])" in a Cat of one part gives the outer
            // "[1]" a node of its own, to pick from the frames already picked.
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
        // The token returned by Next is a temporary, but it lives until the call is over, so the
        // view passed to ParseSelect stays valid.
        if (Peek().t == Tok::T::Select) return ParseSelect(Next().text, out);
        return true;
    }

    // "2", "2..5", "0,0,1..3"; a range may run backwards.
    bool ParseSelect(std::string_view text, Expr& out) {
        // Only the form of the numbers is checked here; no sprite has been looked up yet, so its
        // frame count is unknown.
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
            // The item adds |b - a| + 1 frames, so >= keeps the total at kMaxFrames or less.
            // Testing before the loop stops a huge range before it fills memory, and as neither
            // end is negative, b - a cannot overflow.
            if (out.select.size() + std::abs(b - a) >= kMaxFrames) return Fail("too many frames picked");
            // The test for the end comes after the push, so both ends are included and a single
            // number passes once: "5..2" gives 5, 4, 3, 2.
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

}  // namespace

// Reads key=value words into opts; false (with an error) for a malformed one.
bool Book::ParseOption(std::string_view word, Options& opts, const std::string& file, int line) {
    // Callers pass only words that contain '='. The split is at the first one, so a value may hold
    // more.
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
            // Set only once both numbers have parsed, so a malformed pair leaves the pivot mode
            // unchanged.
            opts.pivot = Options::Pivot::At;
        }
    } else {
        // Any other key is kept as data without complaint, so a misspelt option name is not
        // reported here. A repeated key takes the last value.
        opts.data[std::string(key)] = value;
    }
    return true;
}

// Returns the new entry's index, or -1 for a name already taken. Sprites and lets share one set of
// names, across all files read into the same Book, and the first definition stays.
int Book::AddEntry(Entry e) {
    auto it = entryIndex.find(e.name);
    if (it != entryIndex.end()) {
        const Entry& first = entries[it->second];
        Error(e.file, e.line,
              "duplicate sprite " + Quote(e.name) + " (first defined at " + first.file + ":" +
                  std::to_string(first.line) + ")");
        return -1;
    }
    // Has to come before the push: the size is still the new entry's index, and e.name is still
    // intact because e has not been moved from.
    entryIndex[e.name] = static_cast<int>(entries.size());
    entries.push_back(std::move(e));
    return static_cast<int>(entries.size()) - 1;
}

// Checks the grid's shape once its rows are read: widths and row counts need no palette.
void Book::FinishGrid(Entry& e) {
    if (e.rows.empty()) {
        Error(e.file, e.line, "sprite " + Quote(e.name) + " has no rows");
        e.bad = true;
        return;
    }
    // Without a WxH the whole grid is one frame: the first row sets the width and the number of
    // rows the height.
    if (!e.sized) {
        e.w = static_cast<int>(e.rows[0].second.size());
        e.h = static_cast<int>(e.rows.size());
        for (const auto& [line, row] : e.rows) {
            if (static_cast<int>(row.size()) != e.w) {
                Error(e.file, line,
                      "row is " + std::to_string(row.size()) + " wide; the first row of " + e.name + " is " +
                          std::to_string(e.w));
                e.bad = true;
                return;
            }
        }
        return;
    }
    // With a WxH the rows form bands of e.h rows, each holding frames side by side. For 8x8, 16
    // rows of 24 characters are two bands of three frames, six in all.
    if (e.rows.size() % e.h != 0) {
        Error(e.file, e.line,
              e.name + " has " + std::to_string(e.rows.size()) + " rows; a " + std::to_string(e.w) + "x" +
                  std::to_string(e.h) + " sprite needs a multiple of " + std::to_string(e.h));
        e.bad = true;
        return;
    }
    // The row count is a multiple of e.h by now, so band + e.h never runs past the last row. Width
    // is compared within a band only, so bands may hold different numbers of frames.
    for (size_t band = 0; band < e.rows.size(); band += e.h) {
        size_t width = e.rows[band].second.size();
        for (size_t r = band; r < band + e.h; ++r) {
            const auto& [line, row] = e.rows[r];
            if (row.size() % e.w != 0 || row.size() != width) {
                // The first row of a band sets width, so it can only fail the multiple test; a
                // later row fails by differing from it.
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

// Goes through the text line by line, with block saying what a line that is not a directive
// belongs to. Errors are recorded and reading goes on, so one pass can report several.
void Book::Parse(std::string_view path, std::string_view text) {
    const std::string file(path);
    // Skip swallows the lines under a header that failed, so one bad header does not bring an
    // error for each of its rows.
    enum class Block { None, Palette, Sprite, Skip } block = Block::None;
    // An index into palettes or into entries, depending on block; -1 when neither is open.
    int cur = -1;
    // Local to this call, so a 'use' line holds from there to the end of its own file or to the
    // next 'use'.
    std::string use;
    // Closes the open block. A grid's shape can be judged only when no more rows can come, so this
    // runs at each directive, before cur is replaced, and once more after the last line.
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
        // Counted before blank and comment lines are skipped, so the numbers in errors match the
        // file.
        ++lineNo;
        // A ';' starts a comment anywhere, even inside a grid row, so it cannot be used as a
        // pixel.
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
                // Blanks inside a row are dropped, so "kk ..  kk" is the six pixels "kk..kk".
                for (std::string_view w : words) row += w;
                entries[cur].rows.emplace_back(lineNo, std::move(row));
            } else if (block == Block::None) {
                Error(file, lineNo, "expected palette, sprite, let or use, found " + Quote(kw));
                // Reports a run of stray lines once, then stays quiet until the next directive.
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
            // Passes the raw rest of the line after the keyword instead of words, because the ':'
            // may be written without blanks around it.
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

int Book::ParsePaletteHeader(std::string_view rest, const std::string& file, int line) {
    std::string norm;
    // Puts blanks around each ':', so "a:b", "a: b" and "a : b" all split into the same three
    // words.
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
        // The parent is stored by name only and may be defined later or in another file.
        p.parent = w[2];
    } else {
        Error(file, line, "write 'palette NAME' or 'palette NAME : PARENT'");
        return -1;
    }
    if (auto it = paletteIndex.find(p.name); it != paletteIndex.end()) {
        const PaletteDef& first = palettes[it->second];
        // A palette whose line is not above zero is named by its file alone.
        Error(file, line,
              "duplicate palette " + Quote(p.name) + " (first defined at " + first.file +
                  (first.line > 0 ? ":" + std::to_string(first.line) : "") + ")");
        return -1;
    }
    paletteIndex[p.name] = static_cast<int>(palettes.size());
    palettes.push_back(std::move(p));
    return static_cast<int>(palettes.size()) - 1;
}

void Book::ParsePaletteEntry(const std::vector<std::string_view>& w, PaletteDef& p, const std::string& file,
                             int line) {
    Rgba colour;
    // Words after the colour are ignored. A bad entry is reported and left out, while the palette
    // stays open for the lines that follow.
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
        Error(file, line, Quote(c) + " cannot name a colour (reserved: " + std::string(kReservedChars) + ")");
        return;
    }
    // Compares with this palette's own entries only, so repeating a character of the parent is
    // accepted here.
    for (const auto& [have, _] : p.entries) {
        if (have == c) {
            Error(file, line, Quote(c) + " is already in palette " + p.name);
            return;
        }
    }
    p.entries.emplace_back(c, colour);
}

int Book::ParseSpriteHeader(const std::vector<std::string_view>& w, const std::string& use,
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
    // Copies the 'use' in force at this line; a later 'use' does not change it.
    e.usePalette = use;
    for (size_t i = 2; i < w.size(); ++i) {
        if (w[i].find('=') != std::string_view::npos) {
            // The result is not needed: the error is already recorded, and the sprite is still
            // added so that its rows are read and checked.
            ParseOption(w[i], e.opts, file, line);
        } else if (!e.sized && ParseSize(w[i], e.w, e.h)) {
            // Once set, a second size is no longer tried and is reported as unexpected, leaving
            // the first w and h alone.
            e.sized = true;
        } else {
            Error(file, line, "unexpected " + Quote(w[i]) + " in the sprite line");
        }
    }
    return AddEntry(std::move(e));
}

void Book::ParseLet(std::string_view rest, const std::string& use, const std::string& file, int line) {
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
    // Words with '=' are options wherever they stand; the rest are joined again with single
    // blanks. "let b = a | flipx pivot=center" gives the parser "a | flipx " and sets the pivot.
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
    // The index is not needed, since no rows follow a let; a duplicate name has been reported by
    // AddEntry.
    AddEntry(std::move(e));
}

}  // namespace platform::px
