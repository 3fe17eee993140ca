#pragma once
// The level source format (".lvl"): a level written as character grids with a legend, for a
// person to read and edit, and its conversion to and from the level XML the game reads. The
// format is described with a worked example in assets/Levels/README.md.
//
// Both directions go through LevelDoc, the level as an ordered list of items (layers, paths,
// connections). The XML is always written in one canonical form (WriteLevelXml), so converting
// a canonical XML to source and back gives the same bytes.
#include <iosfwd>
#include <string>
#include <string_view>
#include <vector>

namespace tc {

// The source files' extension.
inline constexpr std::string_view kLevelSourceExt = ".lvl";

// True when the file name ends in ".lvl".
bool IsLevelSource(std::string_view file);

struct LevelDoc {
    // The note before the level: what the level teaches. One entry per line.
    std::vector<std::string> note;
    // The "level" element's attributes, as written: "name", "background", "lockX", "lockY" and
    // any other, in order; "w" and "h" are not kept here (they are the grids' size).
    std::vector<std::pair<std::string, std::string>> attrs;
    int32_t width = 0;
    int32_t height = 0;

    struct Item {
        enum class Kind { LAYER, PATH, CONN } kind = Kind::LAYER;
        std::string layer;             // LAYER: the element's name ("tile", "entity", ...)
        std::vector<std::string> ids;  // LAYER: width * height ids, "-" for nothing
        int32_t x = 0, y = 0;          // PATH: the cell; CONN: the slave's cell
        int32_t mx = 0, my = 0;        // CONN: the master's cell
        std::string pts;               // PATH: the points, as the game reads them
    };
    std::vector<Item> items;
};

// A problem found while reading, with where it is: "zarp1.lvl:12:5: unknown legend character 'q'".
struct LevelTextError {
    std::string file;
    int line = 0;    // from 1; 0 when the problem has no line
    int column = 0;  // from 1; 0 for the whole line
    std::string what;
    std::string ToString() const;
};

struct LevelTextResult {
    LevelDoc doc;
    std::vector<LevelTextError> errors;    // the file cannot be used
    std::vector<LevelTextError> warnings;  // it can, but something looks wrong (unknown ids)
    bool ok() const { return errors.empty(); }
};

// Reads the source format. file names the source in the messages.
LevelTextResult ParseLevelText(std::string_view text, const std::string& file);
// Reads a level XML. Runs past the board's end, and ids the legend cannot hold, are errors.
LevelTextResult ParseLevelXml(std::string_view text, const std::string& file);

// The canonical XML of a level.
std::string WriteLevelXml(const LevelDoc& doc);
// The source form of a level: legend characters are chosen per id (Wall '#', Floor '.', the
// player 'P', ...), "-" is always an empty cell.
std::string WriteLevelText(const LevelDoc& doc);

// The XML text of a level file of either form (by extension). False, with the problems in
// errors, when it cannot be read; warnings collects the rest.
bool LevelFileToXml(std::string_view text, const std::string& file, std::string& xml,
                    std::vector<LevelTextError>& errors, std::vector<LevelTextError>* warnings = nullptr);

// --level-to-xml (toXml) and --level-to-text: converts the file from into the file to. Errors
// and warnings go to err, one a line. Returns 0 when written, 1 when the level has errors or a
// file cannot be read or written.
int ConvertLevelFile(const std::string& from, const std::string& to, bool toXml, std::ostream& err);

}  // namespace tc
