#include "platform/log.h"

#include <gtest/gtest.h>

#include <string>

namespace platform {
namespace {

class LogTest : public ::testing::Test {
  protected:
    void SetUp() override {
        wasEcho_ = Log::echo();
        Log::SetEcho(false);
        Log::Clear();
    }
    void TearDown() override {
        Log::Clear();
        Log::SetEcho(wasEcho_);
    }
    bool wasEcho_ = true;
};

TEST_F(LogTest, KeepsExactLinesAndFindsThem) {
    Log::Line("new game");
    Log::Line("killed already: skull");
    Log::Line("new game");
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
    for (size_t i = 0; i < Log::kCapacity + extra; ++i) Log::Line("line " + std::to_string(i));
    std::vector<std::string> lines = Log::Lines();
    ASSERT_EQ(lines.size(), Log::kCapacity);
    EXPECT_EQ(lines.front(), "line " + std::to_string(extra));
    EXPECT_EQ(lines.back(), "line " + std::to_string(Log::kCapacity + extra - 1));
    EXPECT_EQ(Log::Count("line 4"), 0u);
    EXPECT_EQ(Log::Count("line 5"), 1u);
}

TEST_F(LogTest, EchoesThePlainLineToStderrOnlyWhenOn) {
    ::testing::internal::CaptureStderr();
    Log::Line("silent");
    Log::SetEcho(true);
    Log::Line("ERROR: new room inaccessible at (3,4)");
    Log::SetEcho(false);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "ERROR: new room inaccessible at (3,4)\n");
    EXPECT_EQ(Log::Count("silent"), 1u);  // kept even when not echoed
}

}  // namespace
}  // namespace platform
