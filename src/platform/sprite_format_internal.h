#pragma once
// What the pieces of the .px reader share: the text helpers, what a file defines, the expression
// of a derived sprite, the table of operations and the book that holds it all.
//   sprite_format.cpp       the public face (SpriteBook, Frame, errors) and the shared helpers
//   sprite_format_read.cpp  reading files: palettes, sprites, let lines and their expressions
//   sprite_format_eval.cpp  resolving: palettes flattened, grids checked, derived sprites evaluated
//   sprite_format_ops.cpp   the operations of derived sprites, one row of kOps each
#include <array>
#include <bitset>
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/sprite_format.h"

namespace platform::px {

using Data = std::map<std::string, std::string>;

// Characters the syntax keeps for itself; every other printable character may name a colour.
inline constexpr std::string_view kReservedChars = ".;()[]+|=";

// Bounds that keep a mistyped number from asking for gigabytes.
inline constexpr int kMaxSide = 1024;
inline constexpr size_t kMaxFrames = 4096;

bool IsPaletteChar(char c);
bool IsSpace(char c);
std::string_view Trim(std::string_view s);
// Letters, digits and '_', not starting with a digit.
bool IsName(std::string_view s);
// A whole number of at most 9 characters, with an optional sign.
bool ParseInt(std::string_view s, int& out);
bool ParseFloat(std::string_view s, float& out);
// "16x16", each side 1 to kMaxSide.
bool ParseSize(std::string_view s, int& w, int& h);
std::string Quote(char c);
std::string Quote(std::string_view s);
// A w x h frame of '.' in palette pal with the default pivot (bottom-centre).
Frame MakeFrame(int w, int h, uint16_t pal);

// --- the expression of a derived sprite ---

struct Op;

struct Expr {
    enum class Kind { Ref, Op, Cat } kind = Kind::Ref;
    std::string word;               // Ref: sprite name; Op: operation name
    const Op* op = nullptr;         // Op: its row of kOps
    std::vector<Expr> sprites;      // Op: sprite arguments; Cat: the parts
    std::vector<std::string> args;  // Op: the other arguments
    std::vector<int> select;        // frames picked from the result
    bool hasSelect = false;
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

// Where a derived sprite is evaluated: for messages and for generators' palette.
struct Ctx {
    const Entry* entry;
    std::string genPalette;
};

class Book;

// One operation of a derived sprite. The reader takes its name, sprite count and argument counts
// from here; the evaluator calls apply with the evaluated sprites in `in` and out.data already
// holding the data of the first sprite. apply reports its own errors and returns false on one.
struct Op {
    std::string_view name;
    int sprites, minArgs, maxArgs;
    bool (*apply)(Book& book, const Expr& x, std::vector<Value>& in, const Ctx& ctx, Value& out);
};

// The row of kOps (sprite_format_ops.cpp) named name, or null.
const Op* FindOp(std::string_view name);

// Every palette and sprite read so far; SpriteBook's state.
class Book {
  public:
    std::vector<PaletteDef> palettes;
    std::unordered_map<std::string, int> paletteIndex;
    std::vector<Entry> entries;
    std::unordered_map<std::string, int> entryIndex;
    std::vector<SpriteError> errors;
    std::vector<int> stack;  // entries being resolved, for the cycle message
    bool resolved = false;

    Book();

    void Error(const std::string& file, int line, std::string msg);
    // An error about the derived sprite being evaluated: "name: msg" at its line.
    void Error(const Ctx& ctx, std::string msg);
    // Whether palette pal gives c a colour ('.' always counts).
    bool Has(uint16_t pal, char c) const;

    // Reading (sprite_format_read.cpp).
    void Parse(std::string_view path, std::string_view text);

    // Resolving (sprite_format_eval.cpp).
    void Resolve();
    // The index of palette name, or -1 with an error about who asked.
    int PaletteFor(const std::string& name, const std::string& file, int line, const std::string& who);
    // The palette a generator draws with, or -1 with an error.
    int GenPalette(const Ctx& ctx, const std::string& op);
    // Reports the characters of frames that a palette lacks; true when there are none.
    bool CheckChars(const std::vector<Frame>& frames, const Ctx& ctx, const std::string& what);
    // Reads every frame through palette pal, then checks it has every character.
    bool Swap(std::vector<Frame>& frames, uint16_t pal, const Ctx& ctx);
    // Argument i of operation x as a number, one palette character, 1 to maxCount palette
    // characters or a size; false with an error naming the operation when it is not one.
    bool IntArg(const Expr& x, size_t i, const Ctx& ctx, int& v);
    bool CharArg(const Expr& x, size_t i, const Ctx& ctx, char& c);
    bool CharsArg(const Expr& x, size_t i, size_t maxCount, const Ctx& ctx, std::string& s);
    bool SizeArg(const Expr& x, size_t i, const Ctx& ctx, int& w, int& h);

  private:
    // Reading.
    bool ParseOption(std::string_view word, Options& opts, const std::string& file, int line);
    int AddEntry(Entry e);
    void FinishGrid(Entry& e);
    int ParsePaletteHeader(std::string_view rest, const std::string& file, int line);
    void ParsePaletteEntry(const std::vector<std::string_view>& w, PaletteDef& p, const std::string& file,
                           int line);
    int ParseSpriteHeader(const std::vector<std::string_view>& w, const std::string& use,
                          const std::string& file, int line);
    void ParseLet(std::string_view rest, const std::string& use, const std::string& file, int line);

    // Resolving.
    void Flatten(int i);
    bool ResolveEntry(int i);
    bool BuildGrid(Entry& e);
    bool EvalLet(Entry& e);
    bool Eval(const Expr& x, const Ctx& ctx, Value& out);
};

}  // namespace platform::px
