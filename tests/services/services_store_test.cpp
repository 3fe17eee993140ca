// The profile file shared by several processes or connections: one record per achievement with
// the time of the report that reached the file first, and a best that only a higher score moves.
#include "services/services_store.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "services_fixture.h"

namespace tc {
namespace {

using servicestest::At;
using servicestest::ServicesTest;

// Exit codes of a reporting child.
constexpr int kFirst = 10, kAlready = 11, kFailed = 12;

// In a child process: report id at time t through its own services and exit with what it saw.
[[noreturn]] void ReportAndExit(const std::string& folder, const std::string& id,
                                std::chrono::system_clock::time_point t, int waitFd = -1) {
    platform::Log::SetEcho(false);
    platform::Log::Clear();
    if (waitFd >= 0) {
        char c;
        // The parent closes its end to start every child at once.
        while (read(waitFd, &c, 1) > 0) {
        }
        close(waitFd);
    }
    platform::RecordingDesktop desktop;
    LocalServices s(desktop, {}, [t] { return t; });
    if (!s.Open(folder)) _exit(kFailed);
    s.ReportAchievement(id);
    if (platform::Log::Count("achievement " + id + " unlocked") == 1) _exit(kFirst);
    if (platform::Log::Contains("achievement " + id + " was unlocked already")) _exit(kAlready);
    _exit(kFailed);
}

int Wait(pid_t child) {
    int status = 0;
    if (waitpid(child, &status, 0) != child || !WIFEXITED(status)) return -1;
    return WEXITSTATUS(status);
}

TEST_F(ServicesTest, ProcessesReportingOneAchievementLeaveOneRecordWithTheFirstTime) {
    // One after the other: the second process finds the first one's record and keeps its time.
    for (int day : {1, 2}) {
        pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) ReportAndExit(dir.path(), "ach_hunter", At(day, 0));
        EXPECT_EQ(Wait(child), day == 1 ? kFirst : kAlready);
    }

    // All at once: exactly one of them makes the record, and the record has its time.
    constexpr int kChildren = 6;
    int start[2];
    ASSERT_EQ(pipe(start), 0);
    std::vector<pid_t> children;
    for (int i = 0; i < kChildren; ++i) {
        pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            close(start[1]);
            ReportAndExit(dir.path(), "ach_slayer", At(3, i), start[0]);
        }
        children.push_back(child);
    }
    close(start[0]);
    close(start[1]);
    std::vector<int> firsts;
    for (int i = 0; i < kChildren; ++i) {
        const int code = Wait(children[static_cast<size_t>(i)]);
        EXPECT_TRUE(code == kFirst || code == kAlready) << "child " << i << " exited " << code;
        if (code == kFirst) firsts.push_back(i);
    }
    ASSERT_EQ(firsts.size(), 1u);

    ServicesStore store;
    ASSERT_TRUE(store.Open(file));
    const std::vector<ServicesStore::Unlock> unlocks = store.Unlocks();
    ASSERT_EQ(unlocks.size(), 2u);
    EXPECT_EQ(unlocks[0].achievement, "ach_hunter");
    EXPECT_EQ(unlocks[0].utc, "2024-03-01T10:00:00Z");
    EXPECT_EQ(unlocks[1].achievement, "ach_slayer");
    EXPECT_EQ(unlocks[1].utc, ServicesStore::FormatUtc(At(3, firsts[0])));
    EXPECT_TRUE(platform::Log::Lines().empty());
}

TEST_F(ServicesTest, TwoConnectionsSeeEachOthersWritesInsideTheirTransactions) {
    // Both are open before either writes: what decides is the file, not what a connection saw.
    ServicesStore a, b;
    ASSERT_TRUE(a.Open(file));
    ASSERT_TRUE(b.Open(file));

    ServicesStore::UnlockResult first = a.RecordUnlock("ach_icky", "2024-03-01T10:00:00Z");
    ServicesStore::UnlockResult second = b.RecordUnlock("ach_icky", "2024-03-02T10:00:00Z");
    ASSERT_TRUE(first.ok && second.ok) << first.error << second.error;
    EXPECT_TRUE(first.first);
    EXPECT_FALSE(second.first);
    EXPECT_EQ(second.record.utc, "2024-03-01T10:00:00Z");

    ServicesStore::ScoreResult high = a.SubmitScore("lb_highscore", 10, "2024-03-01T10:00:00Z");
    ServicesStore::ScoreResult low = b.SubmitScore("lb_highscore", 7, "2024-03-02T10:00:00Z");
    ASSERT_TRUE(high.ok && low.ok) << high.error << low.error;
    EXPECT_TRUE(high.improved);
    EXPECT_FALSE(low.improved);
    ASSERT_TRUE(low.before.has_value());
    EXPECT_EQ(low.before->score, 10);
    EXPECT_EQ(low.best.score, 10);
    EXPECT_EQ(low.best.utc, "2024-03-01T10:00:00Z");

    const std::vector<ServicesStore::Best> bests = a.Bests();
    ASSERT_EQ(bests.size(), 1u);
    EXPECT_EQ(bests[0].score, 10);
    EXPECT_EQ(a.Unlocks().size(), 1u);
}

}  // namespace
}  // namespace tc
