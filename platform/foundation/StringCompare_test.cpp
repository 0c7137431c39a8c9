/*
 * Runs shared tables of cases through the C++ functions and again through message sends, so a
 * failure shows whether the algorithm or the method around it is at fault. Rows for comparing are
 * also run with their sides swapped, which must negate the order. The other tests pin down what
 * the methods do with a none argument and with a target that does not occur.
 */
#include "StringCompare.h"

#include "String.h"
#include "StringReplacing.h"
#include "testing/FoundationValueCases.h"

#include <gtest/gtest.h>

namespace {

using ns::StringCompare;

// Every row of the shared table both ways round, in C++ and by message alike.
TEST(StringCompare, FollowsThePlatform) {
    for (const ns::cases::CompareCase& c : ns::cases::compareCases) {
        EXPECT_EQ(StringCompare::compare(c.a, c.b, c.options), c.order) << c.a << " / " << c.b << " options " << c.options;
        EXPECT_EQ(StringCompare::compare(c.b, c.a, c.options), -c.order) << c.b << " / " << c.a << " options " << c.options;
        EXPECT_EQ(objc::send<int64_t>(ns::str(c.a), "compare:options:", objc::Id(ns::str(c.b)), c.options), c.order)
            << c.a << " / " << c.b;
        // compare: passes no options, so only rows with options 0 expect the same order from it.
        if (c.options == 0) {
            EXPECT_EQ(objc::send<int64_t>(ns::str(c.a), "compare:", objc::Id(ns::str(c.b))), c.order) << c.a << " / " << c.b;
        }
    }
}

TEST(StringCompare, NoneComparesAsTheEmptyString) {
    // The empty side runs out at once and "1" still has a character left, which gives 1.
    EXPECT_EQ(objc::send<int64_t>(ns::str("1"), "compare:options:", objc::Id(), uint64_t{64}), 1);
    EXPECT_EQ(objc::send<int64_t>(ns::str(""), "compare:", objc::Id()), 0);
}

TEST(StringReplacing, FollowsThePlatform) {
    for (const ns::cases::ReplaceCase& c : ns::cases::replaceCases) {
        EXPECT_EQ(ns::StringReplacing::replacingOccurrences(c.text, c.target, c.with), c.expected) << c.text;
        objc::Id out = objc::send<objc::Id>(ns::str(c.text), "stringByReplacingOccurrencesOfString:withString:",
                                            objc::Id(ns::str(c.target)), objc::Id(ns::str(c.with)));
        EXPECT_TRUE(ns::equals(out, c.expected)) << c.text << " gave " << ns::text(out);
    }
}

TEST(StringReplacing, NothingToReplaceGivesTheReceiverAndNoneRemoves) {
    objc::Id s = ns::str("page 1 of 10");
    // "x" does not occur, so the replaced text equals the old one and the method answers its
    // receiver.
    EXPECT_EQ(objc::send<objc::Id>(s, "stringByReplacingOccurrencesOfString:withString:", objc::Id(ns::str("x")),
                                   objc::Id(ns::str("y"))),
              s);
    // A none replacement reads as empty text, so the three spaces are simply removed.
    EXPECT_TRUE(ns::equals(objc::send<objc::Id>(s, "stringByReplacingOccurrencesOfString:withString:",
                                                objc::Id(ns::str(" ")), objc::Id()),
                           "page1of10"));
}

} // namespace
