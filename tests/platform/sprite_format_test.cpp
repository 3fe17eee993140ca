/*
 * Tests the text sprite format from source lines to packed pixels. The first part feeds small
 * palette and sprite texts to a SpriteBook, resolves them, and compares the resulting frames as
 * rows of characters, with colours looked up through the palette each cell carries. The second
 * part runs the same kind of text through BuildAtlas and checks placement, names, fallbacks and
 * the PNG dump. Failures in the sprite text are collected as errors instead of stopping the work,
 * so tests look at the error list before trusting a lookup.
 */
#include "platform/sprite_format.h"

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "platform/atlas.h"
#include "platform/atlas_builder.h"
#include "platform/atlas_dump.h"

#include "../support/temp_dir.h"

namespace platform {
namespace {

// A palette p of three colours and a transparent-holed 3x2 sprite s with its pivot at (1, 0),
// small enough to write every expected pixel by hand.
const char* kBase = R"(
palette p
a #ff0000
b #00ff00
c #0000ff
o #000000

palette q : p
a #ffff00

palette r : q
b #ffffff

palette small
a #123456

sprite s 3x2 palette=p pivot=1,0
ab.
c..

sprite dot 1x1 palette=p pivot=0,0
c
)";

// Resolve runs once, after both texts are in, because lines in u.px refer to names from t.px.
// Errors stay in the book for the caller to check. Frames obtained from the book are references
// into it, so the returned pointer must outlive them.
std::unique_ptr<SpriteBook> Book(const std::string& text, const std::string& more = "") {
    auto book = std::make_unique<SpriteBook>();
    book->AddFile("t.px", text);
    if (!more.empty()) book->AddFile("u.px", more);
    book->Resolve();
    return book;
}

std::vector<std::string> Rows(const Frame& f) {
    std::vector<std::string> rows;
    for (int y = 0; y < f.h; ++y) rows.push_back(f.Row(y));
    return rows;
}

std::string ErrorsText(const SpriteBook& b) {
    std::string s;
    for (const SpriteError& e : b.errors()) s += FormatSpriteError(e) + "\n";
    return s;
}

// Returns a reference into the book. For an unknown name it records a failure and returns a static
// empty frame, so the reference stays valid after the function ends. With several frames the count
// check fails but the first frame is still returned.
const Frame& OnlyFrame(const SpriteBook& b, const char* name) {
    const SpriteArt* art = b.Find(name);
    EXPECT_NE(art, nullptr) << name << "\n" << ErrorsText(b);
    static const Frame kNone;
    if (!art) return kNone;
    EXPECT_EQ(art->frames.size(), 1u) << name;
    return art->frames[0];
}

constexpr Rgba kRed{255, 0, 0, 255}, kGreen{0, 255, 0, 255}, kBlue{0, 0, 255, 255}, kYellow{255, 255, 0, 255},
    kWhite{255, 255, 255, 255};

TEST(SpriteFormat, PalettesInheritAndSwapRecoloursTheSameCharacters) {
    // Lookups climb the parent chain: q replaces a and takes b and c from p, and r replaces b and
    // takes the rest through q. So in r, a is yellow from q, b is white from r itself and c is
    // blue from p. A dot is transparent under every palette, which the case at (2, 0) checks.
    auto b = Book(kBase, R"(
let sq = swap s q
let sr = s | swap r
sprite drawnInR 2x1 palette=r
ab
)");
    ASSERT_TRUE(b->errors().empty()) << ErrorsText(*b);
    const Frame& base = OnlyFrame(*b, "s");
    const Frame& sq = OnlyFrame(*b, "sq");
    const Frame& sr = OnlyFrame(*b, "sr");
    EXPECT_EQ(Rows(sq), Rows(base));  // only the palette changed
    struct Case {
        const Frame* f;
        int x, y;
        Rgba want;
    } cases[] = {
        {&base, 0, 0, kRed},  {&sq, 0, 0, kYellow}, {&sq, 1, 0, kGreen}, {&sq, 0, 1, kBlue},
        {&sr, 0, 0, kYellow}, {&sr, 1, 0, kWhite},  {&sr, 0, 1, kBlue},  {&sr, 2, 0, Rgba{}},
    };
    for (const Case& c : cases) EXPECT_EQ(b->Colour(c.f->at(c.x, c.y)), c.want) << c.x << "," << c.y;
    const Frame& r = OnlyFrame(*b, "drawnInR");
    EXPECT_EQ(b->Colour(r.at(0, 0)), kYellow);
    EXPECT_EQ(b->Colour(r.at(1, 0)), kWhite);
}

TEST(SpriteFormat, FramesSideBySideAndInBands) {
    // Spaces separate frames within a line. With a height of 1 the first line completes three
    // frames, and the next line starts a new band whose frame is numbered after them, giving ab,
    // ba, cc, aa.
    auto b = Book(kBase, R"(
sprite strip 2x1 palette=p
ab ba cc
aa
sprite whole palette=p
abc
cba
)");
    ASSERT_TRUE(b->errors().empty()) << ErrorsText(*b);
    const SpriteArt* strip = b->Find("strip");
    ASSERT_NE(strip, nullptr);
    std::vector<std::string> got;
    for (const Frame& f : strip->frames) {
        EXPECT_EQ(f.w, 2);
        EXPECT_EQ(f.h, 1);
        got.push_back(f.Row(0));
    }
    EXPECT_EQ(got, (std::vector<std::string>{"ab", "ba", "cc", "aa"}));
    // Without a size the grid is one frame.
    const Frame& whole = OnlyFrame(*b, "whole");
    EXPECT_EQ(Rows(whole), (std::vector<std::string>{"abc", "cba"}));
}

TEST(SpriteFormat, FrameSelectionJoiningAndReverse) {
    // Ranges include both ends and may run backwards, and a listed index may repeat. In joined,
    // strip[2] gives c and s gives a; strip + dot has strip at 0 to 2 and dot at 3, so the last
    // frame is c and the result reads cac.
    auto b = Book(kBase, R"(
sprite strip 1x1 palette=p
abc
let mid = strip[1..2]
let back = strip[2..0]
let picks = strip[0,0,2]
let joined = strip[2] + s + (strip + dot)[3]
let rev = reverse strip
)");
    ASSERT_TRUE(b->errors().empty()) << ErrorsText(*b);
    auto chars = [&](const char* name) {
        std::string s;
        // One letter per frame is enough to show the order, so the 3x2 frame of s counts as its
        // top left a.
        for (const Frame& f : b->Find(name)->frames) s += f.Row(0).substr(0, 1);
        return s;
    };
    EXPECT_EQ(chars("mid"), "bc");
    EXPECT_EQ(chars("back"), "cba");
    EXPECT_EQ(chars("picks"), "aac");
    EXPECT_EQ(chars("joined"), "cac");
    EXPECT_EQ(chars("rev"), "cba");
}

// Every derivation on the 3x2 fixture, pixel by pixel.
TEST(SpriteFormat, DerivationsProduceTheExpectedPixels) {
    // Shift and overlay offsets count down from the top, while pivots count up from the bottom
    // edge. Plain overlay puts dot's pivot on s's pivot (1, 0), which is column 1 of the bottom
    // row, giving "cc.". The offset 1 -1 then moves it one right and one up, to the end of the top
    // row.
    struct Case {
        std::string expr;
        // An outline fills transparent cells beside the art without enlarging the frame. In s, (2,
        // 0) touches b and (1, 1) touches both b and c, so both become o. Cell (2, 1) meets b only
        // diagonally and is filled only with corners. Remap swaps in a single pass, so "ab ba"
        // exchanges the two letters instead of turning both into one.
        std::vector<std::string> rows;
        // The pivot follows the art when edges move. Flipx turns x = 1 in a width of 3 into 3 - 1
        // = 2. Padding by 1 adds one on the left and one below, giving (2, 1). The crop drops the
        // first column and the bottom row, giving (0, -1), so a pivot may lie outside its frame.
        float pivotX, pivotY;
    } cases[] = {
        {"flipx s", {".ba", "..c"}, 2, 0},
        {"flipy s", {"c..", "ab."}, 1, 0},
        {"rot90 s", {"ca", ".b", ".."}, 1, 0},  // new size: default pivot
        {"rot180 s", {"..c", ".ba"}, 1, 0},
        {"rot270 s", {"..", "b.", "ac"}, 1, 0},
        {"remap s ab ba", {"ba.", "c.."}, 1, 0},
        {"remap s . o", {"abo", "coo"}, 1, 0},
        {"remap s c .", {"ab.", "..."}, 1, 0},
        {"shift s 1 0", {".ab", ".c."}, 1, 0},
        {"shift s 1 1 wrap", {".c.", ".ab"}, 1, 0},
        {"shift s -1 -1", {"...", "..."}, 1, 0},
        {"overlay s dot", {"ab.", "cc."}, 1, 0},
        {"overlay s dot 1 -1", {"abc", "c.."}, 1, 0},
        {"crop s 1 0 2 1", {"b."}, 0, -1},  // the art stays where it stood
        {"pad s 1", {".....", ".ab..", ".c...", "....."}, 2, 1},
        {"pad s 0 1 0 0", {"...", "ab.", "c.."}, 1, 0},
        {"outline s o", {"abo", "co."}, 1, 0},
        {"outline s o corners", {"abo", "coo"}, 1, 0},
        {"silhouette s", {"WW.", "W.."}, 1, 0},
        {"silhouette s o", {"oo.", "o.."}, 1, 0},
        {"s | flipx | outline o", {"oba", ".oc"}, 2, 0},
        {"flipx (flipx s)", {"ab.", "c.."}, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expr);
        auto b = Book(kBase, "let t = " + c.expr + "\n");
        ASSERT_TRUE(b->errors().empty()) << ErrorsText(*b);
        const Frame& f = OnlyFrame(*b, "t");
        EXPECT_EQ(Rows(f), c.rows);
        EXPECT_FLOAT_EQ(f.pivotX, c.pivotX);
        EXPECT_FLOAT_EQ(f.pivotY, c.pivotY);
    }
}

TEST(SpriteFormat, DerivedPixelsKeepTheirPalette) {
    // The outline is read through the palette of the art it borders, a silhouette through core;
    // an overlay keeps each side's palette until a swap recolours the lot.
    auto b = Book(kBase, R"(
let inQ = swap s q
let lined = outline inQ o
let white = silhouette inQ
let mixed = overlay inQ dot
let mixedR = swap mixed r
)");
    ASSERT_TRUE(b->errors().empty()) << ErrorsText(*b);
    // Cell (2, 0) is transparent in s and borders b, so it exists in lined only as an outline
    // cell.
    EXPECT_EQ(OnlyFrame(*b, "lined").at(2, 0).pal, b->PaletteIndex("q"));
    EXPECT_EQ(b->Colour(OnlyFrame(*b, "white").at(0, 0)), kWhite);
    const Frame& mixed = OnlyFrame(*b, "mixed");
    EXPECT_EQ(mixed.at(0, 0).pal, b->PaletteIndex("q"));
    // Dot lands on (1, 1) by pivot alignment, so that cell brings palette p into a frame whose
    // other art uses q.
    EXPECT_EQ(mixed.at(1, 1).pal, b->PaletteIndex("p"));
    const Frame& mixedR = OnlyFrame(*b, "mixedR");
    EXPECT_EQ(b->Colour(mixedR.at(1, 0)), kWhite);
    // Palette r inherits c from p, so the cell that came from dot stays blue after the swap, while
    // b turns white.
    EXPECT_EQ(b->Colour(mixedR.at(1, 1)), kBlue);
}

TEST(SpriteFormat, DerivationsApplyToEveryFrameAndOverlayPairsFrames) {
    // Overlay pairs frames one to one when the counts match and repeats a single top frame over
    // every lower one. Two frames under six fit neither rule, so bad is reported and left
    // undefined while the other lines still resolve.
    auto b = Book(kBase, R"(
sprite two 2x1 palette=p
a.b.
sprite hats 2x1 palette=p
.c.o
let flipped = flipx two
let hatted = overlay two hats
let oneHat = overlay two dot
let bad = overlay two (two + two + two)
)");
    auto rows = [&](const char* name) {
        std::vector<std::string> r;
        for (const Frame& f : b->Find(name)->frames) r.push_back(f.Row(0));
        return r;
    };
    EXPECT_EQ(rows("flipped"), (std::vector<std::string>{".a", ".b"}));
    // Neither sprite sets a pivot, so equal sizes give equal default pivots and the frames line up
    // cell for cell.
    EXPECT_EQ(rows("hatted"), (std::vector<std::string>{"ac", "bo"}));
    // dot's pivot (0, 0) lines up with two's (1, 0): the second pixel of each frame.
    EXPECT_EQ(rows("oneHat"), (std::vector<std::string>{"ac", "bc"}));
    EXPECT_EQ(b->Find("bad"), nullptr);
    ASSERT_EQ(b->errors().size(), 1u) << ErrorsText(*b);
    EXPECT_NE(b->errors()[0].message.find("2 frames over 6"), std::string::npos);
}

TEST(SpriteFormat, FadesDitherAwayAnExactShareOfPixels) {
    auto b = Book(kBase, R"(
sprite full 4x4 palette=p
aaaa
aaaa
aaaa
aaaa
let half = fade full 0.5
let gone = fade full 1
let out = fadeout full 3
)");
    ASSERT_TRUE(b->errors().empty()) << ErrorsText(*b);
    auto count = [](const Frame& f) {
        int n = 0;
        for (const Cell& c : f.cells) n += c.c != '.';
        return n;
    };
    // The grid has 16 cells, so fading by 0.5 leaves 8 and fading by 1 leaves none.
    EXPECT_EQ(count(OnlyFrame(*b, "half")), 8);
    EXPECT_EQ(count(OnlyFrame(*b, "gone")), 0);
    const SpriteArt* out = b->Find("out");
    ASSERT_EQ(out->frames.size(), 3u);
    // Three fadeout frames fall at the inner quarter steps: 16 cells become 12, then 8, then 4.
    // Neither the full picture nor an empty frame is part of the result.
    EXPECT_EQ(count(out->frames[0]), 12);
    EXPECT_EQ(count(out->frames[1]), 8);
    EXPECT_EQ(count(out->frames[2]), 4);
    // Every pixel still there in a later frame was there in the earlier one.
    for (size_t i = 0; i < 16; ++i)
        if (out->frames[2].cells[i].c != '.') {
            // The cells must be nested from frame to frame. Equal counts alone would also pass if
            // pixels came back while fading, which would flicker.
            EXPECT_NE(out->frames[1].cells[i].c, '.');
        }
}

TEST(SpriteFormat, DebrisKeepsPiecesAQuarterFullCroppedAndCentred) {
    // The pot splits into four 2x2 pieces. The top right one is empty and dropped. The bottom left
    // one has 1 of 4 cells filled, exactly a quarter, so it is kept and cropped to a single a.
    auto b = Book(kBase, R"(
sprite pot 4x4 palette=p
aa..
aa..
a.bb
..bb
let bits = debris pot 2 2
let best = debris pot 2 2 2
)");
    ASSERT_TRUE(b->errors().empty()) << ErrorsText(*b);
    const SpriteArt* bits = b->Find("bits");
    ASSERT_EQ(bits->frames.size(), 3u);
    EXPECT_EQ(Rows(bits->frames[0]), (std::vector<std::string>{"aa", "aa"}));
    EXPECT_EQ(Rows(bits->frames[1]), (std::vector<std::string>{"a"}));
    EXPECT_EQ(Rows(bits->frames[2]), (std::vector<std::string>{"bb", "bb"}));
    // The crop leaves a 1x1 frame, so its centre is (0.5, 0.5).
    EXPECT_FLOAT_EQ(bits->frames[1].pivotX, 0.5f);
    EXPECT_FLOAT_EQ(bits->frames[1].pivotY, 0.5f);
    const SpriteArt* best = b->Find("best");
    // The last argument caps the number of pieces. The two full ones win over the single cell and
    // keep their order from the grid.
    ASSERT_EQ(best->frames.size(), 2u);
    EXPECT_EQ(best->frames[0].Row(0), "aa");
    EXPECT_EQ(best->frames[1].Row(0), "bb");
}

TEST(SpriteFormat, GeneratorsDrawOnlyTheirCharactersInTheirShapes) {
    // The use line supplies the palette for the generators after it, and palette=q on shadow
    // overrides it for that one line.
    auto b = Book(kBase, R"(
use p
let smoke = puff 12x12 4 ab
let cut = slash 16x16 4 ab pivot=center
let shadow = shadow 8x4 ab palette=q
let shadowed = shadow
)");
    ASSERT_TRUE(b->errors().empty()) << ErrorsText(*b);
    auto inked = [](const Frame& f, int x, int y) { return f.at(x, y).c != '.'; };
    for (const char* name : {"smoke", "cut", "shadow"}) {
        for (const Frame& f : b->Find(name)->frames)
            for (const Cell& c : f.cells) EXPECT_TRUE(c.c == '.' || c.c == 'a' || c.c == 'b') << name;
    }
    const SpriteArt* smoke = b->Find("smoke");
    ASSERT_EQ(smoke->frames.size(), 4u);
    EXPECT_TRUE(inked(smoke->frames[0], 5, 5));   // a solid cloud first
    EXPECT_FALSE(inked(smoke->frames[3], 5, 5));  // burst apart at the end
    EXPECT_EQ(smoke->frames[0].at(5, 5).c, 'a');
    const SpriteArt* cut = b->Find("cut");
    ASSERT_EQ(cut->frames.size(), 4u);
    // pivot=center on a 16 high frame gives 8; without it the pivot would sit at the bottom, at 0.
    EXPECT_FLOAT_EQ(cut->frames[0].pivotY, 8);
    // The sweep starts on the left and stays above the bottom rows.
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) {
            if (x >= 8) {
                EXPECT_FALSE(inked(cut->frames[0], x, y)) << x << "," << y;
            }
            if (y >= 12) {
                EXPECT_FALSE(inked(cut->frames[1], x, y)) << x << "," << y;
            }
        }
    const Frame& sh = OnlyFrame(*b, "shadow");
    // The first listed character fills the middle of the shadow and the corner stays transparent.
    EXPECT_EQ(sh.at(3, 1).c, 'a');
    EXPECT_FALSE(inked(sh, 0, 0));
    EXPECT_EQ(sh.at(3, 1).pal, b->PaletteIndex("q"));
    // A sprite may share an operation's name; alone, the word is the sprite.
    EXPECT_EQ(Rows(OnlyFrame(*b, "shadowed")), Rows(sh));
}

TEST(SpriteFormat, PivotsDefaultToBottomCentreAndCanBeSet) {
    auto b = Book(kBase, R"(
sprite plain 4x2 palette=p
aaaa
aaaa
sprite middle 4x2 palette=p pivot=center
aaaa
aaaa
let moved = plain pivot=1.5,2
let lower = middle pivot=bottom
let mirrored = flipx s
)");
    ASSERT_TRUE(b->errors().empty()) << ErrorsText(*b);
    // The default is half the width and the bottom edge, so a 4x2 frame gives (2, 0) and its
    // centre is (2, 1). Explicit pivots may be fractional. The mirrored case turns the set pivot x
    // = 1 of s into 3 - 1 = 2.
    struct Case {
        const char* name;
        float x, y;
    } cases[] = {{"plain", 2, 0}, {"middle", 2, 1}, {"moved", 1.5f, 2}, {"lower", 2, 0}, {"mirrored", 2, 0}};
    for (const Case& c : cases) {
        const Frame& f = OnlyFrame(*b, c.name);
        EXPECT_FLOAT_EQ(f.pivotX, c.x) << c.name;
        EXPECT_FLOAT_EQ(f.pivotY, c.y) << c.name;
    }
}

TEST(SpriteFormat, DataStaysWithTheSpriteAndItsDerivations) {
    auto b = Book(kBase, R"(
sprite walker 1x1 palette=p speed=2 sound=step
a
let runner = flipx walker speed=3
)");
    ASSERT_TRUE(b->errors().empty()) << ErrorsText(*b);
    // Keys other than palette and pivot are kept as text, so speed is the string "2" and not a
    // number. A derivation copies the map and overrides key by key, which is why runner has a new
    // speed and the old sound.
    EXPECT_EQ(b->Find("walker")->data,
              (std::map<std::string, std::string>{{"speed", "2"}, {"sound", "step"}}));
    EXPECT_EQ(b->Find("runner")->data,
              (std::map<std::string, std::string>{{"speed", "3"}, {"sound", "step"}}));
}

// Each broken line gives exactly one error naming the file and line, and only the sprite it
// breaks (and what derives from it) goes missing.
TEST(SpriteFormat, ErrorsNameTheFileAndLine) {
    struct Case {
        const char* what;
        std::string text;
        // Lines count from 1 within u.px. A bad row is reported at the row itself, a wrong row
        // count at the sprite's header, and a cycle at the definition whose reference closes it.
        int line;
        // Matched as a part of the full message, so text around it may change without breaking the
        // case.
        std::string message;
        // Includes sprites that only derive from the broken one, such as v and z. They go missing
        // without an error of their own, which keeps the total at one.
        std::vector<std::string> missing;
    } cases[] = {
        {"wrong width",
         "sprite w 2x2 palette=p\naa\na\n",
         3,
         "row is 1 wide; w needs 2 like the first row",
         {"w"}},
        {"frame width", "sprite w 2x1 palette=p\naaa\n", 2, "row is 3 wide; w needs a multiple of 2", {"w"}},
        {"row count", "sprite w 2x2 palette=p\naa\naa\naa\n", 1, "w has 3 rows", {"w"}},
        {"unknown character",
         "sprite w 2x2 palette=p\naa\naZ\n",
         3,
         "'Z' is not in palette p (column 2)",
         {"w"}},
        {"unknown sprite",
         "let w = flipx nothere\nlet v = flipy w\n",
         1,
         "w: unknown sprite 'nothere'",
         {"w", "v"}},
        {"duplicate",
         "sprite d 1x1 palette=p\na\nsprite d 1x1 palette=p\nb\n",
         3,
         "duplicate sprite 'd' (first defined at u.px:1)",
         {}},
        {"cycle",
         "let x = flipx y\nlet y = flipy x\nlet z = x\n",
         2,
         "y: cycle: x -> y -> x",
         {"x", "y", "z"}},
        {"self cycle", "let x = x + s\n", 1, "x: cycle: x -> x", {"x"}},
        {"unknown palette", "sprite w 1x1 palette=zz\na\n", 1, "unknown palette 'zz'", {"w"}},
        {"no palette", "sprite w 1x1\na\n", 1, "w has no palette", {"w"}},
        {"frame past the end", "let w = s[1]\n", 1, "'s' has 1 frame; frame 1 is past the end", {"w"}},
        {"swap lacks a colour",
         "let w = swap s small\n",
         1,
         "palette small has no colour for 'b', 'c'",
         {"w"}},
        {"syntax", "let w = (s + dot\n", 1, "'(' without ')'", {"w"}},
        {"bad argument", "let w = shift s 1 up\n", 1, "'up' is not a whole number", {"w"}},
        {"unknown parent", "palette z : nope\n", 1, "unknown parent palette 'nope'", {}},
        {"bad colour", "palette z\nq #12345\n", 2, "expected a character and a colour", {}},
        {"stray line", "hello there\n", 1, "expected palette, sprite, let or use", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto b = std::make_unique<SpriteBook>();
        b->AddFile("u.px", c.text);  // before the base: names may come from later files
        b->AddFile("t.px", kBase);
        b->Resolve();
        ASSERT_EQ(b->errors().size(), 1u) << ErrorsText(*b);
        const SpriteError& e = b->errors()[0];
        EXPECT_EQ(e.file, "u.px");
        EXPECT_EQ(e.line, c.line);
        EXPECT_NE(e.message.find(c.message), std::string::npos) << e.message;
        for (const std::string& name : c.missing) EXPECT_EQ(b->Find(name), nullptr) << name;
        // An error in one file must not take away unrelated sprites from another.
        EXPECT_NE(b->Find("s"), nullptr);
        EXPECT_NE(b->Find("dot"), nullptr);
    }
}

TEST(SpriteFormat, PaletteInheritanceCycleIsReportedOnce) {
    auto b = Book("palette x : y\na #fff\npalette y : x\nb #000\nsprite s 1x1 palette=x\na\n");
    // Both palettes lie on the same cycle, so reporting it from each end would give two errors.
    ASSERT_EQ(b->errors().size(), 1u) << ErrorsText(*b);
    EXPECT_NE(b->errors()[0].message.find("inherits itself"), std::string::npos);
    EXPECT_NE(b->Find("s"), nullptr);  // the palette still holds its own entries
}

// --- the atlas ---

std::vector<SpriteFile> Files(const std::string& text) {
    return {{"t.px", text}};
}

TEST(Atlas, PacksEveryFrameApartWithTransparentPaddingAndExactPixels) {
    // Sprites of many sizes, each pixel pattern unique so none are shared.
    std::string text = "palette p\na #ff0000\nb #00ff0080\n";
    for (int i = 0; i < 40; ++i) {
        // Widths repeat every 19 sprites and heights every 13, so a pair of sizes repeats only
        // after 247. All 40 sprites therefore differ in size, and no two can share one place in
        // the atlas, which the overlap check would count as a failure.
        int w = 1 + (i * 7) % 19, h = 1 + (i * 5) % 13;
        text += "sprite s" + std::to_string(i) + " " + std::to_string(w) + "x" + std::to_string(h) +
                " palette=p\n";
        for (int y = 0; y < h; ++y) {
            std::string row(w, 'a');
            row[(y + i) % w] = 'b';
            // Odd sprites get a transparent corner. Their stored size must still equal the frame's
            // size, so edges are not trimmed.
            if (y == 0) row[0] = (i % 2) ? '.' : 'b';
            text += row + "\n";
        }
    }
    std::vector<SpriteError> errors;
    Atlas atlas = BuildAtlas(Files(text), errors);
    ASSERT_TRUE(errors.empty());
    ASSERT_EQ(atlas.pixels.size(), static_cast<size_t>(atlas.width) * atlas.height * 4);

    // A separate book renders each frame to give the expected bytes, independent of where the
    // atlas placed it.
    SpriteBook book;
    book.AddFile("t.px", text);
    book.Resolve();
    std::vector<const Sprite*> all;
    // One flag per texel. A texel claimed twice means two sprites overlap, and the flags left at 0
    // are checked for transparency at the end.
    std::vector<char> covered(static_cast<size_t>(atlas.width) * atlas.height, 0);
    for (int i = 0; i < 40; ++i) {
        std::string name = "s" + std::to_string(i);
        const SpriteSheet* sheet = atlas.Find(name);
        ASSERT_NE(sheet, nullptr);
        ASSERT_EQ(sheet->frames.size(), 1u);
        const Sprite& s = *sheet->frames[0];
        EXPECT_EQ(s.name, name);
        // A border of one texel stays free along each edge of the atlas, so positions start at 1
        // and end before the last column and row.
        EXPECT_GE(s.x, 1);
        EXPECT_GE(s.y, 1);
        EXPECT_LE(s.x + s.w, atlas.width - 1);
        EXPECT_LE(s.y + s.h, atlas.height - 1);
        const Frame& f = book.Find(name)->frames[0];
        ASSERT_EQ(s.w, f.w);
        ASSERT_EQ(s.h, f.h);
        std::vector<uint8_t> want(static_cast<size_t>(f.w) * f.h * 4);
        book.Render(f, want.data());
        for (int y = 0; y < s.h; ++y)
            for (int x = 0; x < s.w; ++x) {
                size_t at = (static_cast<size_t>(s.y + y) * atlas.width + s.x + x);
                EXPECT_EQ(covered[at], 0) << name << " overlaps at " << s.x + x << "," << s.y + y;
                covered[at] = 1;
                for (int k = 0; k < 4; ++k)
                    ASSERT_EQ(atlas.pixels[at * 4 + k], want[(static_cast<size_t>(y) * f.w + x) * 4 + k])
                        << name;
            }
        all.push_back(&s);
    }
    // Rectangles grown by one texel on every side still do not meet: a transparent texel
    // always lies between two sprites.
    for (size_t i = 0; i < all.size(); ++i)
        for (size_t j = i + 1; j < all.size(); ++j) {
            const Sprite &a = *all[i], &b = *all[j];
            // One axis with a gap is enough. A sprite at x = 1 with width 3 covers columns 1 to 3,
            // so 1 + 3 + 1 = 5 is the first x allowed to its right, leaving column 4 empty.
            bool apart =
                a.x + a.w + 1 <= b.x || b.x + b.w + 1 <= a.x || a.y + a.h + 1 <= b.y || b.y + b.h + 1 <= a.y;
            EXPECT_TRUE(apart) << a.name << " and " << b.name;
        }
    // Everything outside the rectangles is transparent.
    for (const Sprite* t : {atlas.test}) {
        // The built-in test sprite is not among the 40, so its rectangle is marked here; its
        // opaque pixels would otherwise fail the sweep below.
        for (int y = 0; y < t->h; ++y)
            for (int x = 0; x < t->w; ++x)
                covered[static_cast<size_t>(t->y + y) * atlas.width + t->x + x] = 1;
    }
    for (size_t i = 0; i < covered.size(); ++i)
        if (!covered[i]) {
            // Texels are four bytes in red, green, blue, alpha order, so offset 3 is the alpha.
            ASSERT_EQ(atlas.pixels[i * 4 + 3], 0) << "texel " << i;
        }
}

TEST(Atlas, NamesFramesSharesIdenticalImagesAndFallsBackToTheTestSprite) {
    std::vector<SpriteError> errors;
    Atlas atlas = BuildAtlas(Files(std::string(kBase) + R"(
sprite walk 1x1 palette=p
abc
let same = walk[1]
let frameTwo = flipx walk[2]
)"),
                             errors);
    ASSERT_TRUE(errors.empty());
    const SpriteSheet* walk = atlas.Find("walk");
    ASSERT_NE(walk, nullptr);
    ASSERT_EQ(walk->frames.size(), 3u);
    // Frames of a sprite with several frames are named with # and an index from 0, while a single
    // frame carries the plain sprite name.
    EXPECT_EQ(walk->frames[0]->name, "walk#0");
    EXPECT_EQ(walk->frames[2]->name, "walk#2");
    const Sprite& same = atlas.FrameOrTest("same");
    EXPECT_EQ(same.name, "same");
    // An identical image is stored once. same keeps its own entry and name but points at the
    // texels of walk's frame 1.
    EXPECT_EQ(same.x, walk->frames[1]->x);
    EXPECT_EQ(same.y, walk->frames[1]->y);
    EXPECT_EQ(atlas.FrameOrTest("frameTwo").x, walk->frames[2]->x);  // a mirrored pixel is itself

    EXPECT_EQ(&atlas.FrameOrTest("walk", 2), walk->frames[2]);
    // Walk has frames 0 to 2, so index 3 is past the end and gives the test sprite, just as an
    // unknown name does. Find returns null instead.
    EXPECT_EQ(&atlas.FrameOrTest("walk", 3), &atlas.testSprite());
    EXPECT_EQ(&atlas.FrameOrTest("nothing"), &atlas.testSprite());
    EXPECT_EQ(atlas.testSprite().w, 16);
    EXPECT_EQ(atlas.Find("nothing"), nullptr);
    std::vector<std::string> names = atlas.Names();
    EXPECT_TRUE(std::is_sorted(names.begin(), names.end()));
    EXPECT_EQ(names.size(), 6u);  // s, dot, walk, same, frameTwo and the test sprite

    Atlas empty;
    // A default-constructed atlas has no test sprite to fall back on, yet the lookup still returns
    // a usable reference, to a sprite of zero width.
    EXPECT_EQ(empty.FrameOrTest("anything").w, 0);
}

TEST(Atlas, SpritesMayBeDefinedInAnyFileOrder) {
    std::vector<SpriteError> errors;
    std::vector<SpriteFile> files = ReadSpriteFolder(TILECRYPT_FIXTURES "/sprites/order", errors);
    ASSERT_EQ(files.size(), 2u);
    // The files come back in a fixed order with a_first.px at the front, and the atlas must build
    // although names refer across files.
    EXPECT_NE(files[0].path.find("a_first.px"), std::string::npos);
    Atlas atlas = BuildAtlas(files, errors);
    // The streamed message is evaluated only when the check fails, so errors[0] exists whenever it
    // is read.
    ASSERT_TRUE(errors.empty()) << FormatSpriteError(errors[0]);
    const Sprite& right = atlas.FrameOrTest("gemRight");
    ASSERT_EQ(right.w, 2);
    auto texel = [&](int x, int y) { return &atlas.pixels[(static_cast<size_t>(y) * atlas.width + x) * 4]; };
    EXPECT_EQ(texel(right.x, right.y)[1], 255);  // green first once flipped
    EXPECT_EQ(texel(right.x + 1, right.y)[0], 255);
    EXPECT_EQ(atlas.FrameOrTest("gemTall").h, 2);
}

TEST(Atlas, BrokenFilesStillGiveATestSprite) {
    std::vector<SpriteError> errors;
    // Reading and building append to the same list, so the single error checked below is the total
    // of both steps.
    Atlas atlas = BuildAtlas(ReadSpriteFolder(TILECRYPT_FIXTURES "/sprites/broken", errors), errors);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].line, 7);
    EXPECT_NE(errors[0].file.find("broken.px"), std::string::npos);
    EXPECT_NE(atlas.Find("fine"), nullptr);
    // The built-in test sprite: white border, magenta and black checker inside.
    const Sprite& t = atlas.testSprite();
    ASSERT_EQ(t.w, 16);
    ASSERT_EQ(t.h, 16);
    auto texel = [&](int x, int y) {
        const uint8_t* p = &atlas.pixels[(static_cast<size_t>(t.y + y) * atlas.width + t.x + x) * 4];
        return Rgba{p[0], p[1], p[2], p[3]};
    };
    EXPECT_EQ(texel(0, 0), kWhite);
    // The checker squares are two texels wide inside the border: column 1 is magenta and column 3
    // is black.
    EXPECT_EQ(texel(1, 1), (Rgba{255, 0, 255, 255}));
    EXPECT_EQ(texel(3, 1), (Rgba{0, 0, 0, 255}));

    std::vector<SpriteError> none;
    Atlas nothing = BuildAtlas(ReadSpriteFolder(TILECRYPT_FIXTURES "/sprites/no-such-folder", none), none);
    // A missing folder counts as one error, and building from what was read still produces the
    // test sprite.
    EXPECT_EQ(none.size(), 1u);
    EXPECT_EQ(nothing.testSprite().w, 16);
}

TEST(Atlas, ShippedSpritesBuildCleanly) {
    std::vector<SpriteError> errors;
    Atlas atlas = BuildAtlas(ReadSpriteFolder(TILECRYPT_SOURCE_ASSETS "/sprites", errors), errors);
    std::string text;
    for (const SpriteError& e : errors) text += FormatSpriteError(e) + "\n";
    EXPECT_TRUE(errors.empty()) << text;
    for (const char* name : {"texTest", "floors", "walls", "playerDown"}) {
        const SpriteSheet* sheet = atlas.Find(name);
        ASSERT_NE(sheet, nullptr) << name;
        // Only the first frame is measured; later frames of a sheet are not checked here.
        EXPECT_EQ(sheet->frames[0]->w, 16) << name;
        EXPECT_EQ(sheet->frames[0]->h, 16) << name;
    }
    // The drawn test sprite and the built-in one are the same picture.
    std::vector<SpriteError> unused;
    // The atlas holds only colour bytes, so the characters are compared through a book of the same
    // files. Changing one of the two test pictures means changing the other.
    SpriteBook book;
    for (const SpriteFile& f : ReadSpriteFolder(TILECRYPT_SOURCE_ASSETS "/sprites", unused))
        book.AddFile(f.path, f.text);
    book.Resolve();
    ASSERT_NE(book.Find("texTest"), nullptr);
    EXPECT_EQ(Rows(book.Find("texTest")->frames[0]), Rows(BuiltInTestSprite().frames[0]));
}

TEST(AtlasDump, DrawsEveryFrameAtFourTimesAndWritesAPng) {
    std::vector<SpriteError> errors;
    Atlas atlas = BuildAtlas(Files("palette p\na #ff0000\nsprite red 2x2 palette=p\naa\naa\n"), errors);
    ASSERT_TRUE(errors.empty());
    DumpImage img = RenderAtlasDump(atlas);
    ASSERT_GT(img.width, 0);
    ASSERT_EQ(img.rgba.size(), static_cast<size_t>(img.width) * img.height * 4);
    // The red sprite is one 8x8 block of pure red somewhere.
    int redTexels = 0;
    // Steps one texel at a time. The magenta of the test sprite has blue at 255, so it does not
    // count as red.
    for (size_t i = 0; i < img.rgba.size(); i += 4)
        redTexels += img.rgba[i] == 255 && img.rgba[i + 1] == 0 && img.rgba[i + 2] == 0;
    // Each of the 2x2 source pixels becomes a square of kDumpScale texels a side. At a scale of 4
    // that is 4 * 16 = 64, and any other pure red in the dump would break the count.
    EXPECT_EQ(redTexels, 2 * 2 * kDumpScale * kDumpScale);

    testsupport::TempDir dir("tilecrypt-atlas-dump");
    const std::string path = dir / "atlas.png";
    ASSERT_EQ(DumpAtlas(atlas, path), 0);
    std::ifstream in(path, std::ios::binary);
    char sig[8] = {};
    in.read(sig, 8);
    // A PNG file starts with a non-text byte followed by the letters PNG, hence the offset of 1.
    EXPECT_EQ(std::string(sig + 1, 3), "PNG");
    // DumpAtlas reports a path it cannot write through its return value, 1 instead of 0.
    EXPECT_EQ(DumpAtlas(atlas, "/no/such/folder/out.png"), 1);
}

}  // namespace
}  // namespace platform
