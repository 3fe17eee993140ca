#pragma once
// What the services tests share: a fresh data folder, the headless desktop, a clock the test sets,
// the log kept quiet, and no services left installed afterwards.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "../support/quiet_log_test.h"
#include "../support/temp_dir.h"
#include "platform/headless/headless_desktop.h"
#include "platform/log.h"
#include "services/game_services.h"
#include "services/local_services.h"

namespace tc::servicestest {

inline std::string ReadBytes(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void WriteBytes(const std::string& file, const std::string& bytes) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out << bytes;
}

inline std::vector<std::string> Entries(const std::string& dir) {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(dir))
        names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// A second of the given day, 2024-03-0d 10:00:0s UTC, as the clock gives it and as it is stored.
inline std::chrono::system_clock::time_point At(int day, int second) {
    // 2024-03-01T10:00:00Z
    return std::chrono::system_clock::from_time_t(1709287200 + (day - 1) * 86400 + second);
}

class ServicesTest : public testsupport::QuietLogTest {
  protected:
    void SetUp() override {
        QuietLogTest::SetUp();
        ASSERT_FALSE(dir.path().empty());
    }
    void TearDown() override {
        GameServices::Install(nullptr);
        QuietLogTest::TearDown();
    }

    // Local services on the test's desktop and clock, opened in folder (the test's own by default).
    std::unique_ptr<LocalServices> Make(const std::string& folder, ServicesConfig config = {}) {
        auto s = std::make_unique<LocalServices>(desktop, std::move(config), [this] { return now; });
        s->Open(folder);
        return s;
    }
    std::unique_ptr<LocalServices> Make() { return Make(dir.path()); }

    testsupport::TempDir dir{"tilecrypt-services"};
    std::string file = dir / "services.sqlite";
    platform::RecordingDesktop desktop;
    std::chrono::system_clock::time_point now = At(1, 0);
};

}  // namespace tc::servicestest
