/*
 * Draws text as rows of sprites, one for each character that has one. TextLayout::Make does the
 * shared work: it decodes the text, breaks it into lines, then aligns them and gives each sprite a
 * centre relative to the middle of the box. ImageText shows the result with UI images and
 * SpriteText with sprite nodes. Both first move the glyphs on show to a pool and then take them
 * from there, creating new ones when the pool runs out. After the first layout ImageText also lays
 * itself out again when its rectangle changes size.
 */
#include "ui/image_text.h"

#include <cmath>
#include <cstdio>

#include "platform/log.h"

namespace tc {

using platform::Sprite;
using platform::Vec2;
using platform::Vec3;
using platform::ui::Element;
using platform::ui::Image;

namespace {

// Halves to the even neighbour.
float RoundEven(float v) { return std::nearbyint(v); }

// Code points of UTF-8 text; a byte that does not start a sequence stands for itself.
std::vector<char32_t> Decode(std::string_view s) {
    std::vector<char32_t> out;
    for (size_t i = 0; i < s.size();) {
        const unsigned char c = static_cast<unsigned char>(s[i]);
        // The lead byte tells how many bytes follow. A stray continuation byte (0x80 to 0xBF) gets
        // 0 and so stands for itself.
        int extra = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : 0;
        if (i + size_t(extra) >= s.size()) extra = 0;  // cut short: the byte stands for itself
        // The mask keeps the lead byte's payload: 5, 4 or 3 bits for 1, 2 or 3 following bytes.
        // For the pound sign, C2 A3, that is 2, and the next byte makes it 2 * 64 + 0x23 = 0xA3.
        char32_t cp = extra == 0 ? c : char32_t(c & (0x3F >> extra));
        bool ok = true;
        for (int k = 1; k <= extra; ++k) {
            const unsigned char n = static_cast<unsigned char>(s[i + size_t(k)]);
            ok &= (n & 0xC0) == 0x80;
            cp = (cp << 6) | (n & 0x3F);
        }
        // Just the lead byte is used up here, so the bytes after it are decoded afresh and a valid
        // character among them is not lost.
        if (!ok) {
            cp = c;
            extra = 0;
        }
        out.push_back(cp);
        i += size_t(extra) + 1;
    }
    return out;
}

// The reverse of Decode for whole characters, used for node names. U+20AC becomes E2 82 AC.
std::string Encode(char32_t c) {
    std::string s;
    if (c < 0x80) {
        s += char(c);
    } else if (c < 0x800) {
        s += char(0xC0 | (c >> 6));
        s += char(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        s += char(0xE0 | (c >> 12));
        s += char(0x80 | ((c >> 6) & 0x3F));
        s += char(0x80 | (c & 0x3F));
    } else {
        s += char(0xF0 | (c >> 18));
        s += char(0x80 | ((c >> 12) & 0x3F));
        s += char(0x80 | ((c >> 6) & 0x3F));
        s += char(0x80 | (c & 0x3F));
    }
    return s;
}

// ASCII letters only. The character maps hold lower-case letters, so both cases share one sprite.
char32_t Lower(char32_t c) { return c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c; }

}  // namespace

// The order of the font's sprites is the contract: 0 to 25 are the letters, 26 to 35 the digits,
// 36 the full stop and 37 to 39 the currency signs. A shorter font is allowed; what it lacks is
// laid out as a blank.
CharacterMap ImageTextCharacters(const FontList& font) {
    CharacterMap m;
    const auto& s = font.sprites;
    for (size_t i = 0; i < 26 && i < s.size(); ++i) m[char32_t('a' + i)] = s[i];
    for (size_t i = 0; i < 10 && 26 + i < s.size(); ++i) m[char32_t('0' + i)] = s[26 + i];
    if (s.size() > 36) m[U'.'] = s[36];
    if (s.size() > 37) {
        m[U'£'] = s[37];
        if (s.size() > 38) m[U'$'] = s[38];
        if (s.size() > 39) m[U'€'] = s[39];
    }
    return m;
}

CharacterMap SpriteTextCharacters(const std::vector<const Sprite*>& s) {
    CharacterMap m;
    for (size_t i = 0; i < 26 && i < s.size(); ++i) m[char32_t('a' + i)] = s[i];
    // The digits start at 28 here, not 26 as in ImageTextCharacters; sprites 26 and 27 are not
    // mapped. The signs below follow from 38, so '.' is sprite 41 and '/' is sprite 52.
    for (size_t i = 0; i < 10 && 28 + i < s.size(); ++i) m[char32_t('0' + i)] = s[28 + i];
    const std::u32string rest = U"%?!.,@'\"\\-+()=/";
    for (size_t i = 0; i < rest.size() && 38 + i < s.size(); ++i) m[rest[i]] = s[38 + i];
    return m;
}

TextLayout TextLayout::Make(std::string_view text, const CharacterMap& chars, const std::vector<const Sprite*>& inserts,
                            const TextStyle& st, float width, float height) {
    TextLayout out;
    std::vector<Entry> cur;
    // h is the line's height, b its width so far, w the width of the word being built, and e the
    // width up to the last glyph before the latest blank. s below is the index of that word's
    // first entry, 0 while the line has no blank.
    float h = st.lineSpacing, b = 0, w = 0, e = 0;
    size_t s = 0;
    auto lastIsGlyph = [&] { return !cur.empty() && cur.back().sprite; };
    // Leaves h and the running widths to the caller, because a forced break and the two kinds of
    // wrapping carry different values into the next line.
    auto endLine = [&](float lineWidth) {
        out.lines.push_back(std::move(cur));
        cur.clear();
        out.lineWidths.push_back(lineWidth);
        out.lineHeights.push_back(h);
        out.lineHeightsTotal += h;
    };

    const std::vector<char32_t> cps = Decode(text);
    const size_t n = cps.size();
    for (size_t i = 0; i < n; ++i) {
        const char32_t c = Lower(cps[i]);
        const size_t at = i;
        // '|' breaks the line just as a newline does. The break character gets no entry of its
        // own.
        if (c == U'|' || c == U'\n' || c == U'\r') {
            endLine(b);
            h = st.lineSpacing;
            b = w = e = 0;
            s = 0;
            continue;
        }
        const Sprite* glyph = nullptr;
        bool insert = false;
        // "~2~" puts in inserts[2]; the closing tilde may be left out. A tilde that ends the text,
        // or one used while there are no inserts, is laid out as a blank.
        if (c == U'~' && i + 1 < n && !inserts.empty()) {
            size_t j = i + 1, number = 0, digits = 0;
            while (j < n && cps[j] >= U'0' && cps[j] <= U'9') {
                // The cap keeps a long run of digits from overflowing; the number stays below ten
                // million and the remaining digits are still skipped.
                if (number < 1000000) number = number * 10 + size_t(cps[j] - U'0');
                ++j;
                ++digits;
            }
            if (j < n && cps[j] == U'~') ++j;
            // The loop's own ++i then moves on to the first character after the tag.
            i = j - 1;
            // A tag without digits, out of range or with a null insert vanishes without leaving a
            // blank.
            if (digits == 0 || number >= inserts.size() || !inserts[number]) continue;
            glyph = inserts[number];
            insert = true;
        } else if (c != U'~') {
            auto it = chars.find(c);
            if (it != chars.end()) glyph = it->second;
        }
        if (glyph) {
            // lineSpacing is the least height of a line; a taller sprite raises it.
            h = std::max(h, float(glyph->h));
            // Tracking goes between two neighbouring glyphs, not next to a blank. The placement
            // loop further down must follow the same rule, or the line widths used for alignment
            // would be wrong.
            if (lastIsGlyph()) {
                b += st.tracking;
                w += st.tracking;
            }
            cur.push_back({glyph, insert, c, at, {}});
            b += float(glyph->w);
            w += float(glyph->w);
        } else {
            // Spaces and characters without a sprite both end up here, so either is a place where
            // the line may wrap. In a run of blanks e keeps the width before the first of them.
            if (lastIsGlyph()) e = b;
            cur.push_back({nullptr, false, c, at, {}});
            s = cur.size();
            b += st.whitespaceLength;
            w = 0;
        }
        if (st.wordWrap && b > width - 2 * st.border) {
            if (s == 0 && lastIsGlyph()) {
                // One long word: the glyph that overflows starts the next line. A glyph alone on
                // its line stays there (moving it would only leave empty lines behind).
                if (cur.size() > 1) {
                    Entry g = cur.back();
                    cur.pop_back();
                    const float gw = float(g.sprite->w);
                    // The overflowing glyph and the tracking before it are taken off again: at a
                    // width of 52 with tracking 1 and a glyph 5 wide, the line closes at 46.
                    endLine(b - (st.tracking + gw));
                    h = st.lineSpacing;
                    cur.push_back(g);
                    b = w = gw;
                    e = 0;
                }
            } else if (s > 0) {
                // The last word goes to the next line; that line's height starts from this one's.
                std::vector<Entry> word(cur.begin() + ptrdiff_t(s), cur.end());
                // The blank before the word stays on the old line, but e leaves its width out of
                // the alignment. With glyphs 5 wide, blanks 4, no tracking or border and a box of
                // 20, "ab cd" reaches 24 at the d: the first line closes at 10 and "cd" starts the
                // next with 10. If the blank itself overflows, the word moved is empty.
                cur.resize(s);
                endLine(e);
                cur = std::move(word);
                b = w;
                e = 0;
                s = 0;
            }
        }
    }
    // Also runs for empty text, so there is at least one line, one lineSpacing high.
    endLine(b);

    float y0 = 0;
    switch (st.alignVert) {
        // y0 is the top edge of the first line, with y growing upward from the box's centre. For a
        // height of 100, a border of 2 and 20 of text, TOP gives 48, CENTER 10 and BOTTOM -28,
        // which leaves the last line's lower edge at -48.
        case AlignVert::TOP: y0 = height / 2 - st.border; break;
        case AlignVert::CENTER: y0 = out.lineHeightsTotal / 2; break;
        case AlignVert::BOTTOM: y0 = out.lineHeightsTotal + st.border - height / 2; break;
    }
    // The block's edge is rounded, not the glyph centres, so a sprite of odd size may have a
    // centre on a half unit.
    y0 = RoundEven(y0);
    float above = 0, x0 = 0, x = 0;
    bool haveX0 = false;
    for (size_t li = 0; li < out.lines.size(); ++li) {
        auto& line = out.lines[li];
        // When centred or right-aligned, an empty line keeps the start of the line before it, so
        // endOfLine does not jump to the middle or the edge after a trailing break.
        if (!line.empty() || st.alignHoriz == AlignHoriz::LEFT || !haveX0) {
            switch (st.alignHoriz) {
                case AlignHoriz::LEFT: x0 = st.border - width / 2; break;
                case AlignHoriz::CENTER: x0 = -out.lineWidths[li] / 2; break;
                case AlignHoriz::RIGHT: x0 = width / 2 - (out.lineWidths[li] + st.border); break;
            }
            x0 = RoundEven(x0);
            haveX0 = true;
        }
        // Glyphs are centred in their line's height, so a low sprite sits halfway up beside a tall
        // one.
        const float centreY = y0 - above - out.lineHeights[li] / 2;
        above += out.lineHeights[li];
        x = 0;
        bool prevGlyph = false;
        for (Entry& en : line) {
            if (en.sprite) {
                if (prevGlyph) x += st.tracking;
                const float gw = float(en.sprite->w);
                en.center = {x0 + x + gw / 2, centreY};
                x += gw;
                prevGlyph = true;
            } else {
                x += st.whitespaceLength;
                prevGlyph = false;
            }
        }
    }
    // Gives the horizontal end of the last line; y is 0 whichever line that is.
    out.endOfLine = {x0 + x, 0, 0};
    return out;
}

// --- ImageText ---

void ImageText::ResetClassState() {
    characters_.clear();
    initialised_ = false;
}

void ImageText::SetText(std::string_view t) {
    msg_ = std::string(t);
    UpdateText();
}

void ImageText::Start() {
    // Skipped if SetText has already laid the text out.
    if (!laidOut_) UpdateText();
}

void ImageText::OnRectChanged() {
    // Before the first layout a size change is ignored, as Start or SetText will use the new size.
    // Later an unchanged size does not rebuild the glyphs.
    if (laidOut_ && !(element().Size() == laidOutSize_)) UpdateText();
}

void ImageText::UpdateText() {
    // Without a font laidOut_ is not set, so a later call can still do the first layout.
    if (fontList.sprites.empty()) return;
    // The map is built at the first layout that has a font and reused until ResetClassState;
    // changing fontList in between does not change it.
    if (!initialised_) {
        characters_ = ImageTextCharacters(fontList);
        initialised_ = true;
    }
    if (!poolNode_) {
        // Runs before the pool exists, so whatever the node already held is removed and does not
        // show beside the glyphs.
        for (const auto& c : node().children()) c->Destroy();
        poolNode_ = &Element::Create("pool", &node()).node();
    }
    for (auto& line : lines_) {
        for (Image* img : line) {
            if (!img) continue;
            // A pooled image stays disabled until the loop below takes it out again.
            img->SetEnabled(false);
            img->node().SetParent(poolNode_);
            pool_.push_back(img);
        }
    }
    lines_.clear();

    const Vec2 size = element().Size();
    laidOutSize_ = size;
    laidOut_ = true;
    layout_ = TextLayout::Make(msg_, characters_, spriteInserts, style, size.x, size.y);
    for (const auto& line : layout_.lines) {
        std::vector<Image*>& row = lines_.emplace_back();
        for (const TextLayout::Entry& en : line) {
            if (!en.sprite) {
                // A blank keeps a null slot, so lines_ matches layout_.lines entry for entry; code
                // that walks the rows must test for it.
                row.push_back(nullptr);
                continue;
            }
            Image* img = nullptr;
            // The index counts decoded characters of the whole text, not bytes or places in the
            // line: in "£5" the 5 becomes "char-51".
            const std::string name = "char-" + Encode(en.character) + std::to_string(en.index);
            if (!pool_.empty()) {
                img = pool_.back();
                pool_.pop_back();
                img->node().SetName(name);
                img->node().SetParent(&node());
            } else {
                Element& g = Element::Create(name, &node());
                img = &platform::ui::AddImage(g);
                // Keeps the glyphs from catching pointer presses meant for what lies under them.
                // Pooled images keep the setting.
                g.raycastTarget = false;
            }
            Element& g = img->element();
            g.node().localScale = {1, 1, 1};
            img->SetSprite(en.sprite);
            // Inserts keep their own colours; the text colour tints the glyphs.
            img->SetColor(en.insert ? platform::Color::White() : color);
            // Text set while hidden is laid out but stays hidden until SetVisible(true).
            img->SetEnabled(visible_);
            g.SetAnchor(platform::ui::Anchor::Center);
            g.size = {float(en.sprite->w), float(en.sprite->h)};
            g.position = en.center;
            g.Layout(size);
            g.node().localPosition.z = -0.01f;
            row.push_back(img);
        }
    }
}

void ImageText::SetVisible(bool v) {
    visible_ = v;
    // Hidden before any layout, the node may still hold children that are not in lines_, so the
    // loop below would miss them.
    if (!v && !poolNode_) {
        for (const auto& c : node().children()) c->Destroy();
        return;
    }
    for (auto& line : lines_) {
        for (Image* img : line) {
            if (img) img->SetEnabled(v);
        }
    }
}

Vec3 ImageText::endOfLine() const {
    Vec3 v;
    if (laidOut_) {
        v = layout_.endOfLine;
    } else if (style.alignHoriz == AlignHoriz::RIGHT) {
        // Until a layout exists the box's own edge stands in for the end of the text; the border
        // is not counted.
        v = {RoundEven(element().Size().x / 2), 0, 0};
    } else if (style.alignHoriz == AlignHoriz::LEFT) {
        v = {RoundEven(-element().Size().x / 2), 0, 0};
    }
    char buf[96];
    std::snprintf(buf, sizeof buf, "(%.1f, %.1f, %.1f)", double(v.x), double(v.y), double(v.z));
    platform::Log::Line(std::string("end of Line ") + buf, platform::LogLevel::Info);
    return v;
}

void ImageText::DestroySprites() {
    for (const auto& c : node().children()) c->Destroy();
    // The pool node was one of the children just destroyed, so this pointer and the lists of
    // images must be dropped with it. The next UpdateText starts again with a new pool.
    poolNode_ = nullptr;
    pool_.clear();
    lines_.clear();
    laidOut_ = false;
}

// --- SpriteText ---

SpriteText::SpriteText(platform::Node& host, std::vector<const Sprite*> font)
    : host_(host), chars_(SpriteTextCharacters(font)) {}

void SpriteText::SetText(std::string_view t) {
    text_ = std::string(t);
    UpdateText();
}

void SpriteText::UpdateText() {
    // Unlike ImageText, this leaves the host's other children alone.
    if (!poolNode_) poolNode_ = platform::Node::Create("pool", &host_);
    for (platform::Node* g : shown_) {
        g->renderer()->enabled = false;
        g->SetParent(poolNode_);
        pool_.push_back(g);
    }
    shown_.clear();
    layout_ = TextLayout::Make(text_, chars_, spriteInserts, style, rect.x, rect.y);
    for (const auto& line : layout_.lines) {
        for (const TextLayout::Entry& en : line) {
            // Blanks get no slot here, so shown_ holds real nodes and can be walked without null
            // tests.
            if (!en.sprite) continue;
            const std::string name = "char-" + Encode(en.character) + std::to_string(en.index);
            platform::Node* g = nullptr;
            if (!pool_.empty()) {
                g = pool_.back();
                pool_.pop_back();
                g->SetName(name);
                g->SetParent(&host_);
            } else {
                g = platform::Node::Create(name, &host_);
            }
            // The fields are written in full for a pooled node too, because it may last have shown
            // an insert, another tint or another layer.
            platform::SpriteRenderer& r = g->AddRenderer();
            r.sprite = en.sprite;
            r.centred = true;
            r.enabled = visible_;
            r.color = en.insert ? platform::Color::White() : color;
            r.sortingLayer = sortingLayerName;
            r.sortingOrder = sortingOrder;
            g->localScale = {1, 1, 1};
            g->localPosition = {en.center.x, en.center.y, -0.01f};
            shown_.push_back(g);
        }
    }
}

void SpriteText::SetVisible(bool v) {
    visible_ = v;
    // Only the nodes on show are touched; switching the pooled ones on would bring back old
    // glyphs.
    for (platform::Node* g : shown_) g->renderer()->enabled = v;
}

}  // namespace tc
