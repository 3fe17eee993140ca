/*
 * Checks what the log keeps in its line buffer and what it passes on to stderr. The buffer and the
 * echo and verbose switches belong to the whole process, so the fixture empties the buffer and
 * silences the log before each test and restores the switches afterwards. Tests write through
 * Log::Line and read back through the buffer queries or captured stderr.
 */
#include "platform/log.h"

#include <gtest/gtest.h>

#include <string>

namespace platform {
namespace {

class LogTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // The old switch values must be read before they are overwritten below, or TearDown would
        // restore the wrong ones.
        wasEcho_ = Log::echo();
        wasVerbose_ = Log::verbose();
        Log::SetEcho(false);
        Log::SetVerbose(false);
        Log::Clear();
    }
    void TearDown() override {
        Log::Clear();
        Log::SetEcho(wasEcho_);
        Log::SetVerbose(wasVerbose_);
    }
    bool wasEcho_ = true;
    bool wasVerbose_ = false;
};

TEST_F(LogTest, KeepsExactLinesAndFindsThem) {
    Log::Line("new game", LogLevel::Info);
    Log::Line("killed already: skull", LogLevel::Warning);
    Log::Line("new game", LogLevel::Info);
    EXPECT_EQ(Log::Lines(), (std::vector<std::string>{"new game", "killed already: skull", "new game"}));
    EXPECT_EQ(Log::Count("new game"), 2u);
    EXPECT_EQ(Log::Count("killed already:"), 0u);  // Count is exact, Contains is not
    EXPECT_TRUE(Log::Contains("killed already:"));
    EXPECT_FALSE(Log::Contains("ERROR"));
    Log::Clear();
    EXPECT_TRUE(Log::Lines().empty());
}

TEST_F(LogTest, RingDropsTheOldestLines) {
    const size_t extra = 5;
    for (size_t i = 0; i < Log::kCapacity + extra; ++i)
        Log::Line("line " + std::to_string(i), LogLevel::Info);
    std::vector<std::string> lines = Log::Lines();
    ASSERT_EQ(lines.size(), Log::kCapacity);
    EXPECT_EQ(lines.front(), "line " + std::to_string(extra));
    EXPECT_EQ(lines.back(), "line " + std::to_string(Log::kCapacity + extra - 1));
    EXPECT_EQ(Log::Count("line 4"), 0u);
    EXPECT_EQ(Log::Count("line 5"), 1u);
}

// Stderr carries warnings and errors as plain lines; information lines only when verbose. The
// buffer keeps every line, echoed or not.
TEST_F(LogTest, EchoesWarningsAndErrorsAndInformationOnlyWhenVerbose) {
    struct Case {
        bool echo, verbose;
        std::string want;
    };
    // Echo is the master switch: without it, verbose adds nothing. No level is prefixed, as
    // "ERROR: " is part of the text passed in.
    const Case cases[] = {
        {false, false, ""},
        {false, true, ""},
        {true, false, "ERROR: new room inaccessible at (3,4)\nthe sprite file is broken\n"},
        {true, true, "new game\nERROR: new room inaccessible at (3,4)\nthe sprite file is broken\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("echo ") + (c.echo ? "on" : "off") + ", verbose " +
                     (c.verbose ? "on" : "off"));
        Log::Clear();
        Log::SetEcho(c.echo);
        Log::SetVerbose(c.verbose);
        ::testing::internal::CaptureStderr();
        Log::Line("new game", LogLevel::Info);
        Log::Line("ERROR: new room inaccessible at (3,4)", LogLevel::Error);
        Log::Line("the sprite file is broken", LogLevel::Warning);
        // Reading the capture below also ends it, and by then echo is off.
        Log::SetEcho(false);
        EXPECT_EQ(::testing::internal::GetCapturedStderr(), c.want);
        EXPECT_EQ(Log::Lines(), (std::vector<std::string>{"new game", "ERROR: new room inaccessible at (3,4)",
                                                          "the sprite file is broken"}));
    }
}

}  // namespace
}  // namespace platform
