/*
 * Checks a key-value store kept in a SQLite file. Writes gather in memory, Save commits them, and
 * a second Prefs opened on the same path shows what really reached the file. Damaged stores are
 * made by changing the bytes of a good one, while crashes and refused commits come from SQLite
 * commit hooks, installed through an auto extension that applies to connections opened after it is
 * registered. The fixture gives each test a fresh folder and an empty log, so tests can count both
 * the files left behind and the lines logged. The last test covers the choice of the data folder
 * instead.
 */
#include "platform/prefs.h"

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/log.h"
#include "platform/paths.h"
#include "platform/sqlite_file.h"

#include "../support/temp_dir.h"

namespace platform {
namespace {

namespace fs = std::filesystem;

// A fresh folder per test, removed afterwards.
struct TempDir : testsupport::TempDir {
    TempDir() : testsupport::TempDir("tilecrypt-prefs") {}
};

// Binary mode keeps the bytes exact, so results can be compared with ==. A file that cannot be
// opened reads as an empty string.
std::string ReadBytes(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteBytes(const std::string& file, const std::string& bytes) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out << bytes;
}

// Directory order is unspecified, so the names are sorted. That puts "prefs.db" ahead of
// "prefs.db.corrupt-..." and lets tests index the result.
std::vector<std::string> Entries(const std::string& dir) {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

class PrefsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // A fatal failure in SetUp keeps the test body from running, so no test works with an
        // empty folder path.
        ASSERT_FALSE(dir.path().empty());
        Log::SetEcho(false);
        Log::Clear();
    }
    void TearDown() override {
        Log::Clear();
        Log::SetEcho(true);
    }
    TempDir dir;
    // Must stay declared after dir, because members are initialised in declaration order and this
    // one is built from it.
    std::string file = dir / "prefs.db";
};

TEST_F(PrefsTest, SavedValuesOutliveTheProcessUnsavedOnesDoNot) {
    pid_t child = fork();
    ASSERT_GE(child, 0);
    // The child leaves only through _exit, which runs no destructors, so nothing can write the
    // unsaved value on the way out and the child never runs on into the other tests. Its exit code
    // tells the parent which step failed: 2 for Open, 3 for Save.
    if (child == 0) {
        Log::SetEcho(false);
        Prefs p;
        if (!p.Open(file)) _exit(2);
        p.SetInt("roomBest", 12);
        p.SetInt("lastPlayed", -1);
        p.SetString("checkpointStart", "(3,12)");
        p.SetString("TUTORIALzarp1 basic movement", "not an int");
        p.SetInt("TUTORIALzarp1 basic movement", 2);  // the later type wins
        // Quotes and SQL text in a key or value must be stored as plain data. Pasted into a
        // statement, this key would end the string early.
        p.SetString("'); DROP TABLE prefs; --", "it's \"quoted\"");
        if (!p.Save()) _exit(3);
        p.SetInt("coinsBest", 5);  // never saved: lost with the process
        _exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    ASSERT_EQ(WEXITSTATUS(status), 0);

    Prefs p;
    ASSERT_TRUE(p.Open(file));
    EXPECT_EQ(p.GetInt("roomBest", 0), 12);
    // The default differs from the stored -1, so a missing key cannot pass for a saved one.
    EXPECT_EQ(p.GetInt("lastPlayed", 7), -1);
    EXPECT_EQ(p.GetString("checkpointStart", ""), "(3,12)");
    EXPECT_EQ(p.GetInt("TUTORIALzarp1 basic movement", 0), 2);
    EXPECT_EQ(p.GetString("'); DROP TABLE prefs; --", ""), "it's \"quoted\"");
    EXPECT_FALSE(p.HasKey("coinsBest"));
    EXPECT_EQ(p.GetInt("coinsBest", 0), 0);
    EXPECT_TRUE(Log::Lines().empty());
}

TEST_F(PrefsTest, WritesStayInMemoryUntilSave) {
    Prefs a;
    ASSERT_TRUE(a.Open(file));
    a.SetInt("keep", 1);
    a.SetInt("drop", 1);
    ASSERT_TRUE(a.Save());

    a.SetInt("keep", 2);
    a.SetString("fresh", "x");
    a.DeleteKey("drop");
    // Reads see the pending writes...
    EXPECT_EQ(a.GetInt("keep", 0), 2);
    EXPECT_EQ(a.GetString("fresh", ""), "x");
    EXPECT_FALSE(a.HasKey("drop"));
    EXPECT_TRUE(a.dirty());

    // ...but the file does not, until Save.
    Prefs b;
    // A second store reads the file as the first Save left it, with keep at 1 and drop still
    // there.
    ASSERT_TRUE(b.Open(file));
    EXPECT_EQ(b.GetInt("keep", 0), 1);
    EXPECT_FALSE(b.HasKey("fresh"));
    EXPECT_EQ(b.GetInt("drop", 0), 1);

    ASSERT_TRUE(a.Save());
    EXPECT_FALSE(a.dirty());
    // Opening the same object again must replace what it held with the newly committed state.
    ASSERT_TRUE(b.Open(file));
    EXPECT_EQ(b.GetInt("keep", 0), 2);
    EXPECT_EQ(b.GetString("fresh", ""), "x");
    EXPECT_FALSE(b.HasKey("drop"));

    // Order matters here: the wipe covers the keys set before it, while "after" is set later and
    // must survive. Until Save, the file still holds keep.
    a.DeleteAll();
    a.SetInt("after", 3);
    EXPECT_FALSE(a.HasKey("keep"));
    ASSERT_TRUE(b.Open(file));
    EXPECT_TRUE(b.HasKey("keep"));
    ASSERT_TRUE(a.Save());
    ASSERT_TRUE(b.Open(file));
    EXPECT_FALSE(b.HasKey("keep"));
    EXPECT_FALSE(b.HasKey("fresh"));
    EXPECT_EQ(b.GetInt("after", 0), 3);
}

TEST_F(PrefsTest, EachKeyKeepsItsTypeAcrossReopen) {
    {
        Prefs p;
        ASSERT_TRUE(p.Open(file));
        p.SetString("previousModeSelected", "12");  // a text that looks like a number
        p.SetInt("muteSfx", 1);
        p.SetString("checkpointStart", "");
        ASSERT_TRUE(p.Save());
    }
    Prefs p;
    ASSERT_TRUE(p.Open(file));
    // A getter of the other type returns its default and converts nothing: the text "12" read as
    // an int gives -5, and the int 1 read as a text gives "def".
    EXPECT_EQ(p.GetInt("previousModeSelected", -5), -5);
    EXPECT_EQ(p.GetString("previousModeSelected", "TUTORIAL"), "12");
    EXPECT_EQ(p.GetString("muteSfx", "def"), "def");
    EXPECT_EQ(p.GetInt("muteSfx", 0), 1);
    EXPECT_TRUE(p.HasKey("checkpointStart"));  // an empty text is a value, not an absence
    EXPECT_EQ(p.GetString("checkpointStart", "def"), "");
}

// How the broken file is made from a good store of some size.
struct Damage {
    const char* name;
    // Gets all bytes of the good store and returns the whole content of the broken file. Makers
    // that need no good bytes ignore the argument.
    std::string (*make)(const std::string& good);
};

const Damage kDamages[] = {
    {"garbage", [](const std::string& good) { return std::string(good.size(), '\x5a'); }},
    {"text file", [](const std::string&) { return std::string("muteSfx=1\nroomBest=9\n"); }},
    {"cut in the header", [](const std::string& good) { return good.substr(0, 60); }},
    {"cut after the first pages", [](const std::string& good) { return good.substr(0, 3 * 4096); }},
    // Page 3 is the key index; the table pages still read, only a full check finds this.
    {"key index scrambled",
     [](const std::string& good) {
         std::string bad = good;
         // With pages of 4096 bytes, page 3 covers offsets 8192 to 12287. Its first 8 bytes are
         // left alone, then every fifth byte is changed; XOR with a nonzero value is sure to alter
         // each one it touches.
         for (size_t i = 2 * 4096 + 8; i < 3 * 4096; i += 5) bad[i] = static_cast<char>(bad[i] ^ 0x33);
         return bad;
     }},
    // SQLite opens a file of an unknown write version read-only: it could never be saved to.
    {"unknown write version",
     [](const std::string& good) {
         std::string bad = good;
         bad[18] = 3;
         return bad;
     }},
    // Found by fuzzing: a schema format no SQLite knows (SQLite reads the low byte), and a free
    // page list pointing nowhere, which the quick structure check passes and the next Save trips
    // over.
    {"unknown schema format",
     [](const std::string& good) {
         std::string bad = good;
         // The schema format is a big-endian number of four bytes at offset 44, so byte 47 is its
         // low byte.
         bad[47] = 0x1b;
         return bad;
     }},
    {"free page list damaged",
     [](const std::string&) { return ReadBytes(TILECRYPT_FIXTURES "/fuzz/prefs/free_list_damaged.db"); }},
    {"pages scrambled",
     [](const std::string& good) {
         std::string bad = good;
         // Starts 16 bytes into page 2, so the file header and the rest of page 1 stay intact and
         // the damage shows only in later pages.
         for (size_t i = 4096 + 16; i < bad.size(); i += 7) bad[i] = static_cast<char>(bad[i] ^ 0x5b);
         return bad;
     }},
};

TEST_F(PrefsTest, UnreadableFileIsMovedAsideAndDefaultsServed) {
    std::string good;
    {
        // Enough keys to fill several pages, like a long-played store.
        Prefs p;
        ASSERT_TRUE(p.Open(file));
        // The values alone come to 300 * 100 = 30000 bytes, well above the 20480 asked for below.
        // The damages need that size: one cuts the file after page 3 and another scrambles page 3.
        for (int i = 0; i < 300; ++i) p.SetString("key" + std::to_string(i), std::string(100, 'v'));
        p.SetInt("roomBest", 40);
        ASSERT_TRUE(p.Save());
        p.Close();
        good = ReadBytes(file);
        ASSERT_GT(good.size(), 5u * 4096);
    }
    for (const Damage& damage : kDamages) {
        SCOPED_TRACE(damage.name);
        // A folder for each damage keeps the count of two entries below exact.
        TempDir d;
        const std::string path = d / "prefs.db";
        const std::string bad = damage.make(good);
        WriteBytes(path, bad);
        Log::Clear();

        Prefs p;
        // Open still succeeds, because a new store takes the place of the broken one and can be
        // saved to.
        EXPECT_TRUE(p.Open(path));
        EXPECT_TRUE(p.persistent());
        EXPECT_EQ(p.GetInt("roomBest", 0), 0);
        EXPECT_FALSE(p.HasKey("key1"));

        std::vector<std::string> names = Entries(d.path());
        ASSERT_EQ(names.size(), 2u);  // the fresh store and the aside file
        EXPECT_EQ(names[0], "prefs.db");
        ASSERT_EQ(names[1].rfind("prefs.db.corrupt-", 0), 0u) << names[1];
        const std::string stamp = names[1].substr(std::string("prefs.db.corrupt-").size());
        // The stamp has eight digits, a dash at index 8 and six more digits, as in
        // 20240102-030405, which makes 15 characters.
        EXPECT_EQ(stamp.size(), 15u) << stamp;
        EXPECT_EQ(stamp[8], '-') << stamp;
        const std::string aside = d / names[1];
        // The broken file must be kept byte for byte, so that whatever it still holds is not lost.
        EXPECT_EQ(ReadBytes(aside), bad);

        std::vector<std::string> lines = Log::Lines();
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_EQ(lines[0].find('\n'), std::string::npos) << lines[0];
        // The space after the path matters: the aside name begins with the same path, so without
        // it that name alone would satisfy this check.
        EXPECT_NE(lines[0].find(path + " "), std::string::npos) << lines[0];
        EXPECT_NE(lines[0].find(aside), std::string::npos) << lines[0];

        // The fresh store works.
        p.SetInt("roomBest", 3);
        ASSERT_TRUE(p.Save());
        Prefs again;
        ASSERT_TRUE(again.Open(path));
        EXPECT_EQ(again.GetInt("roomBest", 0), 3);
    }
}

TEST_F(PrefsTest, StoreWithAnotherSchemaIsMovedAside) {
    {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
        // The database itself is sound and the table has the expected name; only its columns
        // differ. A check for damage alone would let it through.
        ASSERT_EQ(
            sqlite3_exec(db, "CREATE TABLE prefs (name TEXT, data BLOB); INSERT INTO prefs VALUES ('a', 'b')",
                         nullptr, nullptr, nullptr),
            SQLITE_OK);
        sqlite3_close(db);
    }
    const std::string before = ReadBytes(file);
    Prefs p;
    EXPECT_TRUE(p.Open(file));
    EXPECT_FALSE(p.HasKey("a"));
    ASSERT_EQ(Log::Lines().size(), 1u);
    std::vector<std::string> names = Entries(dir.path());
    ASSERT_EQ(names.size(), 2u);
    EXPECT_EQ(ReadBytes(dir / names[1]), before);
}

// Found by fuzzing: SQLite's table names are blind to case, so a table spelt "prEfs" is the
// store's own table (making a "prefs" beside it fails): it is read, not given up on.
TEST_F(PrefsTest, AStoreWhoseTableNameDiffersInCaseKeepsItsKeys) {
    {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
        ASSERT_EQ(sqlite3_exec(db,
                               "CREATE TABLE prEfs (key TEXT PRIMARY KEY NOT NULL, value NOT NULL);"
                               "INSERT INTO prEfs VALUES ('roomBest', 12)",
                               nullptr, nullptr, nullptr),
                  SQLITE_OK);
        sqlite3_close(db);
    }
    Prefs p;
    ASSERT_TRUE(p.Open(file));
    EXPECT_TRUE(p.persistent());
    EXPECT_EQ(p.GetInt("roomBest", 0), 12);
    EXPECT_TRUE(Log::Lines().empty());
    // A single entry means that nothing was moved aside.
    EXPECT_EQ(Entries(dir.path()).size(), 1u);
    // Saving must work on the table under its odd spelling too, not just reading.
    p.SetInt("roomBest", 13);
    ASSERT_TRUE(p.Save());
    Prefs again;
    ASSERT_TRUE(again.Open(file));
    EXPECT_EQ(again.GetInt("roomBest", 0), 13);
}

TEST_F(PrefsTest, AsideNameNeverReusesATakenName) {
    // A fixed stamp makes the names predictable. AsideName only picks a name, so the test creates
    // each file itself to make that name taken, and the suffix counts up from 1.
    const std::string stamp = "20240102-030405";
    EXPECT_EQ(Prefs::AsideName(file, stamp), file + ".corrupt-20240102-030405");
    WriteBytes(file + ".corrupt-20240102-030405", "old");
    EXPECT_EQ(Prefs::AsideName(file, stamp), file + ".corrupt-20240102-030405-1");
    WriteBytes(file + ".corrupt-20240102-030405-1", "older");
    EXPECT_EQ(Prefs::AsideName(file, stamp), file + ".corrupt-20240102-030405-2");
}

// Every connection the crashing child opens spills its page cache early and dies the moment it
// is about to commit, so the file is left half-written with its journal beside it.
int DieOnCommit(void*) {
    // Leaving at once gives SQLite no chance to roll back or remove its journal. Code 0 marks this
    // as the expected end of the child.
    _exit(0);
}
int CrashyConnection(sqlite3* db, char**, const sqlite3_api_routines*) {
    // With room for one page, SQLite has to write changed pages to the file before the commit.
    // With a roomy cache the file could still be untouched when the hook runs, and there would be
    // nothing to recover.
    if (sqlite3_exec(db, "PRAGMA cache_size = 1", nullptr, nullptr, nullptr) != SQLITE_OK) _exit(5);
    sqlite3_commit_hook(db, DieOnCommit, nullptr);
    return SQLITE_OK;
}

TEST_F(PrefsTest, CrashInTheMiddleOfASaveLeavesTheLastCommittedState) {
    {
        // The store is created before the child starts, as a commit made while creating it would
        // set off the hook too early.
        Prefs p;
        ASSERT_TRUE(p.Open(file));
        p.SetInt("roomBest", 7);
        ASSERT_TRUE(p.Save());
    }
    const std::string committed = ReadBytes(file);
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        Log::SetEcho(false);
        // Registered after the fork, so it exists in the child alone and the parent's later
        // connections are not affected.
        sqlite3_auto_extension(reinterpret_cast<void (*)(void)>(CrashyConnection));
        Prefs p;
        if (!p.Open(file)) _exit(2);
        p.SetInt("roomBest", 99);
        // 400 values of 200 bytes make 80000 bytes, far more than the one cached page can hold.
        for (int i = 0; i < 400; ++i) p.SetString("junk" + std::to_string(i), std::string(200, 'j'));
        p.Save();
        _exit(3);  // the commit hook should have ended the process
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    ASSERT_EQ(WEXITSTATUS(status), 0);
    // These two checks prove that the child died in the middle of writing: the journal is still
    // there and the file has already changed. Without them the test could pass with no recovery at
    // all.
    ASSERT_TRUE(fs::exists(file + "-journal"));
    ASSERT_NE(ReadBytes(file), committed);

    Prefs p;
    ASSERT_TRUE(p.Open(file));
    // SQLite rolls the half-written file back from the journal when it is next read, so 7 returns,
    // the journal goes away and the store is not taken for a broken one.
    EXPECT_EQ(p.GetInt("roomBest", 0), 7);
    EXPECT_FALSE(p.HasKey("junk0"));
    EXPECT_TRUE(Log::Lines().empty());
    EXPECT_EQ(Entries(dir.path()), std::vector<std::string>{"prefs.db"});
}

// A connection whose commits fail while refuseCommits is set, as on a full disk.
bool refuseCommits = false;
int RefuseWhenAsked(void*) {
    // A nonzero result makes SQLite turn the commit into a rollback.
    return refuseCommits ? 1 : 0;
}
int RefusingConnection(sqlite3* db, char**, const sqlite3_api_routines*) {
    sqlite3_commit_hook(db, RefuseWhenAsked, nullptr);
    return SQLITE_OK;
}

TEST_F(PrefsTest, AFailedSaveKeepsItsWritesForTheNextOne) {
    Prefs p;
    ASSERT_EQ(sqlite3_auto_extension(reinterpret_cast<void (*)(void)>(RefusingConnection)), SQLITE_OK);
    const bool opened = p.Open(file);
    // Cancelled right after Open, so p's connection keeps the hook while reader's never gets it.
    // The result of Open is asserted only after this, because an early return would leave the
    // extension registered for later tests.
    sqlite3_cancel_auto_extension(reinterpret_cast<void (*)(void)>(RefusingConnection));
    ASSERT_TRUE(opened);
    p.SetInt("totalCoins", 30);
    ASSERT_TRUE(p.Save());

    refuseCommits = true;
    // The last write to a key counts: 30 in the file becomes 25 and then a deletion, and this must
    // still hold when the writes are kept for a later Save.
    p.SetInt("totalCoins", 25);
    p.DeleteKey("totalCoins");
    p.SetString("checkpointStart", "(1,2)");
    EXPECT_FALSE(p.Save());
    EXPECT_FALSE(p.Save());
    EXPECT_EQ(Log::Lines().size(), 1u);  // one line for a run of failures
    EXPECT_TRUE(p.dirty());
    // A refused commit does not turn the store into a memory-only one, so a later Save can still
    // succeed.
    EXPECT_TRUE(p.persistent());
    Prefs reader;
    ASSERT_TRUE(reader.Open(file));
    EXPECT_EQ(reader.GetInt("totalCoins", 0), 30);
    EXPECT_FALSE(reader.HasKey("checkpointStart"));

    refuseCommits = false;
    // Nothing is set again before this call, so what it writes can only be the writes kept from
    // the failed saves.
    ASSERT_TRUE(p.Save());
    EXPECT_FALSE(p.dirty());
    ASSERT_TRUE(reader.Open(file));
    EXPECT_FALSE(reader.HasKey("totalCoins"));
    EXPECT_EQ(reader.GetString("checkpointStart", ""), "(1,2)");
}

// The browser build copies the save folder to lasting storage when a store commits: the listener
// hears each Save that wrote something, and neither an empty one nor one that failed.
TEST_F(PrefsTest, TheCommitListenerHearsOnlySavesThatWrote) {
    int heard = 0;
    sqlite::SetCommitListener([&] { ++heard; });
    // The listener refers to the local heard, so it must be removed before heard goes away, even
    // when an ASSERT returns early. Declared after heard, this guard is destroyed first.
    struct Unset {
        ~Unset() { sqlite::SetCommitListener({}); }
    } unset;
    Prefs p;
    ASSERT_EQ(sqlite3_auto_extension(reinterpret_cast<void (*)(void)>(RefusingConnection)), SQLITE_OK);
    const bool opened = p.Open(file);
    sqlite3_cancel_auto_extension(reinterpret_cast<void (*)(void)>(RefusingConnection));
    ASSERT_TRUE(opened);
    EXPECT_EQ(heard, 0) << "opening is no commit";
    p.SetInt("totalCoins", 30);
    ASSERT_TRUE(p.Save());
    EXPECT_EQ(heard, 1);
    ASSERT_TRUE(p.Save());
    EXPECT_EQ(heard, 1) << "nothing to write";
    refuseCommits = true;
    p.SetInt("totalCoins", 31);
    // EXPECT rather than ASSERT, since the flag is global and has to be lowered on the next line
    // whatever Save returned.
    EXPECT_FALSE(p.Save());
    refuseCommits = false;
    EXPECT_EQ(heard, 1) << "a failed save";
    // The 31 from the failed save is still pending, so this Save has something to write and is the
    // second one heard.
    ASSERT_TRUE(p.Save());
    EXPECT_EQ(heard, 2);
}

TEST_F(PrefsTest, WithoutAUsableFileTheGameRunsOnMemory) {
    WriteBytes(dir / "not-a-folder", "x");
    fs::create_directories(dir / "a-folder.db");
    // Three kinds of unusable path: a parent that is a plain file, a folder where the file should
    // be, and no path at all.
    const std::string paths[] = {dir / "not-a-folder/prefs.db", dir / "a-folder.db", ""};
    for (const std::string& path : paths) {
        SCOPED_TRACE(path);
        Log::Clear();
        Prefs p;
        EXPECT_FALSE(p.Open(path));
        EXPECT_FALSE(p.persistent());
        std::vector<std::string> lines = Log::Lines();
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_NE(lines[0].find(path), std::string::npos) << lines[0];
        EXPECT_NE(lines[0].find("memory only"), std::string::npos) << lines[0];

        p.SetInt("muteMusic", 1);
        EXPECT_EQ(p.GetInt("muteMusic", 0), 1);
        // Save reports failure because nothing can last, yet the value stays readable for the rest
        // of the run.
        EXPECT_FALSE(p.Save());
        EXPECT_EQ(p.GetInt("muteMusic", 0), 1);
    }
    // Nothing was moved or written.
    EXPECT_EQ(ReadBytes(dir / "not-a-folder"), "x");
    EXPECT_EQ(Entries(dir.path()), (std::vector<std::string>{"a-folder.db", "not-a-folder"}));
    EXPECT_TRUE(fs::is_empty(dir / "a-folder.db"));
}

TEST(DataDirTest, PicksTheFirstUsableFolder) {
    TempDir t;
    ASSERT_FALSE(t.path().empty());
    WriteBytes(t / "file", "x");
    // The xdg and home folders are not created here, so DataDir has to make them. Nothing can be
    // created below file, which is what makes it unusable as a base.
    const std::string xdg = t / "xdg", home = t / "home", file = t / "file";
    // The two environment values are passed in as arguments, so the test never touches the real
    // environment; nullptr stands for an unset variable.
    struct Case {
        const char* name;
        std::string arg;
        const char* xdg;
        const char* home;
        std::string want;  // "" means an error
    };
    // An explicit folder either works or is an error, while an unusable XDG value moves on to
    // HOME. The trailing slash of "given/deep/" is gone from the result.
    const Case cases[] = {
        {"--data wins", t / "given/deep/", xdg.c_str(), home.c_str(), t / "given/deep"},
        {"XDG_DATA_HOME", "", xdg.c_str(), home.c_str(), xdg + "/tilecrypt"},
        {"HOME when XDG is unset", "", nullptr, home.c_str(), home + "/.local/share/tilecrypt"},
        {"relative XDG is ignored", "", "rel/xdg", home.c_str(), home + "/.local/share/tilecrypt"},
        {"unusable XDG falls through", "", file.c_str(), home.c_str(), home + "/.local/share/tilecrypt"},
        {"neither", "", nullptr, nullptr, ""},
        {"neither usable", "", file.c_str(), file.c_str(), ""},
        {"--data not a folder: no fallback", file, xdg.c_str(), home.c_str(), ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DirResult r = DataDir(c.arg, c.xdg, c.home);
        if (c.want.empty()) {
            EXPECT_FALSE(r.ok());
            EXPECT_TRUE(r.dir.empty());
            // The error must name the refused folder, or the option to use when none was given.
            const std::string named = c.arg.empty() ? std::string("--data DIR") : c.arg;
            EXPECT_NE(r.error.find(named), std::string::npos) << r.error;
        } else {
            EXPECT_TRUE(r.ok()) << r.error;
            EXPECT_EQ(r.dir, c.want);
            // The folder must exist once the call returns, including nested parts such as
            // .local/share.
            EXPECT_TRUE(fs::is_directory(c.want));
        }
    }
}

}  // namespace
}  // namespace platform
