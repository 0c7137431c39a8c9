#include "foundation/Array.h"
#include "foundation/Dictionary.h"
#include "foundation/Number.h"
#include "foundation/Set.h"
#include "foundation/String.h"

#include <gtest/gtest.h>

#include <functional>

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
    a->insert(str("b"), 0);
    a->insert(str("c"), 2);
    EXPECT_EQ(a->count(), 3u);
    EXPECT_EQ(text(a->objectAt(0)), "b");
    EXPECT_EQ(text(objc::send<Id>(a, "lastObject")), "c");
    EXPECT_EQ(objc::send<uint64_t>(a, "count"), 3u);
    EXPECT_EQ(objc::send<Id>(mutableArray(), "firstObject"), nullptr);

    auto d = mutableDictionary();
    d->set("k", integer(3));
    EXPECT_EQ(cast<Number>(d->objectForKey("k"))->integerValue(), 3);
    d->set("k", nullptr); // the subscript's way: none removes the key
    EXPECT_EQ(d->count(), 0u);

    auto s = mutableSet();
    s->add(str("x"));
    s->add(str("x"));
    EXPECT_EQ(s->count(), 1u);
    Id all = objc::send<Id>(s, "allObjects");
    EXPECT_EQ(objc::cast<Array>(all)->count(), 1u);
}

// What the platform's collections raise, by message and in C++ alike.
TEST(Collections, RaiseAsThePlatformsDoOnBadIndexesAndNone) {
    auto list = mutableArray({str("a"), str("b"), str("c")});
    auto empty = mutableArray();
    auto dict = mutableDictionary();
    auto set = mutableSet();
    struct Case {
        const char* what;
        std::function<void()> act;
        const char* name;
        const char* reason;
    } cases[] = {
        {"objectAtIndex: past the end", [&] { objc::send<Id>(list, "objectAtIndex:", uint64_t(3)); },
         objc::NSRangeException, "*** -[NSMutableArray objectAtIndex:]: index 3 beyond bounds [0 .. 2]"},
        {"objectAtIndex: of an empty array", [&] { objc::send<Id>(array(), "objectAtIndex:", uint64_t(0)); },
         objc::NSRangeException, "*** -[NSArray objectAtIndex:]: index 0 beyond bounds for empty array"},
        {"objectAt in C++", [&] { list->objectAt(7); }, objc::NSRangeException,
         "*** -[NSMutableArray objectAtIndex:]: index 7 beyond bounds [0 .. 2]"},
        {"addObject: none", [&] { objc::send<void>(list, "addObject:", Id()); }, objc::NSInvalidArgumentException,
         "*** -[NSMutableArray insertObject:atIndex:]: object cannot be nil"},
        {"add none in C++", [&] { empty->add(nullptr); }, objc::NSInvalidArgumentException,
         "*** -[NSMutableArray insertObject:atIndex:]: object cannot be nil"},
        {"insertObject:atIndex: past the end", [&] { objc::send<void>(list, "insertObject:atIndex:", str("x"), uint64_t(4)); },
         objc::NSRangeException, "*** -[NSMutableArray insertObject:atIndex:]: index 4 beyond bounds [0 .. 2]"},
        {"removeObjectAtIndex: past the end", [&] { objc::send<void>(empty, "removeObjectAtIndex:", uint64_t(0)); },
         objc::NSRangeException, "*** -[NSMutableArray removeObjectsInRange:]: range {0, 1} extends beyond bounds for empty array"},
        {"an array made with none", [&] { array({str("a"), Id()}); }, objc::NSInvalidArgumentException,
         "*** -[NSArray initWithObjects:count:]: attempt to insert nil object from objects[1]"},
        {"setObject:forKey: none", [&] { objc::send<void>(dict, "setObject:forKey:", Id(), str("k")); },
         objc::NSInvalidArgumentException, "*** -[NSMutableDictionary setObject:forKey:]: object cannot be nil (key: k)"},
        {"setObject:forKey: with no key", [&] { objc::send<void>(dict, "setObject:forKey:", str("v"), Id()); },
         objc::NSInvalidArgumentException, "*** -[NSMutableDictionary setObject:forKey:]: key cannot be nil"},
        {"removeObjectForKey: none", [&] { objc::send<void>(dict, "removeObjectForKey:", Id()); },
         objc::NSInvalidArgumentException, "*** -[NSMutableDictionary removeObjectForKey:]: key cannot be nil"},
        {"NSMutableSet addObject: none", [&] { objc::send<void>(set, "addObject:", Id()); },
         objc::NSInvalidArgumentException, "*** -[NSMutableSet addObject:]: object cannot be nil"},
    };
    for (const Case& c : cases) {
        try {
            c.act();
            ADD_FAILURE() << c.what << ": nothing was raised";
        } catch (const objc::Exception& e) {
            EXPECT_EQ(e.name(), c.name) << c.what;
            EXPECT_EQ(e.reason(), c.reason) << c.what;
        }
    }
    EXPECT_EQ(list->count(), 3u) << "nothing was changed by a refused call";
    EXPECT_EQ(dict->count(), 0u);
    EXPECT_EQ(set->count(), 0u);
}

TEST(Collections, ValueForKeySendsTheKeyToEachElement) {
    auto a = array({str("1"), str("22")});
    Id lengths = objc::send<Id>(a, "valueForKey:", str("description"));
    auto out = objc::cast<Array>(lengths);
    ASSERT_EQ(out->count(), 2u);
    EXPECT_EQ(text(out->objectAt(1)), "22");
}
