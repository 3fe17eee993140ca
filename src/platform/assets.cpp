/*
 * Picks the asset folder and reads text files below it, one by name or a whole tree. For a single
 * lookup the path is first cleaned as a string, then matched to a file, then followed through
 * symbolic links and compared with the root before it is opened, so both its spelling and its
 * place on disk must pass. The comparison relies on the canonical root that SetRoot stores, and
 * until a root is set both lookups come back empty.
 */
#include "platform/assets.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <system_error>

#include "platform/log.h"

namespace platform {

namespace fs = std::filesystem;

namespace {

// The error_code overload makes a missing or unreachable path answer false instead of throwing.
// Links are followed, so a link to a folder counts as one.
bool IsDir(const fs::path& p) {
    std::error_code ec;
    return fs::is_directory(p, ec);
}

bool IsFile(const fs::path& p) {
    std::error_code ec;
    return fs::is_regular_file(p, ec);
}

// An empty file gives an empty string, not nothing: copying no characters marks only out as
// failed, and out's state is not tested.
std::optional<std::string> ReadFile(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream out;
    out << in.rdbuf();
    if (in.bad()) return std::nullopt;
    return out.str();
}

bool Hidden(const std::string& component) {
    return !component.empty() && component[0] == '.';
}

}  // namespace

RootChoice FindAssetRoot(std::string_view assetsArg, std::string_view exeDir, std::string_view sourceAssets) {
    if (!assetsArg.empty()) {
        // A given folder that does not exist ends the search with an error. Successful returns
        // leave error empty, which is what ok() tests.
        if (IsDir(fs::path(assetsArg))) return {std::string(assetsArg), {}};
        return {{}, "asset folder " + std::string(assetsArg) + " is not a folder"};
    }
    if (!exeDir.empty()) {
        fs::path nextToExe = fs::path(exeDir) / "assets";
        if (IsDir(nextToExe)) return {nextToExe.string(), {}};
    }
    if (!sourceAssets.empty() && IsDir(fs::path(sourceAssets))) return {std::string(sourceAssets), {}};
    return {{}, "no asset folder next to the executable or in the source tree; pass --assets DIR"};
}

std::optional<std::string> CleanAssetPath(std::string_view path) {
    if (!path.empty() && path[0] == '/') return std::nullopt;
    if (path.find('\\') != std::string_view::npos || path.find('\0') != std::string_view::npos) {
        return std::nullopt;
    }
    std::string clean;
    size_t start = 0;
    // The <= gives the part after a trailing slash its turn: "a//b/" splits into "a", "", "b" and
    // "", and the empty ones are dropped to leave "a/b". An empty path takes one round and stays
    // empty.
    while (start <= path.size()) {
        size_t end = path.find('/', start);
        if (end == std::string_view::npos) end = path.size();
        std::string_view part = path.substr(start, end - start);
        // Refused even where it would stay inside the root, as in "a/../b". Only a whole part
        // counts, so "a..b" passes.
        if (part == "..") return std::nullopt;
        if (!part.empty() && part != ".") {
            if (!clean.empty()) clean += '/';
            clean += part;
        }
        start = end + 1;
    }
    return clean;
}

bool Assets::SetRoot(const std::string& dir) {
    std::error_code ec;
    // InsideRoot compares canonical paths as text, so root_ must have its own links resolved too.
    fs::path canonical = fs::canonical(fs::path(dir), ec);
    if (ec || !IsDir(canonical)) return false;
    root_ = canonical.string();
    return true;
}

bool Assets::InsideRoot(const std::string& file) const {
    // Symbolic links inside the tree may point anywhere; only what lands inside the root counts.
    std::error_code ec;
    fs::path real = fs::canonical(fs::path(file), ec);
    if (ec) return false;
    const std::string r = real.string();
    // The root "/" already ends in the separator that the general test looks for after the prefix,
    // so it needs its own case.
    if (root_ == "/") return r.size() > 1;
    // The separator test keeps a sibling out: with root "/data/a", the file "/data/ab/x" shares
    // the prefix but has 'b' where '/' must be. The root itself is not inside either, being no
    // longer than root_.
    return r.size() > root_.size() && r.compare(0, root_.size(), root_) == 0 && r[root_.size()] == '/';
}

std::string Assets::Resolve(const std::string& clean) const {
    fs::path exact = fs::path(root_) / clean;
    if (IsFile(exact)) return exact.string();
    // Not a file as named: the file of that name with any extension, the first in name order.
    // Level names may hold dots ("2.5-two.dots"), so a dot in the name is no extension.
    fs::path wanted(clean);
    fs::path folder = exact.parent_path();
    if (!IsDir(folder)) return {};
    std::vector<std::string> matches;
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const fs::path& p = it->path();
        // Compares the candidate's stem with the whole wanted name: "2.5-two" matches
        // "2.5-two.xml", while the wanted name's own stem would be just "2".
        if (p.stem() == wanted.filename() && p.has_extension() && IsFile(p)) matches.push_back(p.string());
    }
    if (matches.empty()) return {};
    // The matches share one folder, so comparing full paths orders them by file name: "test.txt"
    // wins over "test.xml".
    return *std::min_element(matches.begin(), matches.end());
}

std::optional<std::string> Assets::Text(std::string_view path) const {
    std::optional<std::string> clean = CleanAssetPath(path);
    if (!clean) {
        Log::Line("asset path refused: " + std::string(path), LogLevel::Warning);
        return std::nullopt;
    }
    if (root_.empty() || clean->empty()) return std::nullopt;
    std::string file = Resolve(*clean);
    if (file.empty()) return std::nullopt;
    // Checked after Resolve, because a cleanly spelled path can still name a link that leads out
    // of the root.
    if (!InsideRoot(file)) {
        Log::Line("asset path refused: " + std::string(path), LogLevel::Warning);
        return std::nullopt;
    }
    std::optional<std::string> text = ReadFile(file);
    if (!text) Log::Line("asset unreadable: " + *clean, LogLevel::Warning);
    return text;
}

std::vector<TextAsset> Assets::AllUnder(std::string_view folder) const {
    std::vector<TextAsset> out;
    std::optional<std::string> clean = CleanAssetPath(folder);
    if (!clean) {
        Log::Line("asset path refused: " + std::string(folder), LogLevel::Warning);
        return out;
    }
    if (root_.empty()) return out;
    fs::path start = clean->empty() ? fs::path(root_) : fs::path(root_) / *clean;
    if (!IsDir(start)) return out;
    std::error_code ec;
    // The root itself skips this test, since InsideRoot accepts only what lies below it.
    if (!clean->empty()) {
        // The folder itself may be a link; it must still be inside the root.
        fs::path real = fs::canonical(start, ec);
        if (ec || !InsideRoot(real.string())) {
            Log::Line("asset path refused: " + std::string(folder), LogLevel::Warning);
            return out;
        }
    }
    const fs::path rootPath(root_);
    fs::recursive_directory_iterator it(start, fs::directory_options::skip_permission_denied, ec), end;
    // A listing error ends the walk, and the assets read up to then are still returned.
    for (; !ec && it != end; it.increment(ec)) {
        const fs::path& p = it->path();
        const std::string leaf = p.filename().string();
        if (Hidden(leaf)) {
            if (it->is_directory(ec)) it.disable_recursion_pending();
            continue;
        }
        // The walk follows no folder link, so it stays inside the start folder (checked above):
        // only a file that is itself a link may lead out.
        std::error_code lec;
        // An entry whose link status cannot be read is treated as a link, so it has to pass
        // InsideRoot as well.
        const bool link = it->is_symlink(lec) || lec;
        if (!IsFile(p) || (link && !InsideRoot(p.string()))) continue;
        std::optional<std::string> text = ReadFile(p.string());
        std::string rel = p.lexically_relative(rootPath).generic_string();
        if (!text) {
            Log::Line("asset unreadable: " + rel, LogLevel::Warning);
            continue;
        }
        out.push_back({rel, p.stem().string(), std::move(*text)});
    }
    std::sort(out.begin(), out.end(), [](const TextAsset& a, const TextAsset& b) { return a.path < b.path; });
    return out;
}

}  // namespace platform
