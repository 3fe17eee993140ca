#pragma once
// Text assets under one asset root: level files, layouts, sprite and sound sources. Asset paths
// are relative, with "/" between folders ("Levels/pack1/1-1.xml"); they come from level tables
// and files, so a path that is absolute or climbs with ".." is refused and never read.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

struct TextAsset {
    std::string path;  // relative to the root, "/" separated, with its extension
    std::string name;  // the file name without its last extension
    std::string text;
};

// The asset root to use, or why there is none: assetsArg (--assets DIR) when given (and then
// only it); otherwise "<exeDir>/assets", then sourceAssets (the source tree's asset folder, ""
// when the build has none).
struct RootChoice {
    std::string dir;
    std::string error;
    bool ok() const { return error.empty(); }
};
RootChoice FindAssetRoot(std::string_view assetsArg, std::string_view exeDir, std::string_view sourceAssets);

// The clean form of an asset path ("a/./b//c" -> "a/b/c", "" for the root itself), or nothing
// when it is refused: absolute, any "..", a backslash or a NUL byte.
std::optional<std::string> CleanAssetPath(std::string_view path);

class Assets {
  public:
    // Uses dir as the root; false (and the root unchanged) when it is not a folder.
    bool SetRoot(const std::string& dir);
    const std::string& root() const { return root_; }

    // The text of one asset. The path may leave out the extension ("Levels/test"): then the
    // file of that name with any extension is taken, the first in name order if several.
    // Nothing when the asset is missing or unreadable, or the path is refused (one log line).
    std::optional<std::string> Text(std::string_view path) const;
    // Every asset under a folder and its subfolders, sorted by path. Hidden files and folders
    // (a leading ".") are left out. A refused folder gives none (one log line).
    std::vector<TextAsset> AllUnder(std::string_view folder) const;

  private:
    // The file for a clean relative path inside the root, or "" when there is none.
    std::string Resolve(const std::string& clean) const;
    bool InsideRoot(const std::string& file) const;

    std::string root_;  // absolute and canonical; "" before SetRoot
};

}  // namespace platform
