#include "foundation/Array.h"
#include "foundation/Dictionary.h"
#include "foundation/Number.h"
#include "foundation/Set.h"
#include "foundation/String.h"
#include "foundation/testing/FoundationValueCases.h"

#include <gtest/gtest.h>

#include <functional>

#include <cmath>

using namespace ns;

TEST(String, NoneAndEmptyAreDifferent) {
    Id none;
    Id empty = str("");
    EXPECT_FALSE(equals(none, ""));
    EXPECT_TRUE(equals(empty, ""));
    // Comparing with none answers false and does not raise, even when the receiver is empty.
    EXPECT_FALSE(objc::send<bool>(empty, "isEqualToString:", none));
    EXPECT_TRUE(objc::send<bool>(empty, "isEqualToString:", str("")));
    EXPECT_TRUE(objc::isKindOf(empty, "NSString"));
}

TEST(String, AppendingMakesANewStringAndNoneRaises) {
    Id head = str("specifier ");
    Id joined = objc::send<Id>(head, "stringByAppendingString:", str("<PSSpecifier>"));
    EXPECT_TRUE(equals(joined, "specifier <PSSpecifier>"));
    EXPECT_TRUE(equals(head, "specifier ")) << "the receiver is left as it was";
    EXPECT_TRUE(equals(objc::send<Id>(head, "stringByAppendingString:", str("")), "specifier "));
    EXPECT_THROW(objc::send<Id>(head, "stringByAppendingString:", Id()), objc::Exception);
}

// Every row of the shared table through every scanned value, in C++ and by message alike.
TEST(String, ScannedValuesFollowThePlatform) {
    // The text is streamed into each failure, since the loop would otherwise not tell which row
    // went wrong.
    for (const cases::ScannedValueCase& c : cases::scannedValueCases) {
        Ref<String> s = str(c.text);
        EXPECT_EQ(s->integerValue(), c.integerValue) << c.text;
        EXPECT_EQ(s->intValue(), c.intValue) << c.text;
        EXPECT_EQ(s->doubleValue(), c.doubleValue) << c.text;
        // The table has no float column; the expected float is the row's double narrowed.
        EXPECT_EQ(s->floatValue(), static_cast<float>(c.doubleValue)) << c.text;
        // The table is plain C and holds the answer as an int, hence the comparison with 0.
        EXPECT_EQ(s->boolValue(), c.boolValue != 0) << c.text;
        EXPECT_EQ(objc::send<int64_t>(s, "integerValue"), c.integerValue) << c.text;
        EXPECT_EQ(objc::send<int64_t>(s, "intValue"), c.intValue) << c.text;
        EXPECT_EQ(objc::send<double>(s, "doubleValue"), c.doubleValue) << c.text;
        EXPECT_EQ(objc::send<float>(s, "floatValue"), static_cast<float>(c.doubleValue)) << c.text;
        EXPECT_EQ(objc::send<bool>(s, "boolValue"), c.boolValue != 0) << c.text;
    }
}

TEST(String, LengthCountsUtf16Units) {
    EXPECT_EQ(str("abc")->length(), 3u);
    EXPECT_EQ(str("➕ New folder")->length(), 12u);
    EXPECT_EQ(str("🔢 x")->length(), 4u);
}

TEST(Collections, ArraysDictionariesSets) {
    auto a = mutableArray({str("a")});
    a->insert(str("b"), 0);
    // An index equal to the count is allowed and appends. The list goes from a to b, a and then b,
    // a, c.
    a->insert(str("c"), 2);
    EXPECT_EQ(a->count(), 3u);
    EXPECT_EQ(text(a->objectAt(0)), "b");
    EXPECT_EQ(text(objc::send<Id>(a, "lastObject")), "c");
    EXPECT_EQ(objc::send<uint64_t>(a, "count"), 3u);
    // Asking an empty array for its first object gives none, unlike objectAtIndex: 0, which
    // raises.
    EXPECT_EQ(objc::send<Id>(mutableArray(), "firstObject"), nullptr);

    auto d = mutableDictionary();
    d->set("k", integer(3));
    EXPECT_EQ(cast<Number>(d->objectForKey("k"))->integerValue(), 3);
    d->set("k", nullptr); // the subscript's way: none removes the key
    EXPECT_EQ(d->count(), 0u);

    auto s = mutableSet();
    s->add(str("x"));
    // A second, equal string is not added again, so the count stays at 1.
    s->add(str("x"));
    EXPECT_EQ(s->count(), 1u);
    Id all = objc::send<Id>(s, "allObjects");
    EXPECT_EQ(objc::cast<Array>(all)->count(), 1u);
}

// What the platform's collections raise, by message and in C++ alike.
TEST(Collections, RaiseAsThePlatformsDoOnBadIndexesAndNone) {
    // The rows below capture these objects by reference and share them. Their reasons quote the
    // bounds, such as [0 .. 2] for three elements, so a row that changed list would break the ones
    // after it.
    auto list = mutableArray({str("a"), str("b"), str("c")});
    auto empty = mutableArray();
    auto dict = mutableDictionary();
    auto set = mutableSet();
    struct Case {
        const char* what;
        std::function<void()> act;
        // Name and reason must both match in full. The reason can name another method than the one
        // called: addObject: reports insertObject:atIndex:, and removeObjectAtIndex: 0 reports the
        // range {0, 1}.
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
            // Reached when act returns normally. It records a failure, and the loop goes on to the
            // remaining rows.
            ADD_FAILURE() << c.what << ": nothing was raised";
        } catch (const objc::Exception& e) {
            EXPECT_EQ(e.name(), c.name) << c.what;
            EXPECT_EQ(e.reason(), c.reason) << c.what;
        }
    }
    // Checked after the whole loop: a call that raises must do so before it touches the
    // collection, so the three elements remain and the dictionary and set are still empty.
    EXPECT_EQ(list->count(), 3u) << "nothing was changed by a refused call";
    EXPECT_EQ(dict->count(), 0u);
    EXPECT_EQ(set->count(), 0u);
}

TEST(Collections, ValueForKeySendsTheKeyToEachElement) {
    auto a = array({str("1"), str("22")});
    // A string's description is its own text, so the result should repeat the elements in order.
    Id lengths = objc::send<Id>(a, "valueForKey:", str("description"));
    auto out = objc::cast<Array>(lengths);
    // Stops the test on a wrong count, because objectAt(1) below would raise on a shorter array.
    ASSERT_EQ(out->count(), 2u);
    EXPECT_EQ(text(out->objectAt(1)), "22");
}
