#include "foundation/Array.h"
#include "foundation/Dictionary.h"
#include "foundation/Number.h"
#include "foundation/Set.h"
#include "foundation/String.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace ns;

TEST(String, NoneAndEmptyAreDifferent) {
    Id none;
    Id empty = str("");
    EXPECT_FALSE(equals(none, ""));
    EXPECT_TRUE(equals(empty, ""));
    EXPECT_FALSE(objc::send<bool>(empty, "isEqualToString:", none));
    EXPECT_TRUE(objc::send<bool>(empty, "isEqualToString:", str("")));
    EXPECT_TRUE(objc::isKindOf(empty, "NSString"));
}

TEST(String, IntegerValueFollowsThePlatform) {
    struct Case { const char* text; int64_t value; } cases[] = {
        {" 42abc", 42}, {"+7", 7}, {"-3", -3}, {"abc", 0}, {"", 0}, {"0x10", 0}, {"1e3", 1},
        {"99999999999999999999", INT64_MAX}, {"-99999999999999999999", INT64_MIN}, {" 7x", 7},
        {"-9223372036854775808", INT64_MIN}, {"9223372036854775807", INT64_MAX}};
    for (auto& c : cases) EXPECT_EQ(str(c.text)->integerValue(), c.value) << c.text;
}

TEST(String, TheScannerSkipsThePlatformsWhiteSpaceAndABlankAfterTheSign) {
    struct Case { const char* text; int64_t integer; double real; bool boolean; } cases[] = {
        {"\u00A0""42", 42, 42, true},          {"\u2003\u200B7.5", 7, 7.5, true}, {"\u30009", 9, 9, true},
        {"\t\x01\x1F 3", 3, 3, true},          {"\u0085""8", 8, 8, true},        {"- 5", -5, -5, true},
        {"+\u00A0""6", 6, 6, true},             {"-\u3000""2.5", -2, -2.5, true}, {" - yes", 0, 0, true},
        {"\u00A0Y", 0, 0, true},                {"\u2060""1", 0, 0, false},       {"--1", 0, 0, false},
        {"x 1", 0, 0, false},                   {"\u00A0 0", 0, 0, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(str(c.text)->integerValue(), c.integer) << c.text;
        EXPECT_EQ(str(c.text)->doubleValue(), c.real) << c.text;
        EXPECT_EQ(str(c.text)->floatValue(), static_cast<float>(c.real)) << c.text;
        EXPECT_EQ(str(c.text)->boolValue(), c.boolean) << c.text;
    }
}

TEST(String, IntValueSaturatesAt32Bits) {
    struct Case { const char* text; int64_t value; } cases[] = {
        {"2147483647", INT32_MAX}, {"2147483648", INT32_MAX}, {"99999999999999999999", INT32_MAX},
        {"-2147483648", INT32_MIN}, {"-2147483649", INT32_MIN}, {" -12x", -12}, {"", 0}};
    for (const auto& c : cases) {
        EXPECT_EQ(str(c.text)->intValue(), c.value) << c.text;
        EXPECT_EQ(objc::send<int64_t>(str(c.text), "intValue"), c.value) << c.text;
    }
}

TEST(String, FloatValueFollowsThePlatform) {
    struct Case { const char* text; float value; } cases[] = {
        {"14.4.1", 14.4f}, {"13.7", 13.7f}, {"14.0.1", 14.0f}, {"1e3", 1000.0f}, {"abc", 0.0f},
        {"0x10", 0.0f}, {"inf", 0.0f}, {" -2.5e-1x", -0.25f}, {"1e", 1.0f}};
    for (auto& c : cases) EXPECT_EQ(str(c.text)->floatValue(), c.value) << c.text;
    EXPECT_EQ(objc::send<float>(str("14.4.1"), "floatValue"), 14.4f);
}

TEST(String, LengthCountsUtf16Units) {
    EXPECT_EQ(str("abc")->length(), 3);
    EXPECT_EQ(str("➕ New folder")->length(), 12);
    EXPECT_EQ(str("🔢 x")->length(), 4);
}

TEST(Collections, ArraysDictionariesSets) {
    auto a = mutableArray({str("a")});
    a->add(nullptr);
    a->insert(str("b"), 0);
    EXPECT_EQ(a->count(), 2u);
    EXPECT_EQ(text(a->objectAt(0)), "b");
    EXPECT_EQ(objc::send<uint64_t>(a, "count"), 2u);
    EXPECT_DEATH(objc::send<Id>(a, "objectAtIndex:", uint64_t(5)), "beyond bounds");

    auto d = mutableDictionary();
    d->set("k", integer(3));
    EXPECT_EQ(cast<Number>(d->objectForKey("k"))->integerValue(), 3);
    d->set("k", nullptr);
    EXPECT_EQ(d->count(), 0u);

    auto s = mutableSet();
    s->add(str("x"));
    s->add(str("x"));
    EXPECT_EQ(s->count(), 1u);
    Id all = objc::send<Id>(s, "allObjects");
    EXPECT_EQ(objc::cast<Array>(all)->count(), 1u);
}

TEST(Collections, ValueForKeySendsTheKeyToEachElement) {
    auto a = array({str("1"), str("22")});
    Id lengths = objc::send<Id>(a, "valueForKey:", str("description"));
    auto out = objc::cast<Array>(lengths);
    ASSERT_EQ(out->count(), 2u);
    EXPECT_EQ(text(out->objectAt(1)), "22");
}
