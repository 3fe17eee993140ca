#include "core/rng.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "core/hide_int.h"

namespace tc {
namespace {

// States whose next step lands on a chosen state, found offline by running the three xorshift
// steps backwards in Python and checking the forward step:
constexpr uint32_t kBeforeTop = 253081614u;       // next state 2^32 - 1: u is exactly 1
constexpr uint32_t kBeforeHalf = 599186u;         // next state 2^31: u * 2 rounds to 1.0f
constexpr uint32_t kBeforeHalfPlus = 653571218u;  // next state 2^31 + 512: u * 2 rounds just above 1.0f

class RngTest : public ::testing::Test {
  protected:
    void SetUp() override { Rng::Reset(); }
    void TearDown() override { Rng::Reset(); }

    // How many draws an action makes, measured against the plain state walk.
    static int DrawsOf(const std::function<void()>& action) {
        Rng::Init(12345);
        action();
        uint32_t after = Rng::r;
        Rng::Init(12345);
        for (int n = 0; n < 64; ++n) {
            if (Rng::r == after) return n;
            Rng::Step(1);
        }
        return -1;
    }
};

TEST_F(RngTest, InitSetsStateAndSeed) {
    Rng::Init(12345);
    EXPECT_EQ(Rng::r, 12345u);
    EXPECT_EQ(Rng::seed, 12345u);
}

// Worked out independently with a few lines of Python:
//   r ^= (r << 21) & 0xFFFFFFFF; r ^= r >> 3; r ^= (r << 4) & 0xFFFFFFFF
//   value = int(r * (1 / 4294967295) * 100)
// starting from r = 12345.
TEST_F(RngTest, SeededSequenceIsPinned) {
    Rng::Init(12345);
    std::vector<int> got;
    for (int i = 0; i < 10; ++i) got.push_back(Rng::GetInt(100));
    EXPECT_EQ(got, (std::vector<int>{48, 36, 12, 28, 84, 36, 45, 91, 39, 11}));
}

// Also from Python, rounding to single after each float operation: the sixth draw after
// Init(12345) scaled into a range. The first row breaks if the sum is taken in double
// (-0.1140158474445343), the second if the difference max - min is (4.441684722900391).
TEST_F(RngTest, GetFloatRangeWorksInSinglePrecision) {
    struct Case {
        float min, max, want;
    };
    const Case cases[] = {{-3, 5, -0.11401581764221191f}, {1.7f, 9.3f, 4.441685199737549f}};
    for (const Case& c : cases) {
        Rng::Init(12345);
        Rng::Step(5);
        EXPECT_EQ(Rng::GetFloat(c.min, c.max), c.want) << c.min << ".." << c.max;
    }
}

TEST_F(RngTest, TopStateGivesUnitOne) {
    struct Case {
        const char* what;
        std::function<double()> draw;
        double want;
    };
    const Case cases[] = {
        {"GetInt(100)", [] { return Rng::GetInt(100); }, 100},
        {"GetInt1(100)", [] { return Rng::GetInt1(100); }, 101},
        {"GetFloat(1)", [] { return Rng::GetFloat(1); }, 1.0},
        {"GetFloat(2, 6)", [] { return Rng::GetFloat(2, 6); }, 6.0},
        {"CoinFlip", [] { return Rng::CoinFlip(); }, 0},
    };
    for (const Case& c : cases) {
        Rng::r = kBeforeTop;
        EXPECT_EQ(c.draw(), c.want) << c.what;
        EXPECT_EQ(Rng::r, 0xFFFFFFFFu) << c.what;
    }
}

TEST_F(RngTest, ListPicksStayInsideAtTopState) {
    std::vector<std::string> list{"a", "b", "c"};
    Rng::r = kBeforeTop;
    EXPECT_EQ(Rng::Pick(list), "c");
    Rng::r = kBeforeTop;
    EXPECT_EQ(Rng::Pick({1, 2, 3}), 3);
    const int array[] = {7, 8};
    Rng::r = kBeforeTop;
    EXPECT_EQ(Rng::Pick(array), 8);

    Rng::r = kBeforeTop;
    EXPECT_EQ(Rng::Pluck(list), "c");
    EXPECT_EQ(list, (std::vector<std::string>{"a", "b"}));

    // The first swap of a shuffle uses the top-state index too.
    std::vector<int> deck{0, 1, 2, 3};
    Rng::r = kBeforeTop;
    Rng::Shuffle(deck);
    std::vector<int> sorted = deck;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(sorted, (std::vector<int>{0, 1, 2, 3}));
}

TEST_F(RngTest, PickPluckAndShuffleFollowTheSequence) {
    Rng::Init(12345);
    std::vector<int> hundred(100);
    for (int i = 0; i < 100; ++i) hundred[i] = i;
    EXPECT_EQ(Rng::Pick(hundred), 48);  // the first GetInt(100)
    EXPECT_EQ(Rng::Pluck(hundred), 36);
    EXPECT_EQ(hundred.size(), 99u);

    // From Python: count = 5; while count: a = GetInt(count); count -= 1; swap(count, a).
    Rng::Init(12345);
    std::vector<int> deck{0, 1, 2, 3, 4};
    EXPECT_EQ(&Rng::Shuffle(deck), &deck);
    EXPECT_EQ(deck, (std::vector<int>{3, 4, 0, 1, 2}));
}

TEST_F(RngTest, PickFromEmptyDrawsThenThrows) {
    std::vector<int> empty;
    EXPECT_EQ(DrawsOf([&] { EXPECT_THROW(Rng::Pick(empty), std::out_of_range); }), 1);
    EXPECT_EQ(DrawsOf([&] { EXPECT_THROW(Rng::Pluck(empty), std::out_of_range); }), 1);
}

TEST_F(RngTest, DrawCounts) {
    struct Case {
        const char* what;
        std::function<void()> action;
        int draws;
    };
    const Case cases[] = {
        {"GetFloat(0)", [] { EXPECT_EQ(Rng::GetFloat(0), 0.0f); }, 1},
        {"Displace dist 0",
         [] {
             EXPECT_EQ(Rng::Displace({1.5f, -2, 3}, 0), platform::Vec3(1.5f, -2, 3));
         },
         2},
        {"Step(3)", [] { Rng::Step(3); }, 3},
        {"Step(0)", [] { Rng::Step(0); }, 0},
        {"Step(-2)", [] { Rng::Step(-2); }, 0},
        {"GetWeighted",
         [] {
             Rng::GetWeighted({1, 2, 3});
         },
         1},
        {"Shuffle of 6",
         [] {
             std::vector<int> v(6);
             Rng::Shuffle(v);
         },
         6},
    };
    for (const Case& c : cases) EXPECT_EQ(DrawsOf(c.action), c.draws) << c.what;
}

// From Python with single rounding after each step: x takes the first draw, y the second.
TEST_F(RngTest, DisplaceJittersXThenY) {
    Rng::Init(12345);
    EXPECT_EQ(Rng::Displace({10.5f, -2.25f, 3}, 4),
              platform::Vec3(10.360270500183105f, -3.352992534637451f, 3));
}

TEST_F(RngTest, WeightedNeverPicksZeroWeightsExceptLast) {
    Rng::Init(12345);
    int even[2] = {0, 0};
    for (int i = 0; i < 2000; ++i) {
        EXPECT_EQ(Rng::GetWeighted({0, 0, 5}), 2);
        EXPECT_EQ(Rng::GetWeighted({0, 3, 0}), 1);
        EXPECT_EQ(Rng::GetWeighted({0, 0, 0}), 2);
        ++even[Rng::GetWeighted({1, 1})];
    }
    EXPECT_NEAR(even[0], 1000, 100);
    EXPECT_EQ(Rng::GetWeighted({}), -1);
}

// With weights 1, 1 the draw a is u * 2; a landing exactly on the first slot's upper edge
// belongs to that slot.
TEST_F(RngTest, WeightedBoundaryBelongsToLowerSlot) {
    Rng::r = kBeforeHalf;
    EXPECT_EQ(Rng::GetWeighted({1, 1}), 0);
    Rng::r = kBeforeHalf;
    EXPECT_EQ(Rng::GetFloat(2), 1.0f);  // confirms the case really sits on the edge

    Rng::r = kBeforeHalfPlus;
    EXPECT_EQ(Rng::GetWeighted({1, 1}), 1);
    Rng::r = kBeforeTop;
    EXPECT_EQ(Rng::GetWeighted({1, 1}), 1);  // a == the whole sum
}

TEST_F(RngTest, ResetRestartsTheSequence) {
    Rng::Init(777);
    Rng::Reset();
    EXPECT_EQ(Rng::r, Rng::RESET_SEED);
    EXPECT_EQ(Rng::seed, Rng::RESET_SEED);
    int first = Rng::GetInt(1000000);
    Rng::Step(10);
    Rng::Reset();
    EXPECT_EQ(Rng::GetInt(1000000), first);
}

// Tick counts from Python's datetime (proleptic Gregorian, days since 0001-01-01 times
// 864000000000).
TEST_F(RngTest, UtcTicksCountFromYearOne) {
    using std::chrono::seconds;
    using std::chrono::system_clock;
    EXPECT_EQ(Rng::UtcTicks(system_clock::time_point{}), 621355968000000000LL);
    EXPECT_EQ(Rng::UtcTicks(system_clock::time_point{seconds(946684800)}),
              630822816000000000LL);  // 2000-01-01
}

TEST_F(RngTest, InitZeroSeedsFromTheClock) {
    auto low = [] { return static_cast<uint32_t>(Rng::UtcTicks(std::chrono::system_clock::now())); };
    uint32_t before = low();
    Rng::Init(0);
    uint32_t after = low();
    EXPECT_NE(Rng::seed, 0u);
    EXPECT_EQ(Rng::r, Rng::seed);
    EXPECT_LE(Rng::seed - before, after - before);  // modulo 2^32: the low bits wrap every 7 minutes
}

TEST_F(RngTest, HideIntDrawsOnWriteNotOnRead) {
    EXPECT_EQ(DrawsOf([] { HideInt h(5); }), 1);
    EXPECT_EQ(DrawsOf([] {
                  HideInt h(5);
                  for (int i = 0; i < 3; ++i) EXPECT_EQ(h.n(), 5);
              }),
              1);
    EXPECT_EQ(DrawsOf([] {
                  HideInt h(5);
                  h.n(9);
                  h.n(9);
                  EXPECT_EQ(h.n(), 9);
              }),
              3);
    EXPECT_EQ(DrawsOf([] {
                  HideInt h(0);
                  h = -4;
                  EXPECT_EQ(h.n(), -4);
              }),
              2);
}

TEST_F(RngTest, HideIntHoldsAnyValueUnderAnyMask) {
    for (int32_t v : {0, 1, -1, INT32_MIN, INT32_MAX}) {
        Rng::r = kBeforeTop;  // mask 2147483647, the largest GetInt(2147483647) gives
        HideInt top(v);
        EXPECT_EQ(top.n(), v);
        Rng::Init(12345);
        HideInt seeded(v);
        EXPECT_EQ(seeded.n(), v);
    }
}

}  // namespace
}  // namespace tc
