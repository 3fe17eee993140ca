#pragma once
// Where the game finds itself and where it keeps the player's saved progress. Portable POSIX form;
// a window back end may offer its own per-user folder instead.
#include <string>
#include <string_view>

namespace platform {

// The folder of the running executable ("" when it cannot be told). argv0 is the fallback when
// /proc/self/exe is not there; it only helps when it holds a slash.
std::string ExecutableDir(std::string_view argv0 = {});

// A folder, or the one line that tells the user why there is none.
struct DirResult {
    std::string dir;
    std::string error;
    bool ok() const { return error.empty(); }
};

// The folder name under the per-user data folder.
inline constexpr std::string_view kAppFolder = "tilecrypt";

// The per-user data folder, created if missing: dataArg (--data DIR) when given; otherwise
// $XDG_DATA_HOME/tilecrypt, then $HOME/.local/share/tilecrypt. An unset, relative or unusable
// XDG_DATA_HOME falls through to HOME. dataArg given but unusable is an error (no fallback: the
// user asked for that folder).
DirResult DataDir(std::string_view dataArg);
// The same with the environment passed in (null: unset).
DirResult DataDir(std::string_view dataArg, const char* xdgDataHome, const char* home);

// Creates dir and its parents if missing and checks that it is a folder we may write in; on
// failure returns false and sets why to a short reason.
bool EnsureWritableDir(const std::string& dir, std::string& why);

}  // namespace platform
