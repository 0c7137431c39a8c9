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
    EXPECT_EQ(StringCompare::compare("Z", "a"), -1); // by character, not by locale
}

TEST(StringCompare, CanonicalEquivalentsAreEqualAndTheRestIsInUtf16Order) {
    const uint64_t literal = StringCompare::literalSearch, caseless = StringCompare::caseInsensitiveSearch;
    struct Case { const char* a; const char* b; uint64_t options; int expected; } cases[] = {
        {"é", "e\u0301", 0, 0},                      // precomposed and decomposed
        {"Café", "Cafe\u0301", caseless, 0},
        {"CAFÉ", "cafe\u0301", caseless, 0},
        {"\u1E69", "s\u0323\u0307", 0, 0},           // marks in canonical order either way
        {"s\u0307\u0323", "s\u0323\u0307", 0, 0},
        {"é", "e\u0301", literal, 1},                // literally different characters
        {"é", "z", 0, -1},                            // é is e and a mark
        {"é", "z", literal, 1},
        {"\U0001F600", "\uFF01", 0, -1},              // a surrogate pair sorts below U+E000..U+FFFF
        {"\uFF01", "\U0001F600", 0, 1},
        {"\U0001F600", "\u00E9", 0, 1},               // and above what lies below U+D800
        {"a", "a\u0301", 0, -1},
        {"Å", "A\u030A", 0, 0},
        {"\u212B", "Å", 0, 0},                         // the angstrom sign is canonically Å
        {"ﬁ", "fi", 0, 1},                             // compatibility forms stay different
    };
    for (const auto& c : cases) EXPECT_EQ(StringCompare::compare(c.a, c.b, c.options), c.expected) << c.a << " / " << c.b;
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

TEST(StringReplacing, CanonicalEquivalentsAreFoundAndCharactersNeverSplit) {
    using ns::StringReplacing;
    struct Case { const char* text; const char* target; const char* with; const char* expected; } cases[] = {
        {"Café au lait", "e\u0301", "E", "CafE au lait"},
        {"Cafe\u0301 au lait", "é", "E", "CafE au lait"},
        {"é e", "e", "x", "é x"},                             // not the e inside é
        {"e\u0301 e", "e", "x", "e\u0301 x"},                  // nor before its own mark
        {"s\u0307\u0323!", "\u1E69", "S", "S!"},
        {"a\U0001F600b\U0001F600", "\U0001F600", "-", "a-b-"},
        {"untouched é", "z", "y", "untouched é"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(StringReplacing::replacingOccurrences(c.text, c.target, c.with), c.expected) << c.text;
}

} // namespace
