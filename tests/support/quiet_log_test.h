#pragma once
// A test that keeps the log quiet and empty while it runs, and lets it echo again afterwards.
#include <gtest/gtest.h>

#include "platform/log.h"

namespace testsupport {

class QuietLogTest : public ::testing::Test {
  protected:
    void SetUp() override {
        platform::Log::SetEcho(false);
        platform::Log::Clear();
    }
    void TearDown() override {
        platform::Log::Clear();
        platform::Log::SetEcho(true);
    }
};

}  // namespace testsupport
