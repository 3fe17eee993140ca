/*
 * Backs the public SpriteBook with a px::Book and supplies the text and frame helpers that the
 * rest of the .px reader uses. AddFile hands text to Book::Parse, Resolve evaluates what was read,
 * and Find and Sprites then hand out the entries that reached state Done. Colour and Render turn a
 * frame's characters into RGBA through the palettes' flattened tables. Resolve fills those tables,
 * so lookups and rendering belong after it.
 */
#include "platform/sprite_format.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "platform/sprite_format_internal.h"

namespace platform {

namespace px {

// ---------------------------------------------------------------- shared by reading and evaluating

bool IsPaletteChar(char c) {
    // Bytes from 0x80 up fail this range whether char is signed or not. '.' is reserved and fails
    // too, so callers that allow transparency test for it separately.
    return c > 0x20 && c < 0x7f && kReservedChars.find(c) == std::string_view::npos;
}

bool IsSpace(char c) {
    return c == ' ' || c == '\t' || c == '\r';
}

std::string_view Trim(std::string_view s) {
    while (!s.empty() && IsSpace(s.front())) s.remove_prefix(1);
    while (!s.empty() && IsSpace(s.back())) s.remove_suffix(1);
    return s;
}

bool IsName(std::string_view s) {
    if (s.empty()) return false;
    auto alpha = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_'; };
    if (!alpha(s[0])) return false;
    return std::all_of(s.begin(), s.end(), [&](char c) { return alpha(c) || (c >= '0' && c <= '9'); });
}

bool ParseInt(std::string_view s, int& out) {
    // Nine characters hold at most 999999999, which fits a 32-bit int, so v cannot overflow below.
    // out is written only on success.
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
    // strtof needs a terminated string, which a string_view does not promise.
    std::string tmp(s);
    char* end = nullptr;
    out = std::strtof(tmp.c_str(), &end);
    // The whole text must be consumed, so 1.5x fails, and a number too large for a float comes
    // back infinite and fails too. out has been written even when this returns false.
    return end == tmp.c_str() + tmp.size() && std::isfinite(out);
}

bool ParseSize(std::string_view s, int& w, int& h) {
    // Splits at the first 'x': 16x8 gives 16 and 8, while 16x8x2 fails because 8x2 is no number. w
    // and h may have changed on failure.
    size_t x = s.find('x');
    if (x == std::string_view::npos) return false;
    return ParseInt(s.substr(0, x), w) && ParseInt(s.substr(x + 1), h) && w > 0 && h > 0 && w <= kMaxSide &&
           h <= kMaxSide;
}

std::string Quote(char c) {
    return std::string("'") + c + "'";
}
std::string Quote(std::string_view s) {
    return "'" + std::string(s) + "'";
}

Frame MakeFrame(int w, int h, uint16_t pal) {
    Frame f;
    f.w = w;
    f.h = h;
    // Each '.' cell already carries pal, so code that draws into the frame need only set the
    // character.
    f.cells.assign(static_cast<size_t>(w) * h, Cell{'.', pal});
    f.pivotX = w / 2.0f;
    f.pivotY = 0;
    f.pal = pal;
    return f;
}

Book::Book() {
    PaletteDef core;
    core.name = "core";
    core.file = "(built in)";
    // This only lists the colours; Flatten copies them into the table that Has and Colour read.
    core.entries = {{'W', {255, 255, 255, 255}}, {'K', {0, 0, 0, 255}}, {'M', {255, 0, 255, 255}}};
    // Pushed first so that core takes index 0, the palette BuiltInTestSprite draws in.
    palettes.push_back(std::move(core));
    paletteIndex["core"] = 0;
}

void Book::Error(const std::string& file, int line, std::string msg) {
    errors.push_back({file, line, std::move(msg)});
}
void Book::Error(const Ctx& ctx, std::string msg) {
    Error(ctx.entry->file, ctx.entry->line, ctx.entry->name + ": " + std::move(msg));
}

bool Book::Has(uint16_t pal, char c) const {
    auto u = static_cast<unsigned char>(c);
    // The u < 128 test must come before has.test, whose set holds 128 bits.
    return c == '.' || (u < 128 && pal < palettes.size() && palettes[pal].has.test(u));
}

}  // namespace px

using px::Entry;
using px::MakeFrame;

// The book lives in px::Book so that the operation functions of sprite_format_ops.cpp can name it.
struct SpriteBook::Impl : px::Book {};

// ------------------------------------------------------------------------------------------------

std::string Frame::Row(int y) const {
    // Palettes are dropped, so rows that differ only in palette give the same text. y must be
    // within 0 to h - 1.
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

// The pointer leads into the book's own entries, so it must not outlive the book.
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
    // A character without a colour shows as opaque magenta. The test also keeps both indexes of
    // the next line in range.
    if (!impl_->Has(c.pal, c.c)) return {255, 0, 255, 255};
    return impl_->palettes[c.pal].colour[static_cast<unsigned char>(c.c)];
}

int SpriteBook::PaletteIndex(std::string_view name) const {
    auto it = impl_->paletteIndex.find(std::string(name));
    return it == impl_->paletteIndex.end() ? -1 : it->second;
}

void SpriteBook::Render(const Frame& f, uint8_t* rgba) const {
    // Four bytes go out per cell, so a 16x16 frame needs room for 1024.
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
            // Subtracting 1 starts the 2x2 squares just inside the border: (1,1) gives 0 + 0,
            // magenta; (3,1) gives 1 + 0, black; (3,3) gives 1 + 1, magenta.
            bool magenta = (((x - 1) / 2) + ((y - 1) / 2)) % 2 == 0;
            f.at(x, y).c = border ? 'W' : magenta ? 'M' : 'K';
        }
    art.frames.push_back(std::move(f));
    return art;
}

}  // namespace platform
