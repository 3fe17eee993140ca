/*
 * Draws a labelled contact sheet of the atlas and writes it as a PNG. A first pass measures each
 * sprite's block, meaning its frames and the name below them, a second places the blocks in rows,
 * and only then is the image size known and the buffer allocated for drawing. The measuring and
 * drawing code share the same paddings, gaps and glyph widths, so a change to one side must be
 * made on the other or labels and frames will overlap. The atlas must still hold its pixels for
 * the art to appear.
 */
#include "platform/atlas_dump.h"

#include <algorithm>
#include <string_view>

#include "platform/png_write.h"

namespace platform {

namespace {

// A small proportional font for the names: rows top to bottom split by '/', '#' is ink. Capitals
// and digits are 5 rows; lower case sits on the same baseline with descenders in row 6.
struct Glyph {
    char c;
    std::string_view rows;
};

constexpr Glyph kFont[] = {
    {'A', ".#./#.#/###/#.#/#.#"},
    {'B', "##./#.#/##./#.#/##."},
    {'C', ".##/#../#../#../.##"},
    {'D', "##./#.#/#.#/#.#/##."},
    {'E', "###/#../##./#../###"},
    {'F', "###/#../##./#../#.."},
    {'G', ".##/#../#.#/#.#/.##"},
    {'H', "#.#/#.#/###/#.#/#.#"},
    {'I', "###/.#./.#./.#./###"},
    {'J', "..#/..#/..#/#.#/.#."},
    {'K', "#.#/#.#/##./#.#/#.#"},
    {'L', "#../#../#../#../###"},
    {'M', "#...#/##.##/#.#.#/#...#/#...#"},
    {'N', "#..#/##.#/#.##/#..#/#..#"},
    {'O', ".#./#.#/#.#/#.#/.#."},
    {'P', "##./#.#/##./#../#.."},
    {'Q', ".#./#.#/#.#/##./.##"},
    {'R', "##./#.#/##./#.#/#.#"},
    {'S', ".##/#../.#./..#/##."},
    {'T', "###/.#./.#./.#./.#."},
    {'U', "#.#/#.#/#.#/#.#/###"},
    {'V', "#.#/#.#/#.#/#.#/.#."},
    {'W', "#...#/#...#/#.#.#/##.##/#...#"},
    {'X', "#.#/#.#/.#./#.#/#.#"},
    {'Y', "#.#/#.#/.#./.#./.#."},
    {'Z', "###/..#/.#./#../###"},
    {'a', ".../.##/#.#/#.#/.##"},
    {'b', "#../##./#.#/#.#/##."},
    {'c', ".../.##/#../#../.##"},
    {'d', "..#/.##/#.#/#.#/.##"},
    {'e', ".../.#./###/#../.##"},
    {'f', "..#/.#./###/.#./.#."},
    {'g', ".../.##/#.#/.##/..#/##."},
    {'h', "#../##./#.#/#.#/#.#"},
    {'i', "#/./#/#/#"},
    {'j', ".#/../.#/.#/.#/#."},
    {'k', "#../#.#/##./#.#/#.#"},
    {'l', "#./#./#./#./.#"},
    {'m', "...../####./#.#.#/#.#.#/#.#.#"},
    {'n', ".../##./#.#/#.#/#.#"},
    {'o', ".../.#./#.#/#.#/.#."},
    {'p', ".../##./#.#/##./#../#.."},
    {'q', ".../.##/#.#/.##/..#/..#"},
    {'r', ".../#.#/##./#../#.."},
    {'s', ".../.##/#../..#/##."},
    {'t', ".#./###/.#./.#./..#"},
    {'u', ".../#.#/#.#/#.#/.##"},
    {'v', ".../#.#/#.#/#.#/.#."},
    {'w', "...../#...#/#.#.#/#.#.#/.#.#."},
    {'x', ".../#.#/.#./.#./#.#"},
    {'y', ".../#.#/#.#/.##/..#/##."},
    {'z', ".../###/..#/.#./###"},
    {'0', "###/#.#/#.#/#.#/###"},
    {'1', ".#./##./.#./.#./###"},
    {'2', "##./..#/.#./#../###"},
    {'3', "##./..#/.#./..#/##."},
    {'4', "#.#/#.#/###/..#/..#"},
    {'5', "###/#../##./..#/##."},
    {'6', ".##/#../###/#.#/###"},
    {'7', "###/..#/.#./.#./.#."},
    {'8', "###/#.#/###/#.#/###"},
    {'9', "###/#.#/###/..#/##."},
    {'(', ".#/#./#./#./.#"},
    {')', "#./.#/.#/.#/#."},
    {'#', "#.#/###/#.#/###/#.#"},
    {'_', ".../.../.../.../###"},
    {'-', ".../.../###"},
    {'.', "./././.#"},
    {':', "./#/./#"},
    {' ', "../"},
    {'?', "##./..#/.#./.../.#."},
};

constexpr int kGlyphRows = 6;
constexpr int kTextScale = 2;

// A character without a glyph is drawn as '?'. That entry must stay in the table, or the call
// below would recurse without end.
const Glyph& GlyphFor(char c) {
    for (const Glyph& g : kFont)
        if (g.c == c) return g;
    return GlyphFor('?');
}

// The longest row decides the width, so 'M' is 5 wide and 'i' is 1. The space's "../" gives it
// width 2 without any ink.
int GlyphWidth(const Glyph& g) {
    int w = 0, cur = 0;
    for (char c : g.rows) {
        if (c == '/') {
            w = std::max(w, cur);
            cur = 0;
        } else {
            ++cur;
        }
    }
    // The last row has no '/' after it, so it is counted here.
    return std::max(w, cur);
}

// Each glyph takes its width plus one column, scaled, and the gap after the last is taken off:
// "Hi" is 8 + 4 - 2 = 10 pixels. Without the max an empty string would give -2.
int TextWidth(std::string_view s) {
    int w = 0;
    for (char c : s) w += (GlyphWidth(GlyphFor(c)) + 1) * kTextScale;
    return std::max(0, w - kTextScale);
}

struct Canvas {
    int w, h;
    // Refers to the caller's buffer, which must outlive the canvas and hold w * h * 4 bytes before
    // anything is drawn.
    std::vector<uint8_t>& px;

    void Fill(int x0, int y0, int fw, int fh, const uint8_t (&c)[4]) {
        // Clipping to the canvas lets callers pass rectangles that stick out on any side.
        for (int y = std::max(0, y0); y < std::min(h, y0 + fh); ++y)
            for (int x = std::max(0, x0); x < std::min(w, x0 + fw); ++x) {
                uint8_t* p = &px[(static_cast<size_t>(y) * w + x) * 4];
                std::copy(c, c + 4, p);
            }
    }
    // Source-over an atlas texel onto an opaque backdrop.
    void Blend(int x0, int y0, int size, const uint8_t* src) {
        // A fully transparent texel leaves the backdrop as it is, which keeps the checker visible.
        if (src[3] == 0) return;
        for (int y = std::max(0, y0); y < std::min(h, y0 + size); ++y)
            for (int x = std::max(0, x0); x < std::min(w, x0 + size); ++x) {
                uint8_t* p = &px[(static_cast<size_t>(y) * w + x) * 4];
                // Weights art and backdrop by the art's alpha: 200 at alpha 128 over 34 gives
                // (25600 + 4318) / 255 = 117, rounded down.
                for (int k = 0; k < 3; ++k)
                    p[k] = static_cast<uint8_t>((src[k] * src[3] + p[k] * (255 - src[3])) / 255);
                p[3] = 255;
            }
    }
    // x and y are the top left corner of the first glyph. Each '#' becomes a square of kTextScale
    // pixels, and a '/' moves to the start of the next row.
    void Text(int x, int y, std::string_view s, const uint8_t (&c)[4]) {
        for (char ch : s) {
            const Glyph& g = GlyphFor(ch);
            int row = 0, col = 0;
            for (char k : g.rows) {
                if (k == '/') {
                    ++row, col = 0;
                    continue;
                }
                if (k == '#' && row < kGlyphRows)
                    Fill(x + col * kTextScale, y + row * kTextScale, kTextScale, kTextScale, c);
                ++col;
            }
            // The same advance as in TextWidth, so a label fills exactly the width measured for
            // it.
            x += (GlyphWidth(g) + 1) * kTextScale;
        }
    }
};

constexpr int kMargin = 16;      // around the whole image
constexpr int kBlockGap = 20;    // between sprites
constexpr int kFrameGap = 6;     // between frames of one sprite
constexpr int kBackPad = 3;      // backdrop around each frame, where the pivot ticks go
constexpr int kLabelGap = 5;     // frames to name
constexpr int kMaxWidth = 1600;  // rows of sprites wrap here
constexpr int kLabelHeight = kGlyphRows * kTextScale;

constexpr uint8_t kBackground[4] = {17, 16, 24, 255};
constexpr uint8_t kCheckA[4] = {34, 33, 44, 255};
constexpr uint8_t kCheckB[4] = {42, 41, 54, 255};
constexpr uint8_t kLabel[4] = {200, 198, 212, 255};
constexpr uint8_t kTick[4] = {230, 128, 58, 255};

struct Placed {
    // Points into the atlas being drawn, so the atlas must outlive the placed blocks.
    const SpriteSheet* sheet = nullptr;
    std::string label;
    // Relative to the block, because the frames are laid out before the block has a position;
    // drawing adds x and y.
    std::vector<std::pair<int, int>> frames;  // top-left of each frame's backdrop, in the block
    int w = 0, h = 0;                         // block size
    int x = 0, y = 0;                         // block position
};

}  // namespace

DumpImage RenderAtlasDump(const Atlas& atlas) {
    std::vector<Placed> blocks;
    int widestBlock = 0;
    for (const std::string& name : atlas.Names()) {
        // Never null here, since the name comes from the atlas's own list.
        const SpriteSheet* sheet = atlas.Find(name);
        Placed b;
        b.sheet = sheet;
        b.label = name;
        if (sheet->frames.size() > 1) b.label += " (" + std::to_string(sheet->frames.size()) + ")";
        // A long sheet wraps onto more lines of frames inside its own block.
        int fx = 0, fy = 0, lineH = 0, usedW = 0;
        for (const Sprite* s : sheet->frames) {
            int bw = s->w * kDumpScale + 2 * kBackPad, bh = s->h * kDumpScale + 2 * kBackPad;
            // Frames wrap at 1600 - 32 = 1568 pixels. The fx > 0 test keeps a single wider frame
            // from wrapping forever onto empty lines; it is placed alone and widens the block.
            if (fx > 0 && fx + bw > kMaxWidth - 2 * kMargin) {
                fy += lineH + kFrameGap;
                fx = 0;
                lineH = 0;
            }
            b.frames.emplace_back(fx, fy);
            usedW = std::max(usedW, fx + bw);
            fx += bw + kFrameGap;
            lineH = std::max(lineH, bh);
        }
        // A long name can be wider than its frames, and the block must hold both.
        b.w = std::max(usedW, TextWidth(b.label));
        // One line of frames 70 high gives 0 + 70 + 5 + 12 = 87; the last two are the gap and the
        // label.
        b.h = fy + lineH + kLabelGap + kLabelHeight;
        widestBlock = std::max(widestBlock, b.w);
        blocks.push_back(std::move(b));
    }

    // Grows past kMaxWidth when one block needs it: a block 1700 wide gives 1732, just enough for
    // it and both margins.
    int limit = std::max(kMaxWidth, widestBlock + 2 * kMargin);
    int x = kMargin, y = kMargin, rowH = 0, width = 2 * kMargin;
    for (Placed& b : blocks) {
        // A block at the start of a row is placed whatever its width, so no row stays empty.
        if (x > kMargin && x + b.w > limit - kMargin) {
            y += rowH + kBlockGap;
            x = kMargin;
            rowH = 0;
        }
        b.x = x;
        b.y = y;
        x += b.w + kBlockGap;
        rowH = std::max(rowH, b.h);
        // Tracks the right edge really used, so a small atlas gives an image narrower than the
        // limit.
        width = std::max(width, b.x + b.w + kMargin);
    }

    DumpImage img;
    img.width = width;
    // The last row's height is not in y yet. With no blocks the image is just its margins, 32 by
    // 32.
    img.height = y + rowH + kMargin;
    img.rgba.resize(static_cast<size_t>(img.width) * img.height * 4);
    Canvas cv{img.width, img.height, img.rgba};
    // Makes the whole image opaque, which Blend expects of its backdrop.
    cv.Fill(0, 0, img.width, img.height, kBackground);

    for (const Placed& b : blocks) {
        // The lowest backdrop edge over all lines of frames, so the label lands in the space kept
        // for it in the block's height.
        int framesBottom = 0;
        for (size_t i = 0; i < b.sheet->frames.size(); ++i) {
            const Sprite& s = *b.sheet->frames[i];
            int bx = b.x + b.frames[i].first, by = b.y + b.frames[i].second;
            int ox = bx + kBackPad, oy = by + kBackPad;
            // A two-tone checker, one art pixel per square, shows what is transparent.
            for (int ty = 0; ty < s.h; ++ty)
                for (int tx = 0; tx < s.w; ++tx)
                    cv.Fill(ox + tx * kDumpScale, oy + ty * kDumpScale, kDumpScale, kDumpScale,
                            ((tx + ty) & 1) ? kCheckB : kCheckA);
            for (int ty = 0; ty < s.h; ++ty)
                for (int tx = 0; tx < s.w; ++tx) {
                    size_t at = (static_cast<size_t>(s.y + ty) * atlas.width + (s.x + tx)) * 4;
                    // Once the pixels have been released this fails for each texel, and only the
                    // checkers, ticks and labels are drawn.
                    if (at + 4 <= atlas.pixels.size())
                        cv.Blend(ox + tx * kDumpScale, oy + ty * kDumpScale, kDumpScale, &atlas.pixels[at]);
                }
            // Pivot ticks in the backdrop margin: below the frame at the pivot's x, left of it at
            // the pivot's height.
            int px = ox + static_cast<int>(s.pivotX * kDumpScale);
            // pivotY is measured up from the frame's bottom while image rows run down, hence the
            // subtraction: a pivot of 4 in a frame 16 high lies 12 art pixels below its top.
            int py = oy + s.h * kDumpScale - static_cast<int>(s.pivotY * kDumpScale);
            // Starting one pixel earlier centres the two-pixel tick on the pivot.
            cv.Fill(px - 1, oy + s.h * kDumpScale, 2, kBackPad, kTick);
            cv.Fill(bx, py - 1, kBackPad, 2, kTick);
            framesBottom = std::max(framesBottom, by + s.h * kDumpScale + 2 * kBackPad);
        }
        cv.Text(b.x, framesBottom + kLabelGap, b.label, kLabel);
    }
    return img;
}

// Returns 0 when the PNG was written and 1 when it was not.
int DumpAtlas(const Atlas& atlas, const std::string& path) {
    DumpImage img = RenderAtlasDump(atlas);
    return WritePng(path, img.width, img.height, img.rgba.data()) ? 0 : 1;
}

}  // namespace platform
