#pragma once
// What the fuzz targets share: a scratch folder in memory (or under /tmp), and a loud stop when a
// reader breaks a promise that is not a crash (the fuzzer records the input like any crash).
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "platform/log.h"

namespace fuzz {

// A folder of this process's own, made once and emptied by Clear.
inline const std::string& ScratchDir() {
    static const std::string dir = [] {
        std::string base = ::access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
        std::string tmpl = base + "/tilecrypt-fuzz-XXXXXX";
        if (!::mkdtemp(tmpl.data())) {
            std::perror("mkdtemp");
            std::abort();
        }
        return tmpl;
    }();
    return dir;
}

inline void ClearScratch() {
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator(ScratchDir(), ec)) std::filesystem::remove_all(e, ec);
}

inline void WriteFile(const std::string& path, std::string_view bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out) {
        std::fprintf(stderr, "cannot write %s\n", path.c_str());
        std::abort();
    }
}

// A fresh start for an input given as a file: the scratch folder and the log emptied, and the
// bytes written to `name` there. The file's path.
inline std::string InputFile(const std::string& name, std::string_view bytes) {
    ClearScratch();
    platform::Log::Clear();
    const std::string path = ScratchDir() + "/" + name;
    WriteFile(path, bytes);
    return path;
}

// The log's last line, for a report.
inline std::string LastLogLine() {
    const std::vector<std::string> lines = platform::Log::Lines();
    return lines.empty() ? "no log line" : lines.back();
}

inline std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

[[noreturn]] inline void Broken(const std::string& what) {
    std::fprintf(stderr, "reader broke a promise: %s\n", what.c_str());
    std::abort();
}

}  // namespace fuzz
