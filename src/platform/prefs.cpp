/*
 * Keeps integer and text settings in memory and writes them to a one-table SQLite file on request.
 * Open checks the file and loads it into values_, which the getters read; the setters change
 * values_ and record the same change in pending_, and Save replays pending_ in one transaction. A
 * damaged file is moved aside and a new one started. Without a usable file db_ stays null and the
 * store goes on in memory, with Save returning false while changes wait.
 */
#include "platform/prefs.h"

#include <sqlite3.h>
#include <unistd.h>

#include <climits>
#include <ctime>
#include <filesystem>
#include <system_error>
#include <utility>

#include "platform/log.h"
#include "platform/sqlite_file.h"

namespace platform {

namespace fs = std::filesystem;

namespace {

// One table of keys. The value column has no declared type, so SQLite keeps each value's own
// type (integer or text) and a text key never turns into a number.
constexpr const char* kCreateTable = "CREATE TABLE prefs (key TEXT PRIMARY KEY NOT NULL, value NOT NULL)";

using sqlite::Describe;
using sqlite::Exec;
using sqlite::FirstFinding;
using sqlite::IsCorruptCode;
using sqlite::MoveAside;
using sqlite::Statement;
using sqlite::Taken;
using sqlite::UnknownFormatVersion;
using sqlite::UtcStamp;

// SQLite creates the rollback journal beside the database, so a writable file in a read-only
// folder still could not be saved. A plain file name has an empty parent, which means the current
// folder.
bool DirWritable(const std::string& path) {
    fs::path dir = fs::path(path).parent_path();
    if (dir.empty()) dir = ".";
    return ::access(dir.c_str(), W_OK | X_OK) == 0;
}

}  // namespace

Prefs::~Prefs() {
    CloseDb();
}

// Leaves values_ and pending_ alone, so a store that loses its connection can still answer from
// memory.
void Prefs::CloseDb() {
    if (db_) sqlite3_close_v2(db_);
    db_ = nullptr;
}

// Unsaved changes are dropped, not written; a caller who wants them kept must call Save first.
void Prefs::Close() {
    CloseDb();
    path_.clear();
    values_.clear();
    pending_.clear();
    clearAll_ = false;
    saveFailed_ = false;
}

// The first free name wins: with stamp S, "p.corrupt-S", then "p.corrupt-S-1", then
// "p.corrupt-S-2".
std::string Prefs::AsideName(const std::string& path, const std::string& utcStamp) {
    const std::string base = path + ".corrupt-" + utcStamp;
    std::string name = base;
    for (int n = 1; Taken(name); ++n) name = base + "-" + std::to_string(n);
    return name;
}

// kCorrupt tells Open to move the file aside and try again, while kUnusable leaves the file where
// it is. Once db_ is set, a failure returns with the connection still open, and Open closes it.
Prefs::OpenResult Prefs::OpenFile(const std::string& path, std::string& why) {
    if (path.empty()) {
        // SQLite would quietly make a throw-away file for an empty name.
        why = "no file name";
        return OpenResult::kUnusable;
    }
    if (UnknownFormatVersion(path)) {
        why = "unknown file format version";
        return OpenResult::kCorrupt;
    }
    sqlite3* db = nullptr;
    int rc = sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (rc != SQLITE_OK) {
        why = Describe(db, rc);
        // A failed open usually still yields a handle, which must be closed here because db_ does
        // not hold it yet. Describe needs the handle, so it runs first.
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
    // From here on result codes can carry detail above the low byte, which is why the check below
    // masks with 0xff: 257 & 0xff is 1, SQLITE_ERROR.
    if ((rc = sqlite3_extended_result_codes(db, 1)) != SQLITE_OK) return fail(rc);
    // Waits up to two seconds for another connection's lock before reporting busy.
    if ((rc = sqlite3_busy_timeout(db, 2000)) != SQLITE_OK) return fail(rc);

    // The full structure check (the quick one misses a damaged free-page list, which only the
    // next write would trip over): a damaged page anywhere is found now, not in a Save later.
    {
        Statement check(db, "PRAGMA integrity_check");
        // The first read of the file: a schema SQLite cannot even parse is damage too.
        if (!check.ok()) return (check.prepareCode() & 0xff) == SQLITE_ERROR ? corrupt() : fail(check.prepareCode());
        rc = sqlite3_step(check.get());
        // The check reports at least one row even for a sound file, so finishing without a row
        // counts as damage.
        if (rc != SQLITE_ROW) return fail(rc == SQLITE_DONE ? SQLITE_CORRUPT : rc);
        const unsigned char* verdict = sqlite3_column_text(check.get(), 0);
        if (!verdict || std::string(reinterpret_cast<const char*>(verdict)) != "ok") {
            why = "damaged: " + FirstFinding(verdict ? reinterpret_cast<const char*>(verdict) : "");
            return OpenResult::kCorrupt;
        }
    }

    bool hasTable = false;
    {
        // Names are matched as SQLite matches them, regardless of case: a "PREFS" table is this
        // one, and making another beside it would fail.
        Statement find(db, "SELECT type FROM sqlite_master WHERE name = 'prefs' COLLATE NOCASE");
        if (!find.ok()) return fail(find.prepareCode());
        rc = sqlite3_step(find.get());
        if (rc == SQLITE_ROW) {
            const unsigned char* type = sqlite3_column_text(find.get(), 0);
            if (!type || std::string(reinterpret_cast<const char*>(type)) != "table") {
                why = "wrong schema: prefs is not a table";
                return OpenResult::kCorrupt;
            }
            hasTable = true;
        } else if (rc != SQLITE_DONE) {
            return fail(rc);
        }
    }
    if (!hasTable) {
        // SQLite falls back to read-only access when the file is write-protected. Testing for that
        // here gives a clear reason instead of a failed CREATE TABLE.
        if (sqlite3_db_readonly(db, "main") == 1) {
            why = "the file is read-only";
            return OpenResult::kUnusable;
        }
        if ((rc = Exec(db, kCreateTable)) != SQLITE_OK) return fail(rc);
    }

    // Filled apart from values_, so a read error halfway through does not leave a partial set of
    // settings behind.
    std::map<std::string, Value, std::less<>> loaded;
    {
        Statement select(db, "SELECT key, value FROM prefs");
        if (!select.ok()) {
            // A prefs table without our columns: not a store we can use.
            why = "wrong schema: " + Describe(db, select.prepareCode());
            return OpenResult::kCorrupt;
        }
        while ((rc = sqlite3_step(select.get())) == SQLITE_ROW) {
            sqlite3_stmt* s = select.get();
            if (sqlite3_column_type(s, 0) == SQLITE_NULL) continue;
            const char* k = reinterpret_cast<const char*>(sqlite3_column_text(s, 0));
            // The byte count is asked for after the text, so it measures the UTF-8 form, and
            // passing it explicitly keeps any zero bytes inside the key.
            std::string key(k ? k : "", static_cast<size_t>(sqlite3_column_bytes(s, 0)));
            // The stored type decides the type in memory, with no conversion. A skipped row stays
            // in the file until its key is set or deleted: 2147483648, one past INT_MAX, reads as
            // absent but is still there.
            switch (sqlite3_column_type(s, 1)) {
                case SQLITE_INTEGER: {
                    sqlite3_int64 v = sqlite3_column_int64(s, 1);
                    // Our ints are 32-bit; anything wider was not written by us and reads as absent.
                    if (v >= INT_MIN && v <= INT_MAX) loaded[key] = static_cast<int>(v);
                    break;
                }
                case SQLITE_TEXT: {
                    const char* t = reinterpret_cast<const char*>(sqlite3_column_text(s, 1));
                    loaded[key] = std::string(t ? t : "", static_cast<size_t>(sqlite3_column_bytes(s, 1)));
                    break;
                }
                default:
                    break;  // real numbers and blobs are not ours: the key reads as absent
            }
        }
        // The loop also ends on an error, and only SQLITE_DONE means that all rows were read.
        if (rc != SQLITE_DONE) return fail(rc);
    }
    // The checks below can still refuse the file, but the values stay: settings from a read-only
    // file remain readable in memory.
    values_ = std::move(loaded);

    // The rollback journal with full syncs: a crash in the middle of a Save leaves the last
    // committed state, restored from the journal by the next open.
    {
        Statement mode(db, "PRAGMA journal_mode = DELETE");
        if (!mode.ok()) return fail(mode.prepareCode());
        rc = sqlite3_step(mode.get());
        if (rc != SQLITE_ROW) return fail(rc == SQLITE_DONE ? SQLITE_ERROR : rc);
        const unsigned char* m = sqlite3_column_text(mode.get(), 0);
        if (!m || std::string(reinterpret_cast<const char*>(m)) != "delete") {
            why = "cannot use the rollback journal";
            return OpenResult::kUnusable;
        }
    }
    if ((rc = Exec(db, "PRAGMA synchronous = FULL")) != SQLITE_OK) return fail(rc);

    if (sqlite3_db_readonly(db, "main") == 1) {
        why = "the file is read-only";
        return OpenResult::kUnusable;
    }
    if (!DirWritable(path)) {
        why = "its folder is not writable";
        return OpenResult::kUnusable;
    }
    return OpenResult::kOk;
}

// Makes at most two attempts. If the fresh file opened after the move fails as well, whatever the
// reason, the store falls back to memory instead of moving files again.
bool Prefs::Open(const std::string& path) {
    Close();
    path_ = path;
    std::string why;
    OpenResult result = OpenFile(path, why);
    if (result == OpenResult::kCorrupt) {
        // The connection is closed before the move, so the file is not renamed under an open
        // handle.
        CloseDb();
        values_.clear();
        const std::string aside = AsideName(path, UtcStamp());
        std::string moveWhy;
        if (!MoveAside(path, aside, moveWhy)) {
            Log::Line("preference store " + path + " is not readable (" + why +
                          ") and cannot be moved aside to " + aside + " (" + moveWhy +
                          "); settings and progress are kept in memory only",
                      LogLevel::Warning);
            return false;
        }
        Log::Line("preference store " + path + " is not readable (" + why + "); moved it aside to " + aside +
                      " and started with defaults",
                  LogLevel::Warning);
        result = OpenFile(path, why);
    }
    if (result != OpenResult::kOk) {
        CloseDb();
        Log::Line("preference store " + path + " cannot be used (" + why +
                      "); settings and progress are kept in memory only",
                  LogLevel::Warning);
        return false;
    }
    return true;
}

// A key that holds text gives def, even for the text "12", although HasKey reports it as present.
int Prefs::GetInt(std::string_view key, int def) const {
    auto it = values_.find(key);
    if (it == values_.end()) return def;
    const int* v = std::get_if<int>(&it->second);
    return v ? *v : def;
}

std::string Prefs::GetString(std::string_view key, std::string_view def) const {
    auto it = values_.find(key);
    if (it == values_.end()) return std::string(def);
    const std::string* v = std::get_if<std::string>(&it->second);
    return v ? *v : std::string(def);
}

bool Prefs::HasKey(std::string_view key) const {
    return values_.find(key) != values_.end();
}

// pending_ holds one entry per key, so the last change wins: setting a key to 1 and then 2 writes
// only 2.
void Prefs::SetInt(std::string_view key, int value) {
    std::string k(key);
    values_.insert_or_assign(k, Value(value));
    pending_.insert_or_assign(std::move(k), Value(value));
}

void Prefs::SetString(std::string_view key, std::string_view value) {
    std::string k(key);
    values_.insert_or_assign(k, Value(std::string(value)));
    pending_.insert_or_assign(std::move(k), Value(std::string(value)));
}

// The empty optional tells Save to delete the row. It is recorded even when the key is not in
// values_, because the file may hold a row that loading skipped.
void Prefs::DeleteKey(std::string_view key) {
    auto it = values_.find(key);
    if (it != values_.end()) values_.erase(it);
    pending_.insert_or_assign(std::string(key), std::nullopt);
}

// Earlier pending changes are pointless once the table is emptied. Later ones collect in pending_
// and are applied after the wipe, so DeleteAll followed by SetInt("a", 1) leaves just that row.
void Prefs::DeleteAll() {
    values_.clear();
    pending_.clear();
    clearAll_ = true;
}

bool Prefs::Save() {
    if (!dirty()) return true;
    if (!db_) return false;

    int rc = SQLITE_OK;
    // Each failing path leaves its code in rc for the message below.
    auto run = [&]() -> bool {
        // Takes the write lock at the start, so a competing writer shows up here and not halfway
        // through the changes.
        if ((rc = Exec(db_, "BEGIN IMMEDIATE")) != SQLITE_OK) return false;
        if (clearAll_ && (rc = Exec(db_, "DELETE FROM prefs")) != SQLITE_OK) return false;
        Statement put(db_, "INSERT OR REPLACE INTO prefs (key, value) VALUES (?1, ?2)");
        Statement del(db_, "DELETE FROM prefs WHERE key = ?1");
        if (!put.ok() || !del.ok()) {
            rc = put.ok() ? del.prepareCode() : put.prepareCode();
            return false;
        }

        for (const auto& [key, change] : pending_) {
            sqlite3_stmt* s = change ? put.get() : del.get();
            // Both statements are reused from key to key, and SQLite refuses new bindings on a
            // stepped statement until it is reset.
            if ((rc = sqlite3_reset(s)) != SQLITE_OK) return false;
            if ((rc = sqlite3_clear_bindings(s)) != SQLITE_OK) return false;
            // The key is parameter 1 in both statements, so one bind serves either.
            rc = sqlite3_bind_text(s, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
            if (rc != SQLITE_OK) return false;
            if (change) {
                if (const int* i = std::get_if<int>(&*change)) {
                    rc = sqlite3_bind_int(s, 2, *i);
                } else {
                    const std::string& t = std::get<std::string>(*change);
                    rc = sqlite3_bind_text(s, 2, t.data(), static_cast<int>(t.size()), SQLITE_TRANSIENT);
                }
                if (rc != SQLITE_OK) return false;
            }
            // Neither statement returns rows, so SQLITE_DONE is success, also when the key to
            // delete has no row.
            if ((rc = sqlite3_step(s)) != SQLITE_DONE) return false;
        }
        return (rc = Exec(db_, "COMMIT")) == SQLITE_OK;
    };

    if (!run()) {
        // Taken before the ROLLBACK, which would replace the connection's error message.
        std::string why = Describe(db_, rc);
        // A failed COMMIT can leave the transaction open; nothing of it may stick.
        if (!sqlite3_get_autocommit(db_) && Exec(db_, "ROLLBACK") != SQLITE_OK) {
            // The connection is stuck inside a transaction: every later Save would fail too.
            CloseDb();
            Log::Line("preference store " + path_ + " could not be saved (" + why +
                          "); settings and progress are kept in memory only",
                      LogLevel::Warning);
            return false;
        }
        // Only the first of a run of failures is logged; a successful Save or a Close arms the
        // message again.
        if (!saveFailed_)
            Log::Line("preference store " + path_ + " could not be saved (" + why + ")", LogLevel::Warning);
        saveFailed_ = true;
        return false;
    }
    // Cleared only after the commit. After a failure the changes stay pending, and the next Save
    // tries them all again.
    pending_.clear();
    clearAll_ = false;
    saveFailed_ = false;
    sqlite::Committed();
    return true;
}

}  // namespace platform
