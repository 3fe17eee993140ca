#pragma once
// What the game's SQLite files share: a prepared statement that finalizes itself, running a
// statement, error texts, and moving a damaged file (with its journal) out of the way.
#include <sqlite3.h>

#include <functional>
#include <string>
#include <string_view>

namespace platform::sqlite {

class Statement {
  public:
    Statement(sqlite3* db, const char* sql) { rc_ = sqlite3_prepare_v2(db, sql, -1, &stmt_, nullptr); }
    ~Statement() { sqlite3_finalize(stmt_); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
    bool ok() const { return rc_ == SQLITE_OK && stmt_ != nullptr; }
    // Why preparing failed (an empty statement counts as an error too).
    int prepareCode() const { return rc_ != SQLITE_OK ? rc_ : SQLITE_ERROR; }
    sqlite3_stmt* get() const { return stmt_; }
    int BindText(int index, std::string_view text) {
        return sqlite3_bind_text(stmt_, index, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
    }
    std::string Text(int column) const {
        const char* t = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, column));
        return std::string(t ? t : "", static_cast<size_t>(sqlite3_column_bytes(stmt_, column)));
    }

  private:
    sqlite3_stmt* stmt_ = nullptr;
    int rc_ = SQLITE_OK;
};

// Runs a statement that returns no rows we need; returns the first failing code or SQLITE_OK.
int Exec(sqlite3* db, const char* sql);
// The code's text and the connection's message, when it adds something.
std::string Describe(sqlite3* db, int rc);
// A file that is no database or a damaged one.
bool IsCorruptCode(int rc);
// The structure check's report runs over many lines; the log gets its first finding.
std::string FirstFinding(const std::string& report);
// The header of the file at path names a write or read version other than the two SQLite writes
// (1: rollback journal, 2: write-ahead log). SQLite opens a file of an unknown write version
// read-only, so a game store would never be saved again: for the game's stores it is damage.
// False for a file too short to have a header.
bool UnknownFormatVersion(const std::string& path);
// Now in UTC as "YYYYMMDD-HHMMSS", for the names damaged files are moved aside to.
std::string UtcStamp();
// Something (a file, a folder, a link) stands at path.
bool Taken(const std::string& path);
// Renames path to aside, its journal files with it, so the aside copy opens to the state the
// original held; false with why when the rename fails.
bool MoveAside(const std::string& path, const std::string& aside, std::string& why);

// Told after every committed write to one of the game's store files (the browser build copies
// the save folder to the browser's lasting storage then). None by default; empty removes it.
void SetCommitListener(std::function<void()> listener);
// A store committed a write: tells the listener.
void Committed();

}  // namespace platform::sqlite
