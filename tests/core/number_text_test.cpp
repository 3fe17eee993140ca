// The number texts agree with the standard library's std::to_chars and std::from_chars on the
// desktop, where both exist; the browser build's library has neither for floating point.
#include "core/number_text.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <random>
#include <string>

namespace tc {
namespace {

std::string ToChars(float v) {
    char buf[64];
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v);
    return ec == std::errc() ? std::string(buf, end) : "?";
}

TEST(NumberText, ShortestTextIsToCharsShortestForm) {
    const float chosen[] = {0.f,     -0.f,    1.f,       -1.f,     0.5f,   56.05f,  16.05f, 100.f,   1e5f,
                            1e6f,    1e7f,    123456.f,  1234567.f, 1e10f, 1e-4f,   1e-5f,  0.1f,    1.f / 3,
                            3e38f,   1e-38f,  1e-45f,    2.5e-7f,  -7.25f, 8.f,     65536.f, 16777216.f};
    for (float v : chosen) EXPECT_EQ(ShortestText(v), ToChars(v)) << v;
    // Every kind of float: random bit patterns over the whole range, and small steps of the
    // sprite positions the dump prints.
    std::mt19937 gen(7);
    int checked = 0;
    for (int i = 0; i < 200000; ++i) {
        const uint32_t bits = gen();
        float v;
        std::memcpy(&v, &bits, sizeof v);
        if (!std::isfinite(v)) continue;
        ASSERT_EQ(ShortestText(v), ToChars(v)) << "bits " << bits;
        ++checked;
    }
    for (int i = -20000; i <= 20000; ++i) {
        const float v = float(i) * 0.05f;
        ASSERT_EQ(ShortestText(v), ToChars(v)) << v;
    }
    EXPECT_GT(checked, 150000);
    EXPECT_EQ(ShortestText(INFINITY), "inf");
    EXPECT_EQ(ShortestText(-INFINITY), "-inf");
    EXPECT_EQ(ShortestText(NAN), "nan");
}

TEST(NumberText, ParseDecimalTakesWhatFromCharsTakes) {
    // From_chars has no '+'; ParseDecimal takes one, and otherwise the same texts.
    const char* texts[] = {"0",    "-0",  "1",     "-1.5",  ".5",   "5.",   "1e5",   "1E-5", "2e+3",  "007",
                           "1e",   "e5",  ".",     "-",     "",     " 1",   "1 ",    "1.2.3", "0x10", "inf",
                           "nan",  "1e400", "-1e400", "1..2", "1e5.5", "--1", "1,5"};
    for (const char* t : texts) {
        SCOPED_TRACE(t);
        const std::string s = t;
        double want = 0;
        auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), want);
        const bool wantOk = ec == std::errc() && end == s.data() + s.size() && std::isfinite(want);
        double got = -99;
        EXPECT_EQ(ParseDecimal(s, got), wantOk);
        if (wantOk) {
            EXPECT_EQ(got, want);
        }
        double plus = -99;
        if (!s.empty() && s[0] != '-' && s[0] != '+') {
            EXPECT_EQ(ParseDecimal("+" + s, plus), wantOk);
        }
    }
    double v = 0;
    EXPECT_TRUE(ParseDecimal("0.1", v));
    EXPECT_EQ(v, 0.1);
}

}  // namespace
}  // namespace tc
