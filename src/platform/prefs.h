#pragma once
// The preference store: ints and texts by key, kept in one SQLite table. Reads and writes work on
// memory; Save() flushes every write since the last Save in one transaction, so the file always
// holds the last committed state, even after a crash in the middle of a Save.
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

struct sqlite3;

namespace platform {

class Prefs {
  public:
    Prefs() = default;
    ~Prefs();  // unsaved writes are dropped, as when the process dies
    Prefs(const Prefs&) = delete;
    Prefs& operator=(const Prefs&) = delete;

    // Opens (or creates) the store file and reads every key. A file that is not a usable store is
    // moved aside as "<path>.corrupt-<UTC YYYYMMDD-HHMMSS>" (one log line names both paths) and a
    // fresh store starts in its place. When no file can be used at all (folder not writable, file
    // read-only) the values live in memory only: one log line, and persistent() is false.
    // Returns persistent(). Any store open before is closed first, its unsaved writes dropped.
    bool Open(const std::string& path);
    void Close();

    // Absent keys and keys of the other type give def.
    int GetInt(std::string_view key, int def = 0) const;
    std::string GetString(std::string_view key, std::string_view def = {}) const;
    bool HasKey(std::string_view key) const;

    // A key holds one type; setting the other type replaces it.
    void SetInt(std::string_view key, int value);
    void SetString(std::string_view key, std::string_view value);
    void DeleteKey(std::string_view key);
    void DeleteAll();

    // Writes the pending changes in one transaction. False when nothing could be written (the
    // changes stay pending for the next Save); true when there was nothing to write.
    bool Save();

    bool persistent() const { return db_ != nullptr; }
    bool dirty() const { return clearAll_ || !pending_.empty(); }
    const std::string& path() const { return path_; }

    // The file name a corrupt store at path is moved to, stamped utcStamp ("YYYYMMDD-HHMMSS");
    // a name already taken gets "-1", "-2", ... added.
    static std::string AsideName(const std::string& path, const std::string& utcStamp);

  private:
    using Value = std::variant<int, std::string>;
    enum class OpenResult { kOk, kCorrupt, kUnusable };
    OpenResult OpenFile(const std::string& path, std::string& why);
    void CloseDb();

    sqlite3* db_ = nullptr;
    std::string path_;
    std::map<std::string, Value, std::less<>> values_;
    // Changes since the last Save: a value to write, or nullopt to delete the key.
    std::map<std::string, std::optional<Value>, std::less<>> pending_;
    bool clearAll_ = false;
    bool saveFailed_ = false;  // the last Save failed; only the first failure in a row is logged
};

}  // namespace platform
