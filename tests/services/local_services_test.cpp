// The desktop build's games services: the local profile, its leaderboards and achievements, the
// links it opens and refuses, sharing by the clipboard, and a profile file that is damaged or
// cannot be written.
#include "services/local_services.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "platform/log.h"
#include "services/game_services.h"
#include "services/link_check.h"
#include "services_fixture.h"

namespace tc {
namespace {

namespace fs = std::filesystem;
using platform::DesktopCall;
using platform::Log;
using servicestest::At;
using servicestest::Entries;
using servicestest::ReadBytes;
using servicestest::ServicesTest;
using servicestest::WriteBytes;

// The steps share one profile and build on each other, so their order matters. Row n is submitted
// at clock second n, which lets the stored time show which submission last moved a board's best.
TEST_F(ServicesTest, OnlyAHigherScoreMovesTheBest) {
    auto s = Make();
    ASSERT_TRUE(s->IsPlayerSignedIn());
    struct Step {
        const char* board;
        int score;
        int best;             // the board's best afterwards
        int bestSecond;       // the clock second at which that best was set
        const char* logLine;  // the one line the submission writes
    };
    // The 7 arrives at second 2, but the best stays 12 with the time of second 1; an equal 12 and
    // a negative score leave it alone too. The gold board starts on its own with "first score 2",
    // and the last line says "was 12", so neither board reads the other's record.
    const Step steps[] = {
        {"lb_highscore", 5, 5, 0, "leaderboard lb_highscore: first score 5"},
        {"lb_highscore", 12, 12, 1, "leaderboard lb_highscore: new best 12 (was 5)"},
        {"lb_highscore", 7, 12, 1,
         "leaderboard lb_highscore: 7 does not beat the best 12 of 2024-03-01T10:00:01Z"},
        {"lb_highscore", 12, 12, 1,
         "leaderboard lb_highscore: 12 does not beat the best 12 of 2024-03-01T10:00:01Z"},
        {"lb_highscore", -3, 12, 1,
         "leaderboard lb_highscore: -3 does not beat the best 12 of 2024-03-01T10:00:01Z"},
        {"lb_highscore_gold", 2, 2, 5, "leaderboard lb_highscore_gold: first score 2"},
        {"lb_highscore", 13, 13, 6, "leaderboard lb_highscore: new best 13 (was 12)"},
    };
    int second = 0;
    for (const Step& step : steps) {
        SCOPED_TRACE(step.logLine);
        Log::Clear();
        // The services read the fixture's now through a callback at the time of the call, so the
        // clock has to be set before the score is submitted.
        now = At(1, second++);
        s->SubmitScore(step.board, step.score);
        // The whole log is compared, not searched, so a second line from one submission fails the
        // step. That is why the log is cleared at the top of each pass.
        EXPECT_EQ(Log::Lines(), std::vector<std::string>{step.logLine});
        std::optional<ServicesStore::Best> best = s->store().BestOf(step.board);
        ASSERT_TRUE(best.has_value());
        EXPECT_EQ(best->score, step.best);
        EXPECT_EQ(best->utc, ServicesStore::FormatUtc(At(1, step.bestSecond)));
    }

    // Another process's view of the file after this one is gone.
    s.reset();
    ServicesStore reader;
    ASSERT_TRUE(reader.Open(file));
    // Name order and order of first submission both give this sequence, so these checks do not
    // settle which of the two Bests() uses.
    const std::vector<ServicesStore::Best> bests = reader.Bests();
    ASSERT_EQ(bests.size(), 2u);
    EXPECT_EQ(bests[0].board, "lb_highscore");
    EXPECT_EQ(bests[0].score, 13);
    EXPECT_EQ(bests[1].board, "lb_highscore_gold");
    EXPECT_EQ(bests[1].score, 2);
    EXPECT_TRUE(desktop.calls().empty());
}

TEST_F(ServicesTest, AnAchievementKeepsItsFirstUnlock) {
    auto s = Make();
    s->ReportAchievement("ach_rich");
    // With the clock a day later, a repeat that overwrote the record would leave 2024-03-02 in it,
    // which the log line and the stored time below would show.
    now = At(2, 0);
    s->ReportAchievement("ach_rich");
    // Ids are opaque text, quotes and all; stored through bound parameters.
    s->ReportAchievement("x'); DROP TABLE achievements; --");
    // The log has not been cleared since Make(), so these three lines also show that opening a
    // fresh profile logs nothing.
    EXPECT_EQ(Log::Lines(), (std::vector<std::string>{
                                "achievement ach_rich unlocked",
                                "achievement ach_rich was unlocked already, at 2024-03-01T10:00:00Z",
                                "achievement x'); DROP TABLE achievements; -- unlocked",
                            }));

    // A restarted game finds it unlocked at the first time.
    s = Make();
    // In the assignment above, the new services open the file before the old ones are destroyed,
    // so for a moment two connections to the same profile exist.
    Log::Clear();
    s->ReportAchievement("ach_rich");
    EXPECT_EQ(Log::Lines(),
              std::vector<std::string>{"achievement ach_rich was unlocked already, at 2024-03-01T10:00:00Z"});
    const std::vector<ServicesStore::Unlock> unlocks = s->store().Unlocks();
    // Two records mean the table survived the id that holds SQL text, and that the repeated
    // reports of ach_rich added no row.
    ASSERT_EQ(unlocks.size(), 2u);
    EXPECT_EQ(unlocks[0].achievement, "ach_rich");
    EXPECT_EQ(unlocks[0].utc, "2024-03-01T10:00:00Z");
}

TEST_F(ServicesTest, LinksOtherThanAbsoluteHttpAreRefusedAndOpenNothing) {
    auto s = Make();
    struct Bad {
        // A std::string rather than a C string, because one of the addresses contains a null byte
        // and would otherwise end there.
        std::string url;
        const char* why;
    };
    // Some rows would fit two reasons and pin down which one is reported: a backslash before an @
    // is refused for the user name, not for the host character. The length 24 in the null byte row
    // is 21 characters through the slash, the null, the x and the literal's own terminator. Port
    // 99999 is all digits but above 65535, the highest port.
    const Bad bad[] = {
        {"file:///etc/passwd", "only http and https links are opened"},
        {"javascript:alert(1)", "only http and https links are opened"},
        {"JavaScript:alert(document.cookie)", "only http and https links are opened"},
        {"data:text/html,<b>hi</b>", "only http and https links are opened"},
        {"ftp://files.example/x", "only http and https links are opened"},
        {"http:host.example/page", "only http and https links are opened"},
        {"more-games.html", "not an absolute address"},
        {"/more-games", "not an absolute address"},
        {"//host.example/more-games", "not an absolute address"},
        {"", "empty"},
        {"https://", "no host"},
        {"http:///etc/passwd", "no host"},
        {"https://:8080/", "no host"},
        {"https://host.example/more games", "a space"},
        {"https://host.example/\n--new-window", "a control character"},
        {std::string("https://host.example/\0x", 24), "a control character"},
        {"https://host.example/\x7f", "a control character"},
        {"https://\xe2\x80\x8b\t.example/", "a control character"},
        {"https://trusted.example@evil.example/", "user name"},
        {"https://evil.example\\@trusted.example/", "user name"},
        {"https://evil.example\\trusted.example/", "a character a host name cannot"},
        {"https://host.example:99999/", "not a port number"},
        {"https://host.example:80a/", "not a port number"},
        {"https://host.example:/", "an empty port"},
        {"https://[::1/", "not closed"},
        {"https://[not-v6]/", "not an IPv6 address"},
    };
    for (const Bad& b : bad) {
        SCOPED_TRACE(Printable(b.url));
        Log::Clear();
        s->OpenLink(b.url);
        // The desktop is not cleared between rows, so a call made for any earlier link would still
        // be seen here.
        EXPECT_TRUE(desktop.calls().empty());
        const std::vector<std::string> lines = Log::Lines();
        ASSERT_EQ(lines.size(), 1u);
        // Searching backwards from position 0 can match only at the start, so this is a prefix
        // test.
        EXPECT_EQ(lines[0].rfind("link refused (", 0), 0u) << lines[0];
        EXPECT_NE(lines[0].find(b.why), std::string::npos) << lines[0];
        EXPECT_NE(lines[0].find(Printable(b.url)), std::string::npos) << lines[0];
        // The explicit length 4 keeps the null byte in the set of characters searched for. A
        // refused address must not be able to break the log line or put raw control bytes in it.
        EXPECT_EQ(lines[0].find_first_of(std::string("\n\t\x7f\0", 4)), std::string::npos) << lines[0];
    }

    // The more-games button goes through the same check.
    ServicesConfig config;
    // The folder is the same as before; only the configured address differs, so the refusal comes
    // from the link and not from the profile.
    config.moreGamesUrl = "file:///home";
    s = Make(dir.path(), config);
    Log::Clear();
    s->OpenMoreGames();
    EXPECT_TRUE(desktop.calls().empty());
    EXPECT_TRUE(Log::Contains("link refused (only http and https links are opened): \"file:///home\""));
}

TEST_F(ServicesTest, AnHttpLinkIsOpenedOnceAsGiven) {
    // The scheme may be in capitals, shell characters are left as they are, and an @ after the
    // first slash belongs to the path, not to a user name. The bücher literal is split because the
    // c that follows would otherwise be read as another digit of the hex escape.
    const std::string good[] = {
        "https://tilecrypt.example/more-games",
        "http://tilecrypt.example",
        "HTTPS://Tilecrypt.Example:8080/a/b?c=d&e=$(id);'f'#top",
        "http://[::1]:8080/",
        "https://b\xc3\xbc"
        "cher.example/",
        "https://tilecrypt.example/@not-a-user",
    };
    ServicesConfig config;
    for (const std::string& url : good) {
        SCOPED_TRACE(url);
        desktop.Clear();
        config.moreGamesUrl = url;
        // The address is handed over when the services are made, so each one needs new services.
        auto s = Make(dir.path(), config);
        Log::Clear();
        s->OpenMoreGames();
        ASSERT_EQ(desktop.calls().size(), 1u);
        EXPECT_EQ(desktop.calls()[0].kind, DesktopCall::Kind::OpenUrl);
        // Compared with the original string, so any change of case, escaping or trimming on the
        // way to the desktop fails.
        EXPECT_EQ(desktop.calls()[0].text, url);
        EXPECT_EQ(Log::Lines(), std::vector<std::string>{"opened link " + url});
    }

    // A desktop that cannot open it: one line with its reason.
    desktop.Clear();
    // A refusing desktop still records the call, so the count of one below shows that the link was
    // tried once and not retried.
    desktop.refuse = true;
    auto s = Make();
    Log::Clear();
    s->OpenLink("https://tilecrypt.example/");
    EXPECT_EQ(desktop.calls().size(), 1u);
    EXPECT_EQ(Log::Lines(),
              std::vector<std::string>{"link https://tilecrypt.example/ could not be opened (the "
                                       "headless desktop was told to refuse)"});
}

TEST_F(ServicesTest, SharingPutsTheMessageOnTheClipboard) {
    auto s = Make();
    const std::string message = "I beat the tutorial! https://tilecrypt.example/ ";
    using Share = void (*)(LocalServices&, const std::string&);
    // The three calls take different arguments. Lambdas without captures convert to one plain
    // function pointer type, so a single loop can run them all.
    const Share shares[] = {
        [](LocalServices& l, const std::string& m) { l.SocialShare("generic", m); },
        [](LocalServices& l, const std::string& m) { l.SocialShareWithScreenshot("generic", m); },
        [](LocalServices& l, const std::string& m) { l.GenericShare(m, true, true, true); },
    };
    int n = 0;
    for (Share share : shares) {
        SCOPED_TRACE(n);
        desktop.Clear();
        Log::Clear();
        // The number makes each text different, so a message left over from the pass before cannot
        // satisfy the clipboard check. The first text is 48 + 1 + 1 + 11 = 61 bytes, the size its
        // log line must give.
        const std::string text = message + std::to_string(n++) + "\nsecond line";
        share(*s, text);
        EXPECT_EQ(desktop.clipboard(), text);
        // One call even for the screenshot variants: the text goes to the clipboard and nothing
        // else is asked of the desktop.
        ASSERT_EQ(desktop.calls().size(), 1u);
        EXPECT_EQ(desktop.calls()[0].kind, DesktopCall::Kind::SetClipboard);
        EXPECT_EQ(Log::Lines(),
                  std::vector<std::string>{"share: the message (" + std::to_string(text.size()) +
                                           " bytes) is on the clipboard"});
    }

    desktop.Clear();
    desktop.refuse = true;
    Log::Clear();
    s->SocialShare("generic", message);
    EXPECT_EQ(desktop.clipboard(), "");
    EXPECT_EQ(Log::Lines(),
              std::vector<std::string>{
                  "share: the clipboard did not take the message (the headless desktop was told to "
                  "refuse)"});
}

TEST_F(ServicesTest, ScreensNotBuiltYetOnlyLogThatTheyWereAskedFor) {
    auto s = Make();
    s->ShowLeaderboard("lb_highscore_gold");
    s->ShowAchievements();
    s->ShowExitConfirm();
    EXPECT_EQ(Log::Lines(),
              (std::vector<std::string>{
                  "leaderboard screen asked for (lb_highscore_gold)",
                  "achievements screen asked for",
                  "exit confirmation asked for; it comes with the front end",
              }));
    EXPECT_TRUE(desktop.calls().empty());
    // Asking for a screen must not create a record, not even for the board that was named.
    EXPECT_TRUE(s->store().Bests().empty());
    EXPECT_TRUE(s->store().Unlocks().empty());
}

// How a file that is not a usable profile is made.
struct Damage {
    const char* name;
    // Called with a path in an empty folder; it has to create the file there and leave no
    // connection to it open.
    void (*make)(const std::string& path);
};

// ASSERT macros return from the function they stand in, so this helper must be void. A failure
// here marks the test as failed but does not stop the caller.
void Sql(const std::string& path, const char* sql) {
    sqlite3* db = nullptr;
    // Opening a path that does not exist yet creates the database, so callers need not make the
    // file first.
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
    // The connection is closed before callers read or rewrite the file as raw bytes.
    sqlite3_close(db);
}

const Damage kDamages[] = {
    {"garbage", [](const std::string& p) { WriteBytes(p, std::string(8192, '\x5a')); }},
    {"a text file", [](const std::string& p) { WriteBytes(p, "lb_highscore=12\n"); }},
    {"cut in the header",
     [](const std::string& p) {
         Sql(p, "CREATE TABLE t (x); INSERT INTO t VALUES (1)");
         // A SQLite header is 100 bytes long, so keeping 60 leaves a valid beginning with the rest
         // of the header missing.
         WriteBytes(p, ReadBytes(p).substr(0, 60));
     }},
    {"achievements without a key",
     [](const std::string& p) { Sql(p, "CREATE TABLE achievements (achievement TEXT, unlocked_utc TEXT)"); }},
    {"leaderboards with other columns",
     [](const std::string& p) { Sql(p, "CREATE TABLE leaderboards (name TEXT PRIMARY KEY, data BLOB)"); }},
    // Table names are blind to case: this is the leaderboards table, with the wrong columns.
    {"LeaderBoards with other columns",
     [](const std::string& p) { Sql(p, "CREATE TABLE LeaderBoards (name TEXT PRIMARY KEY, data BLOB)"); }},
    {"leaderboards is a view",
     [](const std::string& p) { Sql(p, "CREATE VIEW leaderboards AS SELECT 1 AS board"); }},
    // SQLite opens a file of an unknown write version read-only: it could never be written again.
    {"unknown write version",
     [](const std::string& p) {
         Sql(p, "CREATE TABLE t (x); INSERT INTO t VALUES (1)");
         std::string bytes = ReadBytes(p);
         // Offset 18 of the header holds the write version, for which SQLite knows 1 and 2. The
         // read version in the next byte is left alone, so the file can still be read.
         bytes[18] = 3;
         WriteBytes(p, bytes);
     }},
    // Found by fuzzing: a schema format number no SQLite knows.
    {"unknown schema format",
     [](const std::string& p) {
         // The fixture is copied, so it is the copy that gets moved aside and the stored sample
         // stays in place.
         WriteBytes(p, ReadBytes(TILECRYPT_FIXTURES "/fuzz/services_store/unknown_schema_format.sqlite"));
     }},
};

TEST_F(ServicesTest, ADamagedProfileIsMovedAsideAndTheGameGoesOn) {
    for (const Damage& damage : kDamages) {
        SCOPED_TRACE(damage.name);
        // Each kind of damage gets its own folder, because the entries are counted below and
        // earlier files would upset the count.
        testsupport::TempDir d("tilecrypt-services");
        const std::string path = d / "services.sqlite";
        damage.make(path);
        // Read before the services are installed, since afterwards a fresh profile stands at this
        // path.
        const std::string bad = ReadBytes(path);
        Log::Clear();

        LocalServices& s = InstallLocalServices(desktop, d.path());
        EXPECT_EQ(&GameServices::inst(), &s);
        EXPECT_TRUE(GameServices::inst().IsPlayerSignedIn());

        const std::vector<std::string> names = Entries(d.path());
        // Exactly two: the fresh profile and the old file under its new name, with no journal left
        // beside them. Entries() sorts, and a name sorts before longer names that begin with it,
        // so the fresh profile comes first.
        ASSERT_EQ(names.size(), 2u);
        EXPECT_EQ(names[0], "services.sqlite");
        ASSERT_EQ(names[1].rfind("services.sqlite.corrupt-", 0), 0u) << names[1];
        const std::string aside = d / names[1];
        EXPECT_EQ(ReadBytes(aside), bad);
        const std::vector<std::string> lines = Log::Lines();
        ASSERT_EQ(lines.size(), 1u);
        // The name of the moved file begins with this same path. The trailing space makes the
        // search match the original path itself and not the start of the other one.
        EXPECT_NE(lines[0].find(path + " "), std::string::npos) << lines[0];
        EXPECT_NE(lines[0].find(aside), std::string::npos) << lines[0];

        // The fresh profile keeps what comes next.
        GameServices::inst().ReportAchievement("ach_king");
        GameServices::inst().SubmitScore("lb_highscore", 4);
        // Both kinds of record are written, because some of the damaged files had a wrong table
        // for only one of them.
        EXPECT_EQ(s.store().Unlocks().size(), 1u);
        ASSERT_TRUE(s.store().BestOf("lb_highscore").has_value());
        GameServices::Install(nullptr);
    }
}

TEST_F(ServicesTest, WhereNothingCanBeWrittenNobodyIsSignedInAndNothingIsWritten) {
    WriteBytes(dir / "not-a-folder", "x");
    // A profile of a later version of the game is not ours to change either.
    fs::create_directories(dir / "later");
    // The table here has the wrong columns as well, yet the file must be left in place and not
    // moved aside as damaged: the version number decides first.
    Sql(dir / "later/services.sqlite", "PRAGMA user_version = 7; CREATE TABLE achievements (id TEXT)");
    const std::string laterBytes = ReadBytes(dir / "later/services.sqlite");
    // Only top-level names are listed, so the inside of the later folder is checked separately at
    // the end.
    const std::vector<std::string> before = Entries(dir.path());

    struct Case {
        const char* name;
        std::string folder;
        const char* why;
    };
    const Case cases[] = {
        {"a file stands where the folder should be", dir / "not-a-folder", "not-a-folder is not a folder"},
        {"no folder", "", "no data folder"},
        {"a later version's profile", dir / "later", "later version"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Log::Clear();
        desktop.Clear();
        // Each case installs over the services of the one before, without uninstalling them first.
        LocalServices& s = InstallLocalServices(desktop, c.folder);
        EXPECT_FALSE(GameServices::inst().IsPlayerSignedIn());
        std::vector<std::string> lines = Log::Lines();
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_NE(lines[0].find(c.why), std::string::npos) << lines[0];
        EXPECT_NE(lines[0].find("not signed in"), std::string::npos) << lines[0];

        Log::Clear();
        // The calls must stay harmless without a profile: each writes one line saying what was not
        // kept.
        s.SubmitScore("lb_highscore", 9);
        s.ReportAchievement("ach_castle");
        EXPECT_EQ(Log::Lines(), (std::vector<std::string>{
                                    "leaderboard lb_highscore: score 9 not kept, not signed in",
                                    "achievement ach_castle not kept, not signed in",
                                }));
        // Sharing needs no profile.
        s.SocialShare("generic", "twelve rooms");
        EXPECT_EQ(desktop.clipboard(), "twelve rooms");
    }
    EXPECT_EQ(Entries(dir.path()), before);
    EXPECT_EQ(ReadBytes(dir / "not-a-folder"), "x");
    // A single entry means that no moved copy, new profile or journal appeared beside the later
    // version's file.
    EXPECT_EQ(Entries(dir / "later"), std::vector<std::string>{"services.sqlite"});
    EXPECT_EQ(ReadBytes(dir / "later/services.sqlite"), laterBytes);
}

TEST_F(ServicesTest, WithNoServicesInstalledEveryCallDoesNothing) {
    ASSERT_EQ(GameServices::installed(), nullptr);
    // With nothing installed, inst() still returns an object whose calls do nothing, so callers
    // need no null check; installed() is the one that tells the difference.
    GameServices& none = GameServices::inst();
    EXPECT_FALSE(none.IsPlayerSignedIn());
    none.SubmitScore("lb_highscore", 3);
    none.ReportAchievement("ach_graduate");
    none.ShowLeaderboard("lb_highscore");
    none.ShowAchievements();
    none.ShowExitConfirm();
    none.SocialShare("generic", "m");
    none.GenericShare("m", false, false, false);
    none.OpenMoreGames();
    none.TrackScreenView("Title");
    EXPECT_TRUE(Log::Lines().empty());
    EXPECT_TRUE(desktop.calls().empty());
    EXPECT_TRUE(Entries(dir.path()).empty());

    LocalServices& local = InstallLocalServices(desktop, dir.path());
    EXPECT_EQ(&GameServices::inst(), &local);
    EXPECT_EQ(GameServices::installed(), &local);
    GameServices::Install(nullptr);
    // Uninstalling brings back the very same fallback object, so the reference taken at the start
    // is still good.
    EXPECT_EQ(&GameServices::inst(), &none);
}

TEST(ServicesConfigTest, EveryBoardAndAchievementHasItsOwnId) {
    const ServicesConfig config;
    // A set drops duplicates and the empty id is erased afterwards, so the size reaches 2 +
    // kAchievementCount only if every id is distinct and none is empty.
    std::set<std::string> ids = {config.leaderboardId, config.paidLeaderboardId};
    for (int n = 0; n < static_cast<int>(kAchievementCount); ++n)
        ids.insert(std::string(config.AchievementId(n)));
    ids.erase("");
    EXPECT_EQ(ids.size(), 2 + kAchievementCount);
    // Valid numbers run from 0 to kAchievementCount - 1; one step outside at either end gives an
    // empty id.
    EXPECT_EQ(config.AchievementId(-1), "");
    EXPECT_EQ(config.AchievementId(static_cast<int>(kAchievementCount)), "");
    // No page of games is built in: without one set, nothing is opened.
    EXPECT_EQ(config.moreGamesUrl, "");
    EXPECT_FALSE(CheckLink(config.moreGamesUrl).ok);
}

}  // namespace
}  // namespace tc
