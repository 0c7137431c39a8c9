// The home-screen operations' arithmetic that needs no host.
#include "IconOperations.h"

#include <gtest/gtest.h>

#include <climits>

using namespace corbelle;

namespace {

TEST(PageNumbers, SectionIsOneLessWithoutOverflow) {
    struct Case {
        int64_t page, section;
    };
    for (Case c : {Case{1, 0}, Case{3, 2}, Case{0, -1}, Case{-3, -4}, Case{INT64_MAX, INT64_MAX - 1},
                   Case{INT64_MIN, INT64_MIN}})
        EXPECT_EQ(sectionForPageNumber(c.page), c.section) << c.page;
}

} // namespace
