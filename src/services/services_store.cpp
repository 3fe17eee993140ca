#include "services/services_store.h"

#include <sqlite3.h>
#include <unistd.h>

#include <ctime>
#include <filesystem>
#include <system_error>
#include <utility>

#include "platform/log.h"
#include "platform/prefs.h"
#include "platform/sqlite_file.h"

namespace tc {

namespace fs = std::filesystem;

namespace {

constexpr int kSchemaVersion = 1;

// The id column is the only key of each table: two reports of one id can only ever make one row.
constexpr const char* kCreateLeaderboards =
    "CREATE TABLE IF NOT EXISTS leaderboards ("
    "board TEXT PRIMARY KEY NOT NULL, best INTEGER NOT NULL, best_utc TEXT NOT NULL)";
constexpr const char* kCreateAchievements =
    "CREATE TABLE IF NOT EXISTS achievements ("
    "achievement TEXT PRIMARY KEY NOT NULL, unlocked_utc TEXT NOT NULL)";

// Each table with its key column and a statement that reads every column we use.
struct TableShape {
    const char* name;
    const char* key;
    const char* probe;
};
constexpr TableShape kTables[] = {
    {"leaderboards", "board", "SELECT board, best, best_utc FROM leaderboards LIMIT 0"},
    {"achievements", "achievement", "SELECT achievement, unlocked_utc FROM achievements LIMIT 0"},
};

using platform::sqlite::Describe;
using platform::sqlite::Exec;
using platform::sqlite::FirstFinding;
using platform::sqlite::IsCorruptCode;
using platform::sqlite::MoveAside;
using platform::sqlite::Statement;
using platform::sqlite::Taken;
using platform::sqlite::UnknownFormatVersion;

// Whether the folder of path is one we may create and write files in; why says what is wrong.
bool FolderUsable(const std::string& path, std::string& why) {
    fs::path dir = fs::path(path).parent_path();
    if (dir.empty()) dir = ".";
    std::error_code ec;
    if (!fs::is_directory(dir, ec)) {
        why = dir.string() + " is not a folder";
        return false;
    }
    if (::access(dir.c_str(), W_OK | X_OK) != 0) {
        why = "its folder is not writable";
        return false;
    }
    return true;
}

// Steps a one-row query; SQLITE_ROW, SQLITE_DONE (no row) or the failing code.
int StepOne(Statement& st) {
    return sqlite3_step(st.get());
}

}  // namespace

ServicesStore::~ServicesStore() {
    CloseDb();
}

void ServicesStore::CloseDb() {
    if (db_) sqlite3_close_v2(db_);
    db_ = nullptr;
}

void ServicesStore::Close() {
    CloseDb();
    path_.clear();
}

std::string ServicesStore::FormatUtc(std::chrono::system_clock::time_point t) {
    const std::time_t secs = std::chrono::system_clock::to_time_t(t);
    std::tm utc{};
    gmtime_r(&secs, &utc);
    char buf[32];
    if (std::strftime(buf, sizeof buf, "%Y-%m-%dT%H:%M:%SZ", &utc) == 0) return "0000-00-00T00:00:00Z";
    return buf;
}

template <typename Work>
int ServicesStore::InTransaction(Work&& work, std::string& error) {
    int rc = Exec(db_, "BEGIN IMMEDIATE");
    if (rc == SQLITE_OK) rc = work(db_);
    if (rc == SQLITE_OK) rc = Exec(db_, "COMMIT");
    if (rc == SQLITE_OK) {
        platform::sqlite::Committed();
        return rc;
    }
    error = Describe(db_, rc);
    // A failed COMMIT can leave the transaction open; nothing of it may stick.
    if (!sqlite3_get_autocommit(db_) && Exec(db_, "ROLLBACK") != SQLITE_OK) {
        // Stuck inside a transaction: every later write would fail too.
        CloseDb();
        error += "; the profile is closed";
    }
    return rc;
}

ServicesStore::OpenResult ServicesStore::OpenFile(const std::string& path, std::string& why) {
    if (path.empty()) {
        why = "no file name";
        return OpenResult::kUnusable;
    }
    // Checked before SQLite touches anything, so an unusable folder is left exactly as it was.
    if (!FolderUsable(path, why)) return OpenResult::kUnusable;
    if (UnknownFormatVersion(path)) {
        why = "unknown file format version";
        return OpenResult::kCorrupt;
    }

    sqlite3* db = nullptr;
    int rc = sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (rc != SQLITE_OK) {
        why = Describe(db, rc);
        sqlite3_close_v2(db);
        return IsCorruptCode(rc) ? OpenResult::kCorrupt : OpenResult::kUnusable;
    }
    db_ = db;
    auto fail = [&](int code) {
        why = Describe(db, code);
        return IsCorruptCode(code) ? OpenResult::kCorrupt : OpenResult::kUnusable;
    };
    auto corrupt = [&]() {
        why = Describe(db, SQLITE_CORRUPT);
        return OpenResult::kCorrupt;
    };
    if ((rc = sqlite3_extended_result_codes(db, 1)) != SQLITE_OK) return fail(rc);
    // Another process writing the same file holds it for milliseconds; wait for it.
    if ((rc = sqlite3_busy_timeout(db, 5000)) != SQLITE_OK) return fail(rc);
    if (sqlite3_db_readonly(db, "main") == 1) {
        why = "the file is read-only";
        return OpenResult::kUnusable;
    }

    // The full structure check (the quick one misses a damaged free-page list, which only the
    // next write would trip over): a damaged page is found now, not in the middle of a write.
    {
        Statement check(db, "PRAGMA integrity_check");
        // The first read of the file: a schema SQLite cannot even parse is damage too.
        if (!check.ok()) return (check.prepareCode() & 0xff) == SQLITE_ERROR ? corrupt() : fail(check.prepareCode());
        rc = StepOne(check);
        if (rc != SQLITE_ROW) return fail(rc == SQLITE_DONE ? SQLITE_CORRUPT : rc);
        const std::string verdict = check.Text(0);
        if (verdict != "ok") {
            why = "damaged: " + FirstFinding(verdict);
            return OpenResult::kCorrupt;
        }
    }
    {
        Statement version(db, "PRAGMA user_version");
        if (!version.ok()) return fail(version.prepareCode());
        if ((rc = StepOne(version)) != SQLITE_ROW) return fail(rc == SQLITE_DONE ? SQLITE_ERROR : rc);
        const int v = sqlite3_column_int(version.get(), 0);
        if (v > kSchemaVersion) {
            // A later version of the game keeps more here; leave its file alone.
            why = "written by a later version of the game (schema " + std::to_string(v) + ")";
            return OpenResult::kUnusable;
        }
    }

    // Each of our tables is either missing (made below) or has our columns and key.
    for (const TableShape& table : kTables) {
        // Case-blind, as SQLite compares table names.
        Statement find(db, "SELECT type FROM sqlite_master WHERE name = ?1 COLLATE NOCASE");
        if (!find.ok()) return fail(find.prepareCode());
        if ((rc = find.BindText(1, table.name)) != SQLITE_OK) return fail(rc);
        rc = StepOne(find);
        if (rc == SQLITE_DONE) continue;
        if (rc != SQLITE_ROW) return fail(rc);
        if (find.Text(0) != "table") {
            why = std::string("wrong schema: ") + table.name + " is not a table";
            return OpenResult::kCorrupt;
        }
        Statement probe(db, table.probe);
        if (!probe.ok()) {
            why = "wrong schema: " + Describe(db, probe.prepareCode());
            return OpenResult::kCorrupt;
        }
        Statement keys(db, "SELECT name FROM pragma_table_info(?1) WHERE pk > 0");
        if (!keys.ok()) return fail(keys.prepareCode());
        if ((rc = keys.BindText(1, table.name)) != SQLITE_OK) return fail(rc);
        std::vector<std::string> keyColumns;
        while ((rc = StepOne(keys)) == SQLITE_ROW) keyColumns.push_back(keys.Text(0));
        if (rc != SQLITE_DONE) return fail(rc);
        if (keyColumns != std::vector<std::string>{table.key}) {
            why = std::string("wrong schema: ") + table.name + " is not keyed by " + table.key;
            return OpenResult::kCorrupt;
        }
    }

    // The rollback journal with full syncs: a crash in the middle of a write leaves the last
    // committed state, restored from the journal by the next open.
    {
        Statement mode(db, "PRAGMA journal_mode = DELETE");
        if (!mode.ok()) return fail(mode.prepareCode());
        if ((rc = StepOne(mode)) != SQLITE_ROW) return fail(rc == SQLITE_DONE ? SQLITE_ERROR : rc);
        if (mode.Text(0) != "delete") {
            why = "cannot use the rollback journal";
            return OpenResult::kUnusable;
        }
    }
    if ((rc = Exec(db, "PRAGMA synchronous = FULL")) != SQLITE_OK) return fail(rc);

    // Two processes opening a fresh file at once both get here; IF NOT EXISTS inside the write
    // lock makes the second one's creation a no-op.
    std::string error;
    rc = InTransaction(
        [&](sqlite3* d) {
            int r;
            if ((r = Exec(d, kCreateLeaderboards)) != SQLITE_OK) return r;
            if ((r = Exec(d, kCreateAchievements)) != SQLITE_OK) return r;
            return Exec(d, "PRAGMA user_version = 1");
        },
        error);
    if (rc != SQLITE_OK) {
        why = error;
        return IsCorruptCode(rc) ? OpenResult::kCorrupt : OpenResult::kUnusable;
    }
    return OpenResult::kOk;
}

bool ServicesStore::Open(const std::string& path) {
    Close();
    path_ = path;
    std::string why;
    OpenResult result = OpenFile(path, why);
    if (result == OpenResult::kCorrupt) {
        CloseDb();
        const std::string aside = platform::Prefs::AsideName(path, platform::sqlite::UtcStamp());
        std::string moveWhy;
        if (!MoveAside(path, aside, moveWhy)) {
            platform::Log::Line("games profile " + path + " is not readable (" + why +
                                ") and cannot be moved aside to " + aside + " (" + moveWhy +
                                "); not signed in: scores and achievements are not kept");
            return false;
        }
        platform::Log::Line("games profile " + path + " is not readable (" + why + "); moved it aside to " +
                            aside + " and started a fresh one");
        result = OpenFile(path, why);
    }
    if (result != OpenResult::kOk) {
        CloseDb();
        platform::Log::Line("games profile " + path + " cannot be used (" + why +
                            "); not signed in: scores and achievements are not kept");
        return false;
    }
    return true;
}

ServicesStore::ScoreResult ServicesStore::SubmitScore(std::string_view board, int32_t score,
                                                      std::string_view utc) {
    ScoreResult result;
    if (!db_) {
        result.error = "the profile is not open";
        return result;
    }
    const int rc = InTransaction(
        [&](sqlite3* db) {
            Statement find(db, "SELECT best, best_utc FROM leaderboards WHERE board = ?1");
            if (!find.ok()) return find.prepareCode();
            int r;
            if ((r = find.BindText(1, board)) != SQLITE_OK) return r;
            r = StepOne(find);
            if (r == SQLITE_ROW) {
                result.before = Best{std::string(board), sqlite3_column_int64(find.get(), 0), find.Text(1)};
            } else if (r != SQLITE_DONE) {
                return r;
            }
            // The rule is in the statement too: only a higher score replaces the best.
            Statement put(
                db,
                "INSERT INTO leaderboards (board, best, best_utc) VALUES (?1, ?2, ?3) "
                "ON CONFLICT (board) DO UPDATE SET best = excluded.best, best_utc = excluded.best_utc "
                "WHERE excluded.best > leaderboards.best");
            if (!put.ok()) return put.prepareCode();
            if ((r = put.BindText(1, board)) != SQLITE_OK) return r;
            if ((r = sqlite3_bind_int(put.get(), 2, score)) != SQLITE_OK) return r;
            if ((r = put.BindText(3, utc)) != SQLITE_OK) return r;
            if ((r = sqlite3_step(put.get())) != SQLITE_DONE) return r;
            result.improved = sqlite3_changes(db) == 1;
            result.best =
                result.improved ? Best{std::string(board), score, std::string(utc)} : *result.before;
            return SQLITE_OK;
        },
        result.error);
    result.ok = rc == SQLITE_OK;
    if (!result.ok) {
        result.before.reset();
        result.improved = false;
        result.best = {};
    }
    return result;
}

ServicesStore::UnlockResult ServicesStore::RecordUnlock(std::string_view achievement, std::string_view utc) {
    UnlockResult result;
    if (!db_) {
        result.error = "the profile is not open";
        return result;
    }
    const int rc = InTransaction(
        [&](sqlite3* db) {
            Statement put(db,
                          "INSERT OR IGNORE INTO achievements (achievement, unlocked_utc) VALUES (?1, ?2)");
            if (!put.ok()) return put.prepareCode();
            int r;
            if ((r = put.BindText(1, achievement)) != SQLITE_OK) return r;
            if ((r = put.BindText(2, utc)) != SQLITE_OK) return r;
            if ((r = sqlite3_step(put.get())) != SQLITE_DONE) return r;
            result.first = sqlite3_changes(db) == 1;
            Statement find(db, "SELECT unlocked_utc FROM achievements WHERE achievement = ?1");
            if (!find.ok()) return find.prepareCode();
            if ((r = find.BindText(1, achievement)) != SQLITE_OK) return r;
            if ((r = StepOne(find)) != SQLITE_ROW) return r == SQLITE_DONE ? SQLITE_ERROR : r;
            result.record = Unlock{std::string(achievement), find.Text(0)};
            return SQLITE_OK;
        },
        result.error);
    result.ok = rc == SQLITE_OK;
    if (!result.ok) {
        result.first = false;
        result.record = {};
    }
    return result;
}

std::optional<ServicesStore::Best> ServicesStore::BestOf(std::string_view board) const {
    if (!db_) return std::nullopt;
    Statement find(db_, "SELECT best, best_utc FROM leaderboards WHERE board = ?1");
    if (!find.ok() || find.BindText(1, board) != SQLITE_OK || StepOne(find) != SQLITE_ROW)
        return std::nullopt;
    return Best{std::string(board), sqlite3_column_int64(find.get(), 0), find.Text(1)};
}

std::vector<ServicesStore::Best> ServicesStore::Bests() const {
    std::vector<Best> out;
    if (!db_) return out;
    Statement all(db_, "SELECT board, best, best_utc FROM leaderboards ORDER BY board");
    if (!all.ok()) return out;
    int rc;
    while ((rc = StepOne(all)) == SQLITE_ROW) {
        out.push_back({all.Text(0), sqlite3_column_int64(all.get(), 1), all.Text(2)});
    }
    if (rc != SQLITE_DONE) out.clear();
    return out;
}

std::vector<ServicesStore::Unlock> ServicesStore::Unlocks() const {
    std::vector<Unlock> out;
    if (!db_) return out;
    Statement all(db_, "SELECT achievement, unlocked_utc FROM achievements ORDER BY achievement");
    if (!all.ok()) return out;
    int rc;
    while ((rc = StepOne(all)) == SQLITE_ROW) out.push_back({all.Text(0), all.Text(1)});
    if (rc != SQLITE_DONE) out.clear();
    return out;
}

}  // namespace tc
