#pragma once
// The local games profile's store: one SQLite file beside the preference store holding the best
// score of each leaderboard and the first unlock of each achievement. Every write is its own
// transaction, so several processes may share the file: a score is kept only when it beats the
// best, and an achievement keeps the time of whichever report reached the file first.
//
// Schema (version 1, in PRAGMA user_version):
//   leaderboards (board TEXT PRIMARY KEY, best INTEGER, best_utc TEXT)
//   achievements (achievement TEXT PRIMARY KEY, unlocked_utc TEXT)
// Times are UTC, "YYYY-MM-DDTHH:MM:SSZ".
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct sqlite3;

namespace tc {

class ServicesStore {
  public:
    ServicesStore() = default;
    ~ServicesStore();
    ServicesStore(const ServicesStore&) = delete;
    ServicesStore& operator=(const ServicesStore&) = delete;

    // Opens (or creates) the store file. A file that is not a usable store is moved aside as
    // "<path>.corrupt-<UTC YYYYMMDD-HHMMSS>" with one log line naming both paths, and a fresh store
    // starts in its place. A folder that is not writable, or a file that cannot be written, is
    // left untouched: one log line, and the store stays closed. Returns open().
    bool Open(const std::string& path);
    void Close();
    bool open() const { return db_ != nullptr; }
    const std::string& path() const { return path_; }

    struct Best {
        std::string board;
        int64_t score = 0;
        std::string utc;  // when this best was set
    };
    struct Unlock {
        std::string achievement;
        std::string utc;  // the first unlock
    };

    struct ScoreResult {
        bool ok = false;             // false: nothing was written, error says why
        std::optional<Best> before;  // the best before this score (none for a new board)
        Best best;                   // the best after it
        bool improved = false;       // this score is the new best
        std::string error;
    };
    // Keeps score on board when the board has no score yet or score is higher than its best; an
    // equal or lower score changes nothing.
    ScoreResult SubmitScore(std::string_view board, int32_t score, std::string_view utc);

    struct UnlockResult {
        bool ok = false;
        bool first = false;  // this report made the record
        Unlock record;       // the record as stored (the first unlock's time)
        std::string error;
    };
    // Records the achievement unlocked at utc unless it is recorded already.
    UnlockResult RecordUnlock(std::string_view achievement, std::string_view utc);

    // What the file holds now (other processes' writes included), sorted by id; empty when the
    // store is closed or cannot be read.
    std::optional<Best> BestOf(std::string_view board) const;
    std::vector<Best> Bests() const;
    std::vector<Unlock> Unlocks() const;

    // The stored form of a time.
    static std::string FormatUtc(std::chrono::system_clock::time_point t);

  private:
    enum class OpenResult { kOk, kCorrupt, kUnusable };
    OpenResult OpenFile(const std::string& path, std::string& why);
    void CloseDb();
    // Runs work inside BEGIN IMMEDIATE ... COMMIT; rolls back when work or the commit fails.
    // Returns SQLITE_OK or the failing code; error gets the description.
    template <typename Work>
    int InTransaction(Work&& work, std::string& error);

    sqlite3* db_ = nullptr;
    std::string path_;
};

}  // namespace tc
