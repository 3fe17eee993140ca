/*
 * Converts a level between a text form with character grids and a legend, and the XML form with
 * each layer as comma-separated runs. Both directions meet in a LevelDoc: ParseLevelText or
 * ParseLevelXml fills one, and WriteLevelXml or WriteLevelText turns it into a string. The parsers
 * gather errors and mostly read on, so one pass can report several mistakes and a failed result
 * still holds a partly filled doc. The writers check nothing and rely on being given a doc whose
 * result was ok(), which is how LevelFileToXml and ConvertLevelFile call them.
 */
#include "app/level_text.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <fstream>
#include <ostream>
#include <sstream>
#include <map>
#include <optional>
#include <set>

#include "board/catalogue.h"
#include "board/level_loader.h"
#include "board/map.h"
#include "board/prefix.h"
#include "platform/xml.h"

namespace tc {

namespace {

// Fills each cell that holds no tile in an item's ids, and Runs writes it out as it stands for
// gaps between tiles. The grid code compares with the character '-' directly, so the two must stay
// the same.
constexpr const char* kEmpty = "-";
// The attributes of "level" the source format knows, in the order the XML writes them ("w" and
// "h" go between background and lockX).
constexpr std::string_view kSettings[] = {"name", "background", "lockX", "lockY"};

// The result is a view into the caller's buffer, which lets the parser work out a column by
// subtracting data pointers. Input that is all blanks gives a default view with no data pointer,
// so that subtraction needs a result that is not empty.
std::string_view Trim(std::string_view s) {
    const char* ws = " \t\r\n";
    const size_t a = s.find_first_not_of(ws);
    if (a == std::string_view::npos) return {};
    return s.substr(a, s.find_last_not_of(ws) - a + 1);
}

// The first character an XML file cannot carry (a control character other than a tab), or npos.
size_t FirstControl(std::string_view s) {
    for (size_t i = 0; i < s.size(); ++i) {
        // Without the cast, bytes of 0x80 and up could be negative where char is signed, and UTF-8
        // text would be taken for control characters.
        const auto c = static_cast<unsigned char>(s[i]);
        if ((c < 0x20 && c != '\t') || c == 0x7f) return i;
    }
    return std::string_view::npos;
}

// Leading blanks stay, because a position in the line is a column in a grid and in the error
// messages. Dropping "\r" makes files with CRLF line ends read like the others, and dropping
// trailing blanks keeps them out of a row's width.
std::string_view TrimRight(std::string_view s) {
    const size_t b = s.find_last_not_of(" \t\r");
    return b == std::string_view::npos ? std::string_view{} : s.substr(0, b + 1);
}

// The number must fill the whole trimmed text: "12x" is refused, and so are "+5" and a value
// outside 32 bits. A refused text may still have changed out ("12x" leaves 12 there), so use out
// only when the result is true.
bool ParseInt(std::string_view s, int32_t& out) {
    s = Trim(s);
    if (s.empty()) return false;
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    return ec == std::errc() && end == s.data() + s.size();
}

// "X,Y" as two whole numbers.
bool ParseCell(std::string_view s, int32_t& x, int32_t& y) {
    // Splits at the first comma, so "1,2,3" fails on "2,3". Negative numbers pass, and nothing is
    // compared with the board's size. x may already be written when y fails.
    const size_t comma = s.find(',');
    return comma != std::string_view::npos && ParseInt(s.substr(0, comma), x) && ParseInt(s.substr(comma + 1), y);
}

// Path points as the game reads them: "[x,y]" cells joined by ">".
bool ValidPoints(std::string_view pts) {
    // Trace of "[1,2]>[3,4]" (11 characters): close is 4 and i moves to 5, the ">"; i steps to 6,
    // close is 10, i becomes 11 and the text is used up. Blanks are accepted around the numbers
    // but not between "]" and ">".
    if (pts.empty()) return false;
    size_t i = 0;
    while (true) {
        const size_t close = pts.find(']', i);
        if (pts[i] != '[' || close == std::string_view::npos) return false;
        int32_t x = 0, y = 0;
        if (!ParseCell(pts.substr(i + 1, close - i - 1), x, y)) return false;
        i = close + 1;
        if (i == pts.size()) return true;
        // Refuses a trailing ">" too, which also keeps pts[i] inside the text on the next turn.
        if (pts[i] != '>' || i + 1 >= pts.size()) return false;
        ++i;
    }
}

// An id a legend can hold and a layer run can carry.
bool WritableId(std::string_view id) {
    // Commas and colons divide the runs of a layer, blanks are trimmed away on reading, and
    // WriteLevelXml puts the ids into the element's text without escaping, so none of these
    // characters can be part of an id.
    return !id.empty() && id.find_first_of(" \t\r\n,:<>&\"") == std::string_view::npos;
}

// A layer's name becomes the XML element of its runs: a plain name (a letter or "_", then
// letters, digits, "_", "-" or "."), and not one of the elements paths and connections use.
bool LayerName(std::string_view name) {
    // ASCII ranges are tested by hand rather than with isalpha, so the locale has no say in which
    // names pass.
    auto letter = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_'; };
    if (name.empty() || !letter(name[0]) || name == "path" || name == "conn") return false;
    for (const char c : name)
        if (!letter(c) && !(c >= '0' && c <= '9') && c != '-' && c != '.') return false;
    return true;
}

// Any number of trailing "%" and "+" marks come off first, in any order ("Door2%+" becomes
// "Door2"), and PrefixAndNumber then splits the rest. The number it finds is dropped, since
// callers want the kind alone.
std::string KindOf(std::string_view token) {
    while (!token.empty() && (token.back() == '%' || token.back() == '+')) token.remove_suffix(1);
    int32_t n = 1;
    return PrefixAndNumber(token, n);
}

// Newlines and tabs are written as character references because an XML reader turns raw ones
// inside an attribute into spaces.
std::string EscapeAttr(std::string_view s) {
    std::string out;
    for (const char c : s) {
        switch (c) {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            case '"': out += "&quot;"; break;
            case '\n': out += "&#10;"; break;
            case '\t': out += "&#9;"; break;
            default: out += c;
        }
    }
    return out;
}

// One layer's cells as runs: equal neighbours merge into "id:count", and the empty cells at
// the end are left out.
std::string Runs(const std::vector<std::string>& ids) {
    // Runs carry no positions, so gaps before the last tile must be written to hold their place.
    // The cells A, A, -, B, -, - give end 4 and the text "A:2,-,B"; a layer with nothing in it
    // gives an empty string.
    size_t end = ids.size();
    while (end > 0 && ids[end - 1] == kEmpty) --end;
    std::string out;
    for (size_t i = 0; i < end;) {
        size_t j = i + 1;
        while (j < end && ids[j] == ids[i]) ++j;
        if (!out.empty()) out += ',';
        out += ids[i];
        if (j - i > 1) out += ':' + std::to_string(j - i);
        i = j;
    }
    return out;
}

}  // namespace

// The comparison is strict and case-sensitive: a name that is nothing but the extension is not a
// level source.
bool IsLevelSource(std::string_view file) {
    return file.size() > kLevelSourceExt.size() && file.substr(file.size() - kLevelSourceExt.size()) == kLevelSourceExt;
}

// A line or column of 0 means unknown and is left out, and a column without a line is left out as
// well. With both known the form is "file:3:7: what". With no file the message stands alone, for
// text that names its own place.
std::string LevelTextError::ToString() const {
    if (file.empty()) return what;
    std::string s = file;
    if (line > 0) s += ":" + std::to_string(line);
    if (line > 0 && column > 0) s += ":" + std::to_string(column);
    return s + ": " + what;
}

// --- reading the source format ---

LevelTextResult ParseLevelText(std::string_view text, const std::string& file) {
    // Works in two stages. The loop reads line by line, storing settings, paths, connections and
    // raw grid rows; the grids are turned into ids only afterwards, because the legend may stand
    // below the layers that use it.
    LevelTextResult r;
    LevelDoc& doc = r.doc;
    auto error = [&](int line, int col, std::string what) { r.errors.push_back({file, line, col, std::move(what)}); };

    struct Legend {
        std::string id;
        int line = 0, column = 0;
    };
    std::map<char, Legend> legend;
    struct Row {
        std::string text;
        int line = 0;
    };
    // A layer whose grid is not decoded yet. item is an index into doc.items and not a pointer,
    // since later pushes can move the items in memory.
    struct PendingLayer {
        size_t item = 0;
        int line = 0;
        std::vector<Row> rows;
    };
    std::vector<PendingLayer> layers;
    // Serves both checks on settings: a key found here is a repeat, and a key still absent after
    // the loop is missing.
    std::map<std::string, int> settingLine;

    // A legend or layer block ends only at a blank line. Until then every line belongs to it, so a
    // row or legend entry that begins with "#" is not taken for a comment.
    enum class Block { NONE, LEGEND, LAYER } block = Block::NONE;
    bool noteOpen = true;  // the comments before anything else are the level's note
    int lineNo = 0;
    size_t start = 0;
    // "<=" lets a last line without a newline be read: nl becomes the text's size and start goes
    // one past it, which ends the loop. Text that ends in a newline gives one more empty line,
    // which only closes a block.
    while (start <= text.size()) {
        size_t nl = text.find('\n', start);
        if (nl == std::string_view::npos) nl = text.size();
        const std::string_view raw = TrimRight(text.substr(start, nl - start));
        start = nl + 1;
        ++lineNo;
        // A line of blanks counts as empty here, since raw is already trimmed on the right.
        // noteOpen is left alone, so the note may go on after a blank line. The code below reads
        // raw[0] and needs this test first.
        if (raw.empty()) {
            block = Block::NONE;
            continue;
        }
        if (const size_t bad = FirstControl(raw); bad != std::string_view::npos) {
            static const char kHex[] = "0123456789abcdef";
            // The byte is shown as two hex digits: 0x1b gives 1 from c >> 4 and 11 from c & 15, so
            // "1b".
            const auto c = static_cast<unsigned char>(raw[bad]);
            error(lineNo, int(bad) + 1,
                  std::string("a level source is text: the control character 0x") + kHex[c >> 4] + kHex[c & 15] +
                      " cannot be in it");
            continue;
        }
        if (block == Block::LEGEND) {
            // "C = Id"
            const char c = raw[0];
            // The character is taken from the line's first column with no trimming, so an indented
            // entry is refused. In "# = Wall" rest is "= Wall", the id is "Wall" and its column is
            // 5.
            const std::string_view rest = Trim(raw.substr(1));
            if (c == ' ' || c == '\t' || rest.empty() || rest[0] != '=') {
                error(lineNo, 1, "a legend line is one character, \"=\" and an id, as in \"# = Wall\"");
                continue;
            }
            const std::string_view id = Trim(rest.substr(1));
            // An empty id has no data pointer to measure from, so the column is then the one just
            // past the line's end.
            const int idCol = int(id.empty() ? raw.size() : size_t(id.data() - raw.data())) + 1;
            // Grid reading skips "-" before it looks at the legend, so an entry for it could never
            // take effect.
            if (c == '-') {
                error(lineNo, 1, "\"-\" is always an empty cell; it cannot stand for an id");
            } else if (!WritableId(id)) {
                error(lineNo, idCol, "the legend entry '" + std::string(1, c) + "' needs an id without spaces, "
                                     "commas, colons or XML marks, not \"" + std::string(id) + "\"");
            } else if (auto it = legend.find(c); it != legend.end() && it->second.id != id) {
                error(lineNo, 1, "'" + std::string(1, c) + "' already stands for " + it->second.id + " (line " +
                                     std::to_string(it->second.line) + ")");
            } else {
                // A repeat of the same character with the same id also lands here and is accepted.
                // An id that KnownId does not know is only a warning, and the entry stays in use.
                legend[c] = {std::string(id), lineNo, idCol};
                if (!KnownId(KindOf(id)))
                    r.warnings.push_back({file, lineNo, idCol, "unknown id \"" + std::string(id) + "\"; a plain tile "
                                                               "with the test sprite stands in"});
            }
            continue;
        }
        if (block == Block::LAYER) {
            // The row is kept untrimmed on the left, since a leading blank would shift each cell
            // after it.
            layers.back().rows.push_back({std::string(raw), lineNo});
            continue;
        }
        // Reached only outside a block. The "#" must be in the first column, and comments after
        // the first setting, block, path or connection are dropped.
        if (raw[0] == '#') {
            if (noteOpen) {
                // Read as the XML's comment is read back: each line trimmed, and no empty line
                // first or last (below).
                const std::string_view note = Trim(raw.substr(1));
                if (note.find("--") != std::string_view::npos)
                    error(lineNo, 1, "the level's note cannot hold \"--\" (it becomes an XML comment)");
                doc.note.emplace_back(note);
            }
            continue;
        }
        // The first line that is not a comment settles the note. Empty lines at both ends go, as
        // they do in ParseLevelXml, so the note is the same after a trip through the XML.
        if (noteOpen) {
            while (!doc.note.empty() && doc.note.back().empty()) doc.note.pop_back();
            while (!doc.note.empty() && doc.note.front().empty()) doc.note.erase(doc.note.begin());
        }
        noteOpen = false;
        const std::string_view line = Trim(raw);
        // raw is not empty and ends in something other than a blank, so line is not empty either
        // and the subtraction is valid.
        const int indent = int(line.data() - raw.data());
        // A blank must follow the word, so "layer:" is not a layer line; it falls through to the
        // settings and is reported as an unknown one.
        auto word = [&](std::string_view w) {
            return line.size() > w.size() && line.substr(0, w.size()) == w &&
                   (line[w.size()] == ' ' || line[w.size()] == '\t');
        };
        if (line == "legend:") {
            block = Block::LEGEND;
        } else if (word("layer")) {
            // In "layer tile:" name is first "tile:" and then "tile". If the header is malformed
            // no block opens, and the rows under it are read as ordinary lines.
            std::string_view name = Trim(line.substr(5));
            if (name.empty() || name.back() != ':' || Trim(name.substr(0, name.size() - 1)).empty()) {
                error(lineNo, indent + 1, "a layer starts with \"layer NAME:\", as in \"layer tile:\"");
                continue;
            }
            name = Trim(name.substr(0, name.size() - 1));
            // A bad name is an error, and its grid rows are still read as the layer's.
            if (!LayerName(name))
                error(lineNo, int(name.data() - raw.data()) + 1,
                      "a layer's name is a letter and then letters, digits, \"_\", \"-\" or \".\" (and not "
                      "\"path\" or \"conn\"), not \"" + std::string(name) + "\"");
            LevelDoc::Item item;
            item.kind = LevelDoc::Item::Kind::LAYER;
            item.layer = std::string(name);
            // The item goes in now, still without cells, so that layers, paths and connections
            // keep the order they have in the file.
            doc.items.push_back(std::move(item));
            layers.push_back({doc.items.size() - 1, lineNo, {}});
            block = Block::LAYER;
        } else if (word("path")) {
            // "path X,Y: POINTS"
            const std::string_view rest = Trim(line.substr(4));
            // For "path 3,4: [3,4]>[5,4]" the first colon splits the cell 3,4 from the points. The
            // points are stored as text once ValidPoints accepts their form.
            const size_t colon = rest.find(':');
            LevelDoc::Item item;
            item.kind = LevelDoc::Item::Kind::PATH;
            if (colon == std::string_view::npos || !ParseCell(rest.substr(0, colon), item.x, item.y)) {
                error(lineNo, indent + 1, "a path is \"path X,Y: [x,y]>[x,y]...\"");
                continue;
            }
            const std::string_view pts = Trim(rest.substr(colon + 1));
            if (!ValidPoints(pts)) {
                error(lineNo, int(pts.data() - raw.data()) + 1,
                      "bad path points \"" + std::string(pts) + "\": cells \"[x,y]\" joined by \">\"");
                continue;
            }
            item.pts = std::string(pts);
            doc.items.push_back(std::move(item));
        } else if (word("conn")) {
            // "conn X,Y <- MX,MY": the tile at X,Y is powered by (or hangs on) the one at MX,MY.
            const std::string_view rest = Trim(line.substr(4));
            // "conn 5,2 <- 1,2" gives x 5, y 2, mx 1 and my 2.
            const size_t arrow = rest.find("<-");
            LevelDoc::Item item;
            item.kind = LevelDoc::Item::Kind::CONN;
            if (arrow == std::string_view::npos || !ParseCell(rest.substr(0, arrow), item.x, item.y) ||
                !ParseCell(rest.substr(arrow + 2), item.mx, item.my)) {
                error(lineNo, indent + 1, "a connection is \"conn X,Y <- MX,MY\" (the tile at X,Y, then its master)");
                continue;
            }
            doc.items.push_back(std::move(item));
        } else if (const size_t colon = line.find(':'); colon != std::string_view::npos) {
            // Only the first colon divides key and value, so "name: Part 2: Cave" has the value
            // "Part 2: Cave". An empty value is accepted and still counts as set.
            const std::string key(Trim(line.substr(0, colon)));
            const std::string_view value = Trim(line.substr(colon + 1));
            if (key == "w" || key == "h") {
                error(lineNo, indent + 1, "the board's size is the grids' size; \"" + key + ":\" is not written");
            } else if (std::find(std::begin(kSettings), std::end(kSettings), key) == std::end(kSettings)) {
                error(lineNo, indent + 1, "unknown setting \"" + key + "\" (the settings are name, background, "
                                                                       "lockX and lockY)");
            } else if (settingLine.count(key)) {
                error(lineNo, indent + 1, "\"" + key + "\" is set twice (first on line " +
                                              std::to_string(settingLine[key]) + ")");
            } else {
                settingLine[key] = lineNo;
                doc.attrs.emplace_back(key, std::string(value));
            }
        } else {
            error(lineNo, indent + 1, "not a setting, \"legend:\", \"layer NAME:\", \"path\" or \"conn\": \"" +
                                          std::string(line) + "\"");
        }
    }

    for (std::string_view key : kSettings)
        if (!settingLine.count(std::string(key)))
            error(0, 0, "the setting \"" + std::string(key) + ":\" is missing");
    if (layers.empty()) error(0, 0, "the level has no layer");

    // The first layer's grid gives the board's size; every grid must have it.
    for (size_t k = 0; k < layers.size(); ++k) {
        // Holding references into doc.items is fine from here on, because nothing is added to it
        // any more.
        PendingLayer& pl = layers[k];
        LevelDoc::Item& item = doc.items[pl.item];
        // Skipped before the size is taken, so the board's size comes from the first layer that
        // has rows.
        if (pl.rows.empty()) {
            error(pl.line, 1, "layer \"" + item.layer + "\" has no grid rows under it");
            continue;
        }
        // Stored rows are never empty, so after the first grid both sizes are above 0 and this
        // does not run again.
        if (doc.width == 0 && doc.height == 0) {
            doc.width = int32_t(pl.rows[0].text.size());
            doc.height = int32_t(pl.rows.size());
        }
        // Only reported; the rows are still read, so that wrong widths and unknown characters show
        // up in the same pass.
        if (int32_t(pl.rows.size()) != doc.height)
            error(pl.line, 1, "layer \"" + item.layer + "\" has " + std::to_string(pl.rows.size()) +
                                  " rows; the board is " + std::to_string(doc.height) + " rows high");
        item.ids.assign(size_t(doc.width) * size_t(doc.height), kEmpty);
        for (size_t y = 0; y < pl.rows.size(); ++y) {
            const Row& row = pl.rows[y];
            if (int32_t(row.text.size()) != doc.width) {
                // Points at the first cell that is missing or too many: on a board 10 wide, a row
                // of 7 gives column 8 and a row of 12 gives column 11.
                error(row.line, int(std::min(row.text.size(), size_t(doc.width))) + 1,
                      "ragged grid: the row is " + std::to_string(row.text.size()) + " cells wide, the board " +
                          std::to_string(doc.width) + " (a grid ends at a blank line)");
                continue;
            }
            // ids has room for the board's height only, so rows below it are checked for width and
            // then dropped.
            if (int32_t(y) >= doc.height) continue;
            for (size_t x = 0; x < row.text.size(); ++x) {
                // A cell is one byte, as is a legend character; a character that takes several
                // bytes in UTF-8 counts as several cells.
                const char c = row.text[x];
                if (c == '-') continue;
                auto it = legend.find(c);
                if (it == legend.end()) {
                    error(row.line, int(x) + 1, "unknown legend character '" + std::string(1, c) + "'");
                    continue;
                }
                // Cells lie row after row: on a board 10 wide, x 3 and y 2 is index 23.
                item.ids[y * size_t(doc.width) + x] = it->second.id;
            }
        }
    }
    // Multiplied in 64 bits, since the product of two 32-bit sizes can overflow 32 bits.
    if (int64_t(doc.width) * doc.height > Map::MAX_CELLS) error(0, 0, "the board has too many cells");
    return r;
}

// --- reading the XML ---

LevelTextResult ParseLevelXml(std::string_view text, const std::string& file) {
    LevelTextResult r;
    LevelDoc& doc = r.doc;
    auto error = [&](std::string what) { r.errors.push_back({file, 0, 0, std::move(what)}); };
    pugi::xml_document xml;
    std::string why;
    // pugixml drops comments by default; parse_comments is added because the level's note is one.
    if (!platform::LoadXml(xml, text, file, why, pugi::parse_default | pugi::parse_comments)) {
        // The reader's line names the file, the line and the column already.
        r.errors.push_back({"", 0, 0, why});
        return r;
    }
    const pugi::xml_node lv = platform::FirstByTag(xml, "level");
    if (!lv) {
        error("no \"level\" element");
        return r;
    }
    // The note: the first comment before the level.
    for (pugi::xml_node n = xml.first_child(); n && n != lv; n = n.next_sibling()) {
        if (n.type() != pugi::node_comment) continue;
        const std::string_view v = n.value();
        size_t s = 0;
        // Splits the comment into lines and trims each, which removes the indent WriteLevelXml
        // puts before the second and later lines. Only the first comment is read.
        while (s <= v.size()) {
            size_t nl = v.find('\n', s);
            if (nl == std::string_view::npos) nl = v.size();
            doc.note.emplace_back(Trim(v.substr(s, nl - s)));
            s = nl + 1;
        }
        while (!doc.note.empty() && doc.note.back().empty()) doc.note.pop_back();
        while (!doc.note.empty() && doc.note.front().empty()) doc.note.erase(doc.note.begin());
        break;
    }
    // Unlike the text form, a setting that is absent is not an error here, and an attribute the
    // doc has no place for is dropped with a warning.
    for (pugi::xml_attribute a : lv.attributes()) {
        const std::string_view key = a.name();
        if (key == "w") {
            if (!ParseInt(a.value(), doc.width) || doc.width < 0) error("\"w\" is not a board width");
        } else if (key == "h") {
            if (!ParseInt(a.value(), doc.height) || doc.height < 0) error("\"h\" is not a board height");
        } else if (std::find(std::begin(kSettings), std::end(kSettings), key) == std::end(kSettings)) {
            r.warnings.push_back({file, 0, 0, "the attribute \"" + std::string(key) + "\" is not kept"});
        } else {
            doc.attrs.emplace_back(std::string(key), a.value());
        }
    }
    // A board over the limit returns here, before each layer would allocate a full set of cells.
    if (int64_t(doc.width) * doc.height > Map::MAX_CELLS) {
        error("the board has too many cells");
        return r;
    }
    const size_t cells = size_t(doc.width) * size_t(doc.height);
    for (const pugi::xml_node& child : lv.children()) {
        if (child.type() != pugi::node_element) continue;
        const std::string_view tag = child.name();
        LevelDoc::Item item;
        if (tag == "path") {
            item.kind = LevelDoc::Item::Kind::PATH;
            // An attribute that is not there reads as an empty string, which ParseInt refuses, so
            // missing and malformed numbers end in the same error.
            if (!ParseInt(child.attribute("x").value(), item.x) || !ParseInt(child.attribute("y").value(), item.y)) {
                error("a \"path\" has no whole-number x and y");
                continue;
            }
            item.pts = child.attribute("pts").value();
        } else if (tag == "conn") {
            item.kind = LevelDoc::Item::Kind::CONN;
            if (!ParseInt(child.attribute("sx").value(), item.x) || !ParseInt(child.attribute("sy").value(), item.y) ||
                !ParseInt(child.attribute("mx").value(), item.mx) || !ParseInt(child.attribute("my").value(), item.my)) {
                error("a \"conn\" has no whole-number sx, sy, mx and my");
                continue;
            }
        } else {
            item.kind = LevelDoc::Item::Kind::LAYER;
            item.layer = std::string(tag);
            item.ids.assign(cells, kEmpty);
            const std::string_view runs = child.text() ? std::string_view(child.text().get()) : std::string_view{};
            // The index of the next cell to fill. A run says only how many cells it covers, so its
            // place follows from all the runs before it. A run that is refused does not move the
            // cursor.
            size_t cursor = 0;
            size_t s = 0;
            int runNo = 0;
            while (s <= runs.size()) {
                size_t comma = runs.find(',', s);
                if (comma == std::string_view::npos) comma = runs.size();
                const std::string_view run = Trim(runs.substr(s, comma - s));
                s = comma + 1;
                ++runNo;
                // Lets a layer with no text, or only blanks, through as an empty board. An empty
                // piece between commas does not stop here and goes on to ParseLayerRun.
                if (run.empty() && runNo == 1 && comma == runs.size()) break;
                const std::string where = "layer \"" + item.layer + "\", run " + std::to_string(runNo);
                const LayerRun parsed = ParseLayerRun(run);
                if (!parsed.error.empty() || parsed.count < 0) {
                    error(where + " \"" + std::string(run) + "\": " +
                          (parsed.error.empty() ? "the count is negative" : parsed.error));
                    continue;
                }
                // Everything before the colon, or the whole run when there is none: "Wall:12"
                // gives "Wall".
                const std::string token(Trim(run.substr(0, run.find(':'))));
                if (!parsed.skip && !WritableId(token)) {
                    error(where + ": the id \"" + token + "\" cannot be written in a legend");
                    continue;
                }
                // Reaching the end exactly is allowed: with 100 cells and the cursor at 95, a run
                // of 5 fits and a run of 6 does not. Reading stops because nothing after it could
                // be on the board.
                if (cursor + size_t(parsed.count) > cells) {
                    error(where + " \"" + std::string(run) + "\" runs past the end of the board");
                    break;
                }
                // A skipping run moves the cursor and leaves the cells as the empty marks they
                // were filled with.
                for (int64_t k = 0; k < parsed.count; ++k, ++cursor)
                    if (!parsed.skip) item.ids[cursor] = token;
            }
        }
        doc.items.push_back(std::move(item));
    }
    return r;
}

// --- writing ---

std::string WriteLevelXml(const LevelDoc& doc) {
    // The layout is fixed whatever the order of doc.attrs, so equal docs give equal text. Note
    // lines, layer names and ids go out unescaped, and must already be fit for XML.
    std::string out = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n";
    if (!doc.note.empty()) {
        out += "<!-- ";
        for (size_t i = 0; i < doc.note.size(); ++i) {
            // Five spaces line the text up with what follows "<!-- " on the first line.
            if (i > 0) out += "\n     ";
            out += doc.note[i];
        }
        out += " -->\n";
    }
    // Returns null for a setting the doc does not have, and its attribute is then left out.
    auto attr = [&](std::string_view key) -> const std::string* {
        for (const auto& [k, v] : doc.attrs)
            if (k == key) return &v;
        return nullptr;
    };
    out += "<level";
    auto put = [&](std::string_view key, const std::string& value) {
        out += ' ';
        out += key;
        out += "=\"" + EscapeAttr(value) + "\"";
    };
    if (const std::string* v = attr("name")) put("name", *v);
    if (const std::string* v = attr("background")) put("background", *v);
    put("w", std::to_string(doc.width));
    put("h", std::to_string(doc.height));
    if (const std::string* v = attr("lockX")) put("lockX", *v);
    if (const std::string* v = attr("lockY")) put("lockY", *v);
    out += ">\n";
    for (const LevelDoc::Item& item : doc.items) {
        switch (item.kind) {
            case LevelDoc::Item::Kind::LAYER: {
                // A layer without tiles becomes a self-closing element, which ParseLevelXml reads
                // back as all empty cells.
                const std::string runs = Runs(item.ids);
                out += "  <" + item.layer + (runs.empty() ? "/>\n" : ">" + runs + "</" + item.layer + ">\n");
                break;
            }
            // Escaping turns the ">" between points into "&gt;": "[1,2]>[3,4]" is written as
            // "[1,2]&gt;[3,4]".
            case LevelDoc::Item::Kind::PATH:
                out += "  <path x=\"" + std::to_string(item.x) + "\" y=\"" + std::to_string(item.y) + "\" pts=\"" +
                       EscapeAttr(item.pts) + "\"/>\n";
                break;
            case LevelDoc::Item::Kind::CONN:
                out += "  <conn sx=\"" + std::to_string(item.x) + "\" sy=\"" + std::to_string(item.y) + "\" mx=\"" +
                       std::to_string(item.mx) + "\" my=\"" + std::to_string(item.my) + "\"/>\n";
                break;
        }
    }
    out += "</level>\n";
    return out;
}

namespace {

// The character an id's kind reads best as, when it is free.
char PreferredChar(const std::string& kind) {
    // These are wishes, not promises: charFor takes another character when the one here is in use.
    // "-" must stay out of the table, since it is the empty cell.
    static const std::map<std::string, char> table{
        {"Wall", '#'},       {"Floor", '.'},       {"Player", '@'},     {"Exit", 'E'},     {"Checkpoint", 'C'},
        {"Door", 'D'},       {"Lock", 'L'},        {"KeyItem", 'k'},    {"SoftSwitch", 's'}, {"HardSwitch", 'h'},
        {"SecretSwitch", 'x'}, {"TelePad", 'T'},   {"Skeleton", 'S'},   {"Slime", 'm'},    {"Flame", 'f'},
        {"Turret", 't'},     {"Crate", 'c'},       {"Coin", '$'},       {"Breakable", 'o'}, {"Villager", 'v'},
        {"PlayerPush", 'p'}, {"AreaSwitch", 'a'},  {"Oil", '~'},        {"Fog", '%'},      {"Puddle", 'u'},
    };
    auto it = table.find(kind);
    return it == table.end() ? '\0' : it->second;
}

}  // namespace

// Goes over the items twice: first to give each id its character, then to write. The legend can
// therefore stand complete above the grids.
std::string WriteLevelText(const LevelDoc& doc) {
    // One character per id, in order of first appearance.
    std::map<std::string, char> chars;
    // Keeps the ids in the order they were met, which the map, sorted by id, would lose.
    std::vector<std::string> order;
    std::set<char> used{'-'};
    auto charFor = [&](const std::string& id) {
        if (auto it = chars.find(id); it != chars.end()) return it->second;
        const std::string kind = KindOf(id);
        std::string candidates;
        // Tries the table's character, then each letter of the kind as a capital and as a small
        // letter, then the general list. Two ids of kind "Slime" get "m" and, if it is still free,
        // "S".
        if (char p = PreferredChar(kind)) candidates += p;
        for (char c : kind)
            if (std::isalpha(static_cast<unsigned char>(c))) {
                candidates += char(std::toupper(static_cast<unsigned char>(c)));
                candidates += char(std::tolower(static_cast<unsigned char>(c)));
            }
        // The space is not in the list because ParseLevelText refuses it as a legend character.
        candidates += "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz*+=^~!?/|<>()[]{};'`\\\",:&%$@#.";
        char pick = '\0';
        for (char c : candidates)
            if (!used.count(c)) {
                pick = c;
                break;
            }
        used.insert(pick);
        chars.emplace(id, pick);
        order.push_back(id);
        return pick;
    };
    for (const LevelDoc::Item& item : doc.items)
        if (item.kind == LevelDoc::Item::Kind::LAYER)
            for (const std::string& id : item.ids)
                if (id != kEmpty) charFor(id);

    std::string out;
    for (const std::string& line : doc.note) out += line.empty() ? "#\n" : "# " + line + "\n";
    if (!doc.note.empty()) out += "\n";
    // Going through kSettings on the outside fixes the order of the lines, whatever order the doc
    // holds them in.
    for (std::string_view key : kSettings)
        for (const auto& [k, v] : doc.attrs)
            if (k == key) out += k + ": " + v + "\n";
    out += "\nlegend:\n";
    for (const std::string& id : order) out += std::string(1, chars[id]) + " = " + id + "\n";
    for (const LevelDoc::Item& item : doc.items) {
        switch (item.kind) {
            case LevelDoc::Item::Kind::LAYER:
                out += "\nlayer " + item.layer + ":\n";
                for (int32_t y = 0; y < doc.height; ++y) {
                    for (int32_t x = 0; x < doc.width; ++x) {
                        const std::string& id = item.ids[size_t(y) * size_t(doc.width) + size_t(x)];
                        // The first pass has given a character to each id that is not empty, so
                        // the lookup finds one. ids must hold width times height entries.
                        out += id == kEmpty ? '-' : chars[id];
                    }
                    out += '\n';
                }
                // This blank line ends the grid. Without it a "path" or "conn" line right after
                // would be read as one more row of the layer.
                out += "\n";
                break;
            case LevelDoc::Item::Kind::PATH:
                out += "path " + std::to_string(item.x) + "," + std::to_string(item.y) + ": " + item.pts + "\n";
                break;
            case LevelDoc::Item::Kind::CONN:
                out += "conn " + std::to_string(item.x) + "," + std::to_string(item.y) + " <- " +
                       std::to_string(item.mx) + "," + std::to_string(item.my) + "\n";
                break;
        }
    }
    // One blank line between parts and none at the end.
    std::string tidy;
    // The parts above add blank lines freely; a newline after two others is dropped here, so three
    // in a row become two. The last loop then cuts a closing pair down to one.
    for (char c : out) {
        if (c == '\n' && tidy.size() >= 2 && tidy[tidy.size() - 1] == '\n' && tidy[tidy.size() - 2] == '\n') continue;
        tidy += c;
    }
    while (tidy.size() >= 2 && tidy[tidy.size() - 1] == '\n' && tidy[tidy.size() - 2] == '\n') tidy.pop_back();
    return tidy;
}

// A file without the source extension is taken to be XML already and is copied through unparsed.
// For a source, errors and warnings are appended to what the lists hold, warnings may be null, and
// xml is left untouched on failure.
bool LevelFileToXml(std::string_view text, const std::string& file, std::string& xml,
                    std::vector<LevelTextError>& errors, std::vector<LevelTextError>* warnings) {
    if (!IsLevelSource(file)) {
        xml = std::string(text);
        return true;
    }
    LevelTextResult r = ParseLevelText(text, file);
    if (warnings) warnings->insert(warnings->end(), r.warnings.begin(), r.warnings.end());
    if (!r.ok()) {
        errors.insert(errors.end(), r.errors.begin(), r.errors.end());
        return false;
    }
    xml = WriteLevelXml(r.doc);
    return true;
}

// Returns 0 on success and 1 on failure, with the reasons written to err. Warnings alone do not
// stop the conversion.
int ConvertLevelFile(const std::string& from, const std::string& to, bool toXml, std::ostream& err) {
    std::ifstream in(from, std::ios::binary);
    if (!in) {
        err << from << ": cannot be opened\n";
        return 1;
    }
    std::ostringstream text;
    text << in.rdbuf();
    LevelTextResult r = toXml ? ParseLevelText(text.str(), from) : ParseLevelXml(text.str(), from);
    for (const LevelTextError& w : r.warnings) err << "warning: " << w.ToString() << '\n';
    for (const LevelTextError& e : r.errors) err << e.ToString() << '\n';
    // Must come before the output is opened: opening truncates it, so a level with errors leaves
    // an existing file at that path as it was.
    if (!r.ok()) return 1;
    std::ofstream out(to, std::ios::binary | std::ios::trunc);
    out << (toXml ? WriteLevelXml(r.doc) : WriteLevelText(r.doc));
    // Closing first flushes what is still buffered, so the test below catches a failed last write
    // as well as a file that could not be opened.
    out.close();
    if (!out) {
        err << to << ": cannot be written\n";
        return 1;
    }
    return 0;
}

}  // namespace tc
