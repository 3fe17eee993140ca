#include "core/splice.h"

#include <gtest/gtest.h>

#include <vector>

namespace tc {
namespace {

TEST(Splice, CutsAtMostSizeFromStart) {
    struct Case {
        int start, size;
        std::vector<int> cut, left;
    };
    const Case cases[] = {
        {3, 2, {3, 4}, {0, 1, 2}},  // the tail
        {1, 2, {1, 2}, {0, 3, 4}},  // the middle
        {3, 9, {3, 4}, {0, 1, 2}},  // more than remains: only what is there
        {0, 5, {0, 1, 2, 3, 4}, {}},  {2, 0, {}, {0, 1, 2, 3, 4}},
        {5, 1, {}, {0, 1, 2, 3, 4}},  // past the end
        {-1, 2, {}, {0, 1, 2, 3, 4}},
    };
    for (const Case& c : cases) {
        std::vector<int> source{0, 1, 2, 3, 4};
        EXPECT_EQ(Splice(source, c.start, c.size), c.cut) << c.start << "," << c.size;
        EXPECT_EQ(source, c.left) << c.start << "," << c.size;
    }
}

}  // namespace
}  // namespace tc
