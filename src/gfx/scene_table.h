#pragma once
// The table of animation scene sets (assets/sprites/scene_sets.tsv): one tab-separated row per
// scene, naming its set, the scene, the library sprite field its frames come from and how it
// plays. assets/sprites/README.md describes the columns.
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tc {

struct SceneRow {
    std::string set;
    std::string scene;
    std::string source;             // a sprite field of the asset library
    std::optional<size_t> element;  // a one-frame scene of that element of source; none: all of it
    bool once = false;              // plays once and holds its last frame; otherwise it loops
    std::string segue;              // the scene of the same set that follows; "" for none
    bool mirrored = false;          // drawn mirrored left to right
    int line = 0;                   // in the file, from 1
};

struct SceneTable {
    std::string file;                 // where the text came from, for the messages
    std::vector<SceneRow> rows;       // the good rows, in file order
    std::vector<std::string> sets;    // every set with a good row, in the order they first come
    std::vector<std::string> errors;  // "file:line: what is wrong", in file order
};

// Where the table lives under the asset root, and the header line it starts with.
inline constexpr std::string_view kSceneTablePath = "sprites/scene_sets.tsv";
inline constexpr std::string_view kSceneTableHeader =
    "set\tscene\tsource\telement\tonce_loop\tsegue\tmirrored";

// Reads the table. Blank lines and lines starting with '#' are skipped; the first other line must
// be the header. A row with anything wrong (a column count other than seven, a name that is not
// letters, digits and '_', a source for which isSourceField is false, an element that is not a
// number, a once_loop other than once/loop, a mirrored other than yes/no, a scene its set already
// has, a segue to no scene of its set or to itself) is left out with one error; the rest are
// kept. Every set in requiredSets must have a row. Never throws.
SceneTable ParseSceneTable(std::string_view text, std::string_view file,
                           const std::function<bool(std::string_view)>& isSourceField,
                           const std::vector<std::string>& requiredSets);

}  // namespace tc
