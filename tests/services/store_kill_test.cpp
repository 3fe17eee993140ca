// Both stores killed in the middle of their writes: a child keeps saving preference keys and
// services records and reports each save that returned through a pipe; the parent kills it with
// SIGKILL at a random moment, a hundred times over the same files. After every kill both stores
// open without being moved aside, pass SQLite's full integrity check, and hold every save that
// was reported, and of a save that was cut off either all or nothing.
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "../support/quiet_log_test.h"
#include "../support/temp_dir.h"
#include "platform/log.h"
#include "platform/prefs.h"
#include "services/services_store.h"

namespace tc {
namespace {

constexpr int kRounds = 100;
constexpr int kKeysPerSave = 6;
constexpr int32_t kRoundScale = 100000;  // a save's number in its round, below this
constexpr const char* kUtc = "2024-06-01T12:00:00Z";

struct Report {
    int32_t store;  // 0: a preference Save returned true; 1: a services score and unlock were written
    int32_t save;
};

std::string Key(int round, int save, int j) {
    return "r" + std::to_string(round) + "s" + std::to_string(save) + "k" + std::to_string(j);
}
std::string Value(int round, int save, int j) {
    // Long enough that a save spans several pages, and different for every key.
    return Key(round, save, j) + ":" + std::string(150 + j * 40, char('a' + (round + save + j) % 26));
}
std::string Unlock(int round, int save) {
    return "r" + std::to_string(round) + "u" + std::to_string(save);
}

// The child: saves until it is killed. Save s of round r writes kKeysPerSave keys, deletes the
// first key of save s - 1 and sets "lastSave"; then one score and one unlock in the services store.
[[noreturn]] void KeepSaving(int round, const std::string& prefsPath, const std::string& servicesPath, int out) {
    platform::Log::SetEcho(false);
    platform::Prefs prefs;
    if (!prefs.Open(prefsPath)) _exit(2);
    ServicesStore services;
    if (!services.Open(servicesPath)) _exit(3);
    for (int s = 0; s < kRoundScale; ++s) {
        for (int j = 0; j < kKeysPerSave; ++j) prefs.SetString(Key(round, s, j), Value(round, s, j));
        if (s > 0) prefs.DeleteKey(Key(round, s - 1, 0));
        prefs.SetInt("lastSave", round * kRoundScale + s);
        if (!prefs.Save()) _exit(4);
        Report r{0, s};
        if (write(out, &r, sizeof r) != sizeof r) _exit(5);
        if (!services.SubmitScore("endless", round * kRoundScale + s, kUtc).ok) _exit(6);
        if (!services.RecordUnlock(Unlock(round, s), kUtc).ok) _exit(7);
        r.store = 1;
        if (write(out, &r, sizeof r) != sizeof r) _exit(8);
    }
    _exit(9);
}

std::string IntegrityCheck(const std::string& path) {
    sqlite3* db = nullptr;
    std::string verdict = "cannot open";
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &st, nullptr) == SQLITE_OK &&
            sqlite3_step(st) == SQLITE_ROW) {
            verdict = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
        } else {
            verdict = sqlite3_errmsg(db);
        }
        sqlite3_finalize(st);
    }
    sqlite3_close_v2(db);
    return verdict;
}

bool HasJournal(const std::string& path) {
    std::error_code ec;
    const auto size = std::filesystem::file_size(path + "-journal", ec);
    return !ec && size > 0;
}

class StoreKillTest : public testsupport::QuietLogTest {
  protected:
    void SetUp() override {
        QuietLogTest::SetUp();
        ASSERT_FALSE(dir.path().empty());
    }
    // In memory where there is a memory file system: a SIGKILL loses no written page either way,
    // and without waiting on the disk the child gets through many saves before each kill.
    testsupport::TempDir dir{"tilecrypt-kill", testsupport::TempDir::kMemory};
};

TEST_F(StoreKillTest, KilledMidWriteLosesNothingThatWasSaved) {
    const std::string prefsPath = dir / "prefs.db", servicesPath = dir / "services.sqlite";
    std::mt19937 rng(20240601);
    // Mostly within the first few saves, sometimes before the stores are even open.
    std::uniform_int_distribution<int> delayUs(0, 12000);
    std::vector<int> committed(kRounds, -1);  // per round: the last preference save in the file
    int kills = 0, saves = 0, cutOff = 0;

    for (int round = 0; round < kRounds; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        int fds[2];
        ASSERT_EQ(pipe(fds), 0);
        const int delay = round % 10 == 0 ? round / 10 * 50 : delayUs(rng);
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            close(fds[0]);
            KeepSaving(round, prefsPath, servicesPath, fds[1]);
        }
        close(fds[1]);
        const timespec pause{0, long(delay) * 1000};
        nanosleep(&pause, nullptr);
        ASSERT_EQ(kill(child, SIGKILL), 0);
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status)) << "the child stopped by itself with status " << WEXITSTATUS(status);
        ++kills;

        int lastPrefs = -1, lastServices = -1;
        Report r;
        while (read(fds[0], &r, sizeof r) == sizeof r) (r.store == 0 ? lastPrefs : lastServices) = r.save;
        close(fds[0]);
        saves += lastPrefs + 1;
        // A journal left beside a store: the kill came in the middle of one of its writes.
        if (HasJournal(prefsPath) || HasJournal(servicesPath)) ++cutOff;

        platform::Prefs prefs;
        ASSERT_TRUE(prefs.Open(prefsPath));
        ServicesStore services;
        ASSERT_TRUE(services.Open(servicesPath));
        ASSERT_TRUE(platform::Log::Lines().empty()) << platform::Log::Lines()[0];
        ASSERT_EQ(IntegrityCheck(prefsPath), "ok");
        ASSERT_EQ(IntegrityCheck(servicesPath), "ok");

        // The save cut off by the kill may have reached the file whole, never in part.
        const int last = prefs.GetInt("lastSave", -1);
        const int lastHere = last / kRoundScale == round ? last % kRoundScale : -1;
        ASSERT_TRUE(lastHere == lastPrefs || lastHere == lastPrefs + 1)
            << "reported save " << lastPrefs << ", the file holds save " << lastHere;
        committed[round] = lastHere;
        for (int rr = 0; rr <= round; ++rr) {
            for (int s = 0; s <= committed[rr] + 1; ++s) {
                for (int j = 0; j < kKeysPerSave; ++j) {
                    const bool want = s <= committed[rr] && (j > 0 || s == committed[rr]);
                    ASSERT_EQ(prefs.HasKey(Key(rr, s, j)), want) << Key(rr, s, j);
                    if (want) {
                        ASSERT_EQ(prefs.GetString(Key(rr, s, j)), Value(rr, s, j)) << Key(rr, s, j);
                    }
                }
            }
        }

        // Unlocks of this round: save 0 up to the last reported one, and perhaps the one after.
        const std::vector<ServicesStore::Unlock> stored = services.Unlocks();
        int unlocks = 0;
        for (const ServicesStore::Unlock& u : stored) {
            if (u.achievement.rfind("r" + std::to_string(round) + "u", 0) == 0) ++unlocks;
        }
        ASSERT_TRUE(unlocks == lastServices + 1 || unlocks == lastServices + 2)
            << "reported " << lastServices + 1 << " unlocks, the file holds " << unlocks;
        for (int s = 0; s <= lastServices; ++s) {
            bool found = false;
            for (const ServicesStore::Unlock& u : stored) found = found || u.achievement == Unlock(round, s);
            ASSERT_TRUE(found) << Unlock(round, s);
        }
        if (lastServices >= 0) {
            const auto best = services.BestOf("endless");
            ASSERT_TRUE(best.has_value());
            EXPECT_GE(best->score, round * kRoundScale + lastServices);
        }
    }
    EXPECT_EQ(kills, kRounds);
    EXPECT_GT(saves, 0) << "no save finished before its kill";
    EXPECT_GT(cutOff, 0) << "no kill came in the middle of a write";
    std::printf("%d kills, %d preference saves reported, %d kills in the middle of a write\n", kills, saves, cutOff);
}

}  // namespace
}  // namespace tc
