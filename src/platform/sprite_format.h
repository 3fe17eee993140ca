#pragma once
// The sprite text format (.px): palettes, sprites drawn as character grids, and sprites derived
// from others in one line. Pixels stay characters, each with the palette it is read through,
// until the atlas renders them, so a palette swap is a pure recolour. assets/sprites/README.md
// is the reference for the syntax.
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

struct Rgba {
    uint8_t r = 0, g = 0, b = 0, a = 0;
    bool operator==(const Rgba&) const = default;
};

// One art pixel: a palette character ('.' is transparent) and the palette it is read through.
struct Cell {
    char c = '.';
    uint16_t pal = 0;
    bool operator==(const Cell&) const = default;
};

// One frame of a sprite as characters.
struct Frame {
    int w = 0, h = 0;
    std::vector<Cell> cells;  // row-major, top row first
    // Pivot in texels from the left edge and from the bottom edge.
    float pivotX = 0, pivotY = 0;
    // The palette a pixel takes when it appears where there was none (a remap of '.').
    uint16_t pal = 0;

    Cell& at(int x, int y) { return cells[static_cast<size_t>(y) * w + x]; }
    const Cell& at(int x, int y) const { return cells[static_cast<size_t>(y) * w + x]; }
    // Row y as characters, for tests and messages.
    std::string Row(int y) const;
    // A w x h frame of '.' with the default pivot (bottom-centre).
    static Frame Blank(int w, int h, uint16_t pal);
};

// A named sprite: its frames and its optional per-sprite data.
struct SpriteArt {
    std::string name;
    std::vector<Frame> frames;
    std::map<std::string, std::string> data;
};

// A content error: the file and 1-based line it was found at (0 when it is about a whole file).
struct SpriteError {
    std::string file;
    int line = 0;
    std::string message;
};
// "file:line: message".
std::string FormatSpriteError(const SpriteError& e);

// Every palette and sprite of a set of .px files. Add every file, then Resolve once: names may be
// used before the file that defines them, so nothing is looked up until all are read.
// Bad content never throws; it is listed in errors() and the sprite it breaks is left out.
class SpriteBook {
  public:
    SpriteBook();
    ~SpriteBook();
    SpriteBook(const SpriteBook&) = delete;
    SpriteBook& operator=(const SpriteBook&) = delete;

    void AddFile(std::string_view path, std::string_view text);
    // Resolves palettes, checks grids and evaluates derived sprites. Call once, after every file.
    void Resolve();

    const std::vector<SpriteError>& errors() const;
    // A sprite that resolved without error; null when absent or broken.
    const SpriteArt* Find(std::string_view name) const;
    // Every sprite that resolved, sorted by name.
    std::vector<const SpriteArt*> Sprites() const;

    // The colour of a pixel; transparent for '.'.
    Rgba Colour(Cell c) const;
    // Index of a palette for Cell::pal, or -1. The built-in palette "core" (W white, K black,
    // M magenta) is always index 0.
    int PaletteIndex(std::string_view name) const;
    // Writes w * h * 4 bytes, R G B A, top row first.
    void Render(const Frame& f, uint8_t* rgba) const;

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// The name every lookup of missing art falls back to.
inline constexpr std::string_view kTestSpriteName = "texTest";
// The test sprite built in code, drawn in the core palette, for when the file's version is missing
// or broken: a magenta and black checker inside a white border.
SpriteArt BuiltInTestSprite();

}  // namespace platform
