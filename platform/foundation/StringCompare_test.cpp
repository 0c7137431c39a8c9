#include "StringCompare.h"

#include "String.h"
#include "StringReplacing.h"

#include <gtest/gtest.h>

namespace {

using ns::StringCompare;

struct Ordered {
    const char* lower;
    const char* higher;
};

// Each pair in ascending order under NSNumericSearch; checked both ways round.
class NumericOrder : public ::testing::TestWithParam<Ordered> {};

TEST_P(NumericOrder, DigitRunsCompareByValue) {
    const Ordered& c = GetParam();
    EXPECT_EQ(StringCompare::compare(c.lower, c.higher, StringCompare::numericSearch), -1) << c.lower << " < " << c.higher;
    EXPECT_EQ(StringCompare::compare(c.higher, c.lower, StringCompare::numericSearch), 1) << c.higher << " > " << c.lower;
}

INSTANTIATE_TEST_SUITE_P(Versions, NumericOrder,
                         ::testing::Values(Ordered{"13.2.3", "13.3"}, Ordered{"13.3", "13.10"}, Ordered{"13", "13.0"},
                                           Ordered{"13.0", "13.0.0"}, Ordered{"12.4", "13.0"},
                                           Ordered{"1.5.0", "1.41.0"}, Ordered{"13.2", "13.3"},
                                           Ordered{"9", "10"}, Ordered{"", "0"}, Ordered{"a2", "a10"},
                                           Ordered{"13.0", "13.0b"},
                                           // longer than any machine integer: still by value
                                           Ordered{"99999999999999999999999", "100000000000000000000000"}));

TEST(StringCompare, EqualValuesAndLeadingZeros) {
    EXPECT_EQ(StringCompare::compare("13.3", "13.3", StringCompare::numericSearch), 0);
    EXPECT_EQ(StringCompare::compare("13.03", "13.3", StringCompare::numericSearch), 0);
    EXPECT_EQ(StringCompare::compare("007", "7", StringCompare::numericSearch), 0);
    EXPECT_EQ(StringCompare::compare("0", "00", StringCompare::numericSearch), 0);
}

TEST(StringCompare, WithoutNumericSearchDigitsAreCharacters) {
    EXPECT_EQ(StringCompare::compare("13.10", "13.3"), -1);
    EXPECT_EQ(StringCompare::compare("b", "a"), 1);
    EXPECT_EQ(StringCompare::compare("B", "a"), -1);
    EXPECT_EQ(StringCompare::compare("B", "a", StringCompare::caseInsensitiveSearch), 1);
    EXPECT_EQ(StringCompare::compare("ABC", "abc", StringCompare::caseInsensitiveSearch), 0);
    EXPECT_EQ(StringCompare::compare("é", "z"), 1); // by code point, not by locale
}

TEST(StringCompare, AsMessagesOnNSString) {
    EXPECT_EQ(objc::send<int64_t>(ns::str("13.2.3"), "compare:options:", objc::Id(ns::str("13.3")), uint64_t{64}), -1);
    EXPECT_EQ(objc::send<int64_t>(ns::str("13.10"), "compare:options:", objc::Id(ns::str("13.3")), uint64_t{64}), 1);
    EXPECT_EQ(objc::send<int64_t>(ns::str("13.10"), "compare:", objc::Id(ns::str("13.3"))), -1);
    // none compares as the empty string
    EXPECT_EQ(objc::send<int64_t>(ns::str("1"), "compare:options:", objc::Id(), uint64_t{64}), 1);
}

TEST(StringReplacing, EveryOccurrenceLeftToRight) {
    using ns::StringReplacing;
    EXPECT_EQ(StringReplacing::replacingOccurrences("a1b11", "1", "٢"), "a٢b٢٢");
    EXPECT_EQ(StringReplacing::replacingOccurrences("aaa", "aa", "b"), "ba"); // not overlapping
    EXPECT_EQ(StringReplacing::replacingOccurrences("abc", "", "x"), "abc");
    objc::Id s = ns::str("page 1 of 10");
    EXPECT_TRUE(ns::equals(objc::send<objc::Id>(s, "stringByReplacingOccurrencesOfString:withString:",
                                                objc::Id(ns::str("1")), objc::Id(ns::str("one"))),
                           "page one of one0"));
    // nothing to replace: the receiver itself; a none replacement removes
    EXPECT_EQ(objc::send<objc::Id>(s, "stringByReplacingOccurrencesOfString:withString:", objc::Id(ns::str("x")),
                                   objc::Id(ns::str("y"))),
              s);
    EXPECT_TRUE(ns::equals(objc::send<objc::Id>(s, "stringByReplacingOccurrencesOfString:withString:",
                                                objc::Id(ns::str(" ")), objc::Id()),
                           "page1of10"));
}

} // namespace
