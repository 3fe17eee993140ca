/*
 * Locates the running program's folder and picks a folder for saved data, creating it if needed.
 * The one-argument DataDir reads the environment and hands it to the other, which tries its
 * candidates in order and lets EnsureWritableDir accept or refuse each. Filesystem errors come
 * back as values: an empty string, false with a reason, or a DirResult with its error set.
 */
#include "platform/paths.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace platform {

namespace fs = std::filesystem;

std::string ExecutableDir(std::string_view argv0) {
    std::error_code ec;
    fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    if (ec || exe.empty()) {
        // A bare name was found through PATH, so resolving it against the current folder would
        // name the wrong place.
        if (argv0.find('/') == std::string_view::npos) return {};
        exe = fs::absolute(fs::path(argv0), ec);
        if (ec) return {};
    }
    return exe.parent_path().lexically_normal().string();
}

bool EnsureWritableDir(const std::string& dir, std::string& why) {
    if (dir.empty()) {
        why = "empty folder name";
        return false;
    }
    std::error_code ec;
    fs::create_directories(dir, ec);
    if (ec) {
        why = ec.message();
        return false;
    }
    if (!fs::is_directory(dir, ec)) {
        why = "not a folder";
        return false;
    }
    // Creating files in a folder takes search permission as well as write permission.
    if (::access(dir.c_str(), W_OK | X_OK) != 0) {
        why = "not writable";
        return false;
    }
    return true;
}

DirResult DataDir(std::string_view dataArg, const char* xdgDataHome, const char* home) {
    std::string why;
    if (!dataArg.empty()) {
        std::error_code ec;
        fs::path abs = fs::absolute(fs::path(dataArg), ec);
        if (!ec) abs = abs.lexically_normal();
        // "/a/dir/" has an empty last part, and its parent_path is "/a/dir".
        if (!ec && !abs.has_filename()) abs = abs.parent_path();  // "dir/" names dir
        std::string dir = ec ? std::string(dataArg) : abs.string();
        if (EnsureWritableDir(dir, why)) return {dir, {}};
        return {{}, "cannot use data folder " + dir + ": " + why};
    }
    // Relative XDG paths are to be ignored, as the base-directory convention says.
    if (xdgDataHome && xdgDataHome[0] == '/') {
        std::string dir = (fs::path(xdgDataHome) / kAppFolder).lexically_normal().string();
        if (EnsureWritableDir(dir, why)) return {dir, {}};
    }
    if (home && home[0] == '/') {
        std::string dir = (fs::path(home) / ".local" / "share" / kAppFolder).lexically_normal().string();
        if (EnsureWritableDir(dir, why)) return {dir, {}};
    }
    return {{},
            "no folder for saved progress (XDG_DATA_HOME and HOME are unset or not writable); "
            "pass --data DIR"};
}

DirResult DataDir(std::string_view dataArg) {
    return DataDir(dataArg, std::getenv("XDG_DATA_HOME"), std::getenv("HOME"));
}

}  // namespace platform
