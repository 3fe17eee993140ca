#pragma once
// Bitmap text. FontList holds a font's glyph sprites; TextLayout lays a text out inside a box
// (word wrap, alignment, tracking, picture inserts "~N~"); ImageText shows it as UI images inside
// its element's rectangle, SpriteText as world-space sprites inside its own box. Both reuse their
// glyph objects through a pool, so laying a text out every frame (the HUD clock) makes no new
// objects once the pool holds enough.
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "platform/math.h"
#include "platform/node.h"
#include "platform/sprite.h"
#include "platform/ui/element.h"
#include "platform/ui/widgets.h"

namespace tc {

// A font's glyphs in this order: "a" to "z", "0" to "9", "."; optionally "£", "$", "€".
struct FontList {
    std::vector<const platform::Sprite*> sprites;
};

// Character to glyph. Keys are code points of the lower-cased text.
using CharacterMap = std::map<char32_t, const platform::Sprite*>;

enum class AlignHoriz { LEFT = 0, CENTER = 1, RIGHT = 2 };
enum class AlignVert { TOP = 0, CENTER = 1, BOTTOM = 2 };

struct TextStyle {
    float tracking = 0;          // gap between two glyphs of a word
    AlignHoriz alignHoriz = AlignHoriz::LEFT;
    AlignVert alignVert = AlignVert::TOP;
    float lineSpacing = 8;       // the least height of a line
    bool wordWrap = false;       // break lines that are too wide
    float whitespaceLength = 4;  // a space, and any character the font lacks
    float border = 0;            // inner margin on every side
};

// Where every glyph of a text goes. Coordinates are the box's, centred on (0, 0), y up.
struct TextLayout {
    struct Entry {
        const platform::Sprite* sprite = nullptr;  // null: a space
        bool insert = false;                       // a picture insert (drawn white)
        char32_t character = 0;
        size_t index = 0;                          // of the character in the text (code points)
        platform::Vec2 center;                     // a glyph's centre
    };
    std::vector<std::vector<Entry>> lines;
    std::vector<float> lineWidths, lineHeights;
    float lineHeightsTotal = 0;
    platform::Vec3 endOfLine;

    // Lays text out in a box of width x height. Upper case reads as lower case; "|", a line feed
    // or a carriage return breaks the line; "~N~" draws picture insert N (when there are
    // inserts; a bad number draws nothing, "~~" nothing, a "~" that cannot start an insert is a
    // space); a character without a glyph is a space.
    static TextLayout Make(std::string_view text, const CharacterMap& chars,
                           const std::vector<const platform::Sprite*>& inserts, const TextStyle& style, float width,
                           float height);
};

// The map of every ImageText: "a".."z" from sprites 0..25, "0".."9" from 26..35, "." from 36,
// and with more than 37 sprites "£", "$", "€" from 37, 38, 39.
CharacterMap ImageTextCharacters(const FontList& font);
// The map of SpriteText's small font: "a".."z" from 0..25, "0".."9" from 28..37 (26 and 27 are
// not mapped), then % ? ! . , @ ' " \ - + ( ) = / from 38..52.
CharacterMap SpriteTextCharacters(const std::vector<const platform::Sprite*>& font);

// Text as UI images inside the element's rectangle (the glyphs are child elements "char-" +
// character + index; the pool is the child "pool").
class ImageText : public platform::ui::Component {
  public:
    TextStyle style;
    platform::Color color = platform::Color::White();
    std::vector<const platform::Sprite*> spriteInserts;
    FontList fontList;

    const std::string& text() const { return msg_; }
    // Stores and lays out.
    void SetText(std::string_view t);
    // Lays the text out again (from the rectangle's current size).
    void UpdateText();
    bool visible() const { return visible_; }
    void SetVisible(bool v);
    // The end of the laid-out last line (before any layout: the left or right edge of the box,
    // or the centre); every read writes the log line "end of Line " and the vector.
    platform::Vec3 endOfLine() const;
    // Destroys every child of the widget (glyphs and pool).
    void DestroySprites();

    const TextLayout& layout() const { return layout_; }
    // The glyph images of the last layout, per line (null for a space).
    const std::vector<std::vector<platform::ui::Image*>>& lines() const { return lines_; }
    size_t poolSize() const { return pool_.size(); }

    // The map every ImageText uses: built once per process by the first one that lays out.
    static const CharacterMap& characters() { return characters_; }
    static bool initialised() { return initialised_; }
    static void ResetClassState();

    void Start() override;
    void OnRectChanged() override;

  private:
    std::string msg_ = "text";
    bool visible_ = true;
    bool laidOut_ = false;
    platform::Node* poolNode_ = nullptr;
    std::vector<platform::ui::Image*> pool_;
    std::vector<std::vector<platform::ui::Image*>> lines_;
    TextLayout layout_;
    platform::Vec2 laidOutSize_;
    static inline CharacterMap characters_;
    static inline bool initialised_ = false;
};

// The same layout as world-space sprites under a node, centred on it, in a sorting layer.
class SpriteText {
  public:
    SpriteText(platform::Node& host, std::vector<const platform::Sprite*> font);
    TextStyle style;
    platform::Color color = platform::Color::White();
    std::vector<const platform::Sprite*> spriteInserts;
    platform::Vec2 rect{48, 16};  // the box
    std::string sortingLayerName = "Default";
    int sortingOrder = 0;

    const std::string& text() const { return text_; }
    void SetText(std::string_view t);
    void UpdateText();
    void SetVisible(bool v);
    platform::Vec3 endOfLine() const { return layout_.endOfLine; }
    const TextLayout& layout() const { return layout_; }
    // The glyph nodes shown now, in order.
    const std::vector<platform::Node*>& glyphs() const { return shown_; }
    size_t poolSize() const { return pool_.size(); }

  private:
    platform::Node& host_;
    CharacterMap chars_;
    std::string text_ = "text";
    bool visible_ = true;
    platform::Node* poolNode_ = nullptr;
    std::vector<platform::Node*> pool_;
    std::vector<platform::Node*> shown_;
    TextLayout layout_;
};

}  // namespace tc
