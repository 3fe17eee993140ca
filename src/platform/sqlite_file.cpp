/*
 * Helpers around SQLite files: they run one statement, turn result codes into text, judge whether
 * a file is damaged and move a damaged one aside. SetCommitListener and Committed share one
 * listener, held in a function-local static; the other functions keep no state between calls.
 */
#include "platform/sqlite_file.h"

#include <ctime>
#include <filesystem>
#include <fstream>
#include <string_view>
#include <system_error>
#include <utility>

namespace platform::sqlite {

namespace fs = std::filesystem;

namespace {

std::function<void()>& CommitListener() {
    static std::function<void()> listener;
    return listener;
}

}  // namespace

void SetCommitListener(std::function<void()> listener) { CommitListener() = std::move(listener); }

void Committed() {
    if (CommitListener()) CommitListener()();
}

// Preparing passes no tail pointer, so only the first statement in sql runs. Rows are stepped over
// and dropped, and SQLITE_DONE becomes SQLITE_OK.
int Exec(sqlite3* db, const char* sql) {
    Statement st(db, sql);
    if (!st.ok()) return st.prepareCode();
    int rc;
    while ((rc = sqlite3_step(st.get())) == SQLITE_ROW) {
    }
    return rc == SQLITE_DONE ? SQLITE_OK : rc;
}

std::string Describe(sqlite3* db, int rc) {
    std::string text = sqlite3_errstr(rc);
    if (db) {
        const char* msg = sqlite3_errmsg(db);
        if (msg && text != msg) text += std::string(": ") + msg;
    }
    return text;
}

bool IsCorruptCode(int rc) {
    // Extended codes keep the primary code in the low byte: 267 (SQLITE_CORRUPT_VTAB) & 0xff gives
    // 11, SQLITE_CORRUPT.
    const int primary = rc & 0xff;
    return primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT || primary == SQLITE_FORMAT;
}

std::string FirstFinding(const std::string& report) {
    size_t start = 0;
    while (start < report.size()) {
        size_t end = report.find('\n', start);
        if (end == std::string::npos) end = report.size();
        std::string line = report.substr(start, end - start);
        if (!line.empty() && line.rfind("***", 0) != 0) return line;
        start = end + 1;
    }
    return "structure check failed";
}

bool UnknownFormatVersion(const std::string& path) {
    // The explicit length keeps the closing NUL, which belongs to the magic and would be lost with
    // a plain C string.
    static constexpr std::string_view kMagic("SQLite format 3\0", 16);
    unsigned char header[20];
    std::ifstream in(path, std::ios::binary);
    if (!in.read(reinterpret_cast<char*>(header), sizeof header)) return false;
    // Without the magic SQLite itself says "not a database".
    if (std::string_view(reinterpret_cast<const char*>(header), kMagic.size()) != kMagic) return false;
    auto known = [](unsigned char v) { return v == 1 || v == 2; };
    // Byte 18 is the write version, byte 19 the read version.
    return !known(header[18]) || !known(header[19]);
}

std::string UtcStamp() {
    std::time_t now = std::time(nullptr);
    std::tm utc{};
    gmtime_r(&now, &utc);
    char buf[32];
    if (std::strftime(buf, sizeof buf, "%Y%m%d-%H%M%S", &utc) == 0) return "00000000-000000";
    return buf;
}

// A name that cannot even be looked at counts as free: the rename onto it fails and says why.
bool Taken(const std::string& path) {
    std::error_code ec;
    fs::file_type type = fs::symlink_status(path, ec).type();
    return type != fs::file_type::not_found && type != fs::file_type::none;
}

bool MoveAside(const std::string& path, const std::string& aside, std::string& why) {
    static constexpr const char* kSidecars[] = {"-journal", "-wal", "-shm"};
    std::error_code ec;
    fs::rename(path, aside, ec);
    if (ec) {
        why = ec.message();
        return false;
    }
    // Reached only after the main file has moved, so a failed rename leaves the journal files
    // beside it. A sidecar whose aside name is taken stays where it is.
    for (const char* suffix : kSidecars) {
        if (Taken(path + suffix) && !Taken(aside + suffix)) fs::rename(path + suffix, aside + suffix, ec);
    }
    return true;
}

}  // namespace platform::sqlite
