// NSArray's sortedArrayUsingSelector: by collation and by any other comparison.
#include "ArraySorting.h"

#include "Collation.h"
#include "Number.h"
#include "String.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using objc::Id;
using objc::send;

std::vector<std::string> texts(const Id& array) {
    std::vector<std::string> out;
    for (const Id& e : objc::cast<ns::Array>(array)->items()) out.push_back(ns::text(e));
    return out;
}

Id strings(std::initializer_list<const char*> items) {
    auto a = ns::mutableArray();
    for (const char* s : items) a->add(ns::str(s));
    return a;
}

Id sorted(const Id& array, const char* selector) { return send<Id>(array, "sortedArrayUsingSelector:", objc::sel(selector)); }

// A string whose class compares by length, so the collation keys must not be used for it.
struct LengthOrderedString : ns::String {
    using ns::String::String;
};

int64_t byLength(objc::Object* self, objc::Sel, Id other) {
    uint64_t a = send<uint64_t>(self, "length"), b = send<uint64_t>(other, "length");
    return a < b ? -1 : a > b ? 1 : 0;
}

class ArraySorting : public ::testing::Test {
protected:
    void SetUp() override { ns::Collation::reloadLocale(); } // no device root: en_US
};

TEST_F(ArraySorting, CollationOrderIsStableAndAgreesWithTheComparison) {
    Id list = strings({"zulu", "Games", "beta", "\u00e9clair", "Beta", "Alpha", "Eclair2", "apps", "Work", "", "beta"});
    std::vector<std::string> out = texts(sorted(list, "localizedCaseInsensitiveCompare:"));
    EXPECT_EQ(out, (std::vector<std::string>{"", "Alpha", "apps", "beta", "Beta", "beta", "\u00e9clair", "Eclair2",
                                             "Games", "Work", "zulu"}));
    for (size_t i = 1; i < out.size(); ++i)
        EXPECT_LE(send<int64_t>(Id(ns::str(out[i - 1])), "localizedCaseInsensitiveCompare:", Id(ns::str(out[i]))), 0);
    EXPECT_EQ(texts(list)[0], "zulu") << "the receiver is left as it was";
    EXPECT_TRUE(texts(sorted(ns::array(), "localizedCaseInsensitiveCompare:")).empty());
}

TEST_F(ArraySorting, OtherComparisonsAndOverriddenOnesAreSent) {
    auto numbers = ns::mutableArray({ns::integer(3), ns::integer(-1), ns::integer(2)});
    objc::ClassBuilder(objc::getClass("NSNumber")).method("compareForTest:", +[](objc::Object* self, objc::Sel, Id other) -> int64_t {
        int64_t a = send<int64_t>(self, "integerValue"), b = send<int64_t>(other, "integerValue");
        return a < b ? -1 : a > b ? 1 : 0;
    });
    std::vector<int64_t> values;
    Id byValue = sorted(numbers, "compareForTest:");
    for (const Id& n : objc::cast<ns::Array>(byValue)->items())
        values.push_back(send<int64_t>(n, "integerValue"));
    EXPECT_EQ(values, (std::vector<int64_t>{-1, 2, 3}));

    if (!objc::getClass("CRBLengthOrderedString"))
        objc::define<LengthOrderedString>("CRBLengthOrderedString", "NSString")
            .method("localizedCaseInsensitiveCompare:", &byLength);
    auto mixed = ns::mutableArray();
    for (const char* s : {"ccc", "a", "bb"}) mixed->add(objc::make<LengthOrderedString>(s));
    mixed->add(ns::str("dddd")); // one plain string among them: still sent, never keyed
    EXPECT_EQ(texts(sorted(mixed, "localizedCaseInsensitiveCompare:")), (std::vector<std::string>{"a", "bb", "ccc", "dddd"}));
}

// Names that agree far beyond the first bytes of their keys, one the start of another, some
// equal but for case: the comparison's order, with equal names in the list's order.
TEST_F(ArraySorting, NamesThatDifferOnlyFarInAreOrderedByTheirWholeKeys) {
    std::vector<Id> names;
    for (int i = 0; i < 60; ++i) names.push_back(ns::str("Photos of the whole family " + std::to_string(i * 7919 % 30)));
    for (const char* s : {"Photos of the whole family", "PHOTOS OF THE WHOLE FAMILY 1", "Photos of the whole family 1 ",
                          "Photos of the whole", "Photos of the whole family\u00e9", "P", ""})
        names.push_back(ns::str(s));
    auto list = ns::mutableArray(names);
    send<void>(list, "sortUsingSelector:", objc::sel("localizedCaseInsensitiveCompare:"));
    const auto& out = list->items();
    ASSERT_EQ(out.size(), names.size());
    auto listIndex = [&](const Id& e) { return std::find(names.begin(), names.end(), e) - names.begin(); };
    for (size_t i = 1; i < out.size(); ++i) {
        int64_t order = send<int64_t>(out[i - 1], "localizedCaseInsensitiveCompare:", out[i]);
        EXPECT_LE(order, 0) << ns::text(out[i - 1]) << " before " << ns::text(out[i]);
        if (order == 0) {
            EXPECT_LT(listIndex(out[i - 1]), listIndex(out[i])) << ns::text(out[i]);
        }
    }
}

// Thousands of names, as a home screen of many folders has: words that share first bytes, numbers
// after them, names equal but for case, prefixes of others and names that agree past the first
// sixteen bytes of their keys. The order is the stable sort by the comparison itself.
TEST_F(ArraySorting, ManyNamesAreInTheComparisonsOrder) {
    const char* words[] = {"Work", "Workshop", "apps", "Games", "\u00e9clair", "Eclair", "Beta", "beta", "Z\u00fcrich",
                           "\U0001F3AE Play", "Photos of the whole family", "", "PHOTOS"};
    std::vector<std::string> texts;
    uint64_t z = 42;
    for (int i = 0; i < 5000; ++i) {
        z = z * 6364136223846793005ULL + 1442695040888963407ULL;
        const std::string word = words[(z >> 33) % std::size(words)];
        const uint64_t number = (z >> 40) % 3000;
        texts.push_back(number % 7 == 0 ? word : word + " " + std::to_string(number));
    }
    std::vector<Id> names;
    for (const std::string& t : texts) names.push_back(ns::str(t));
    auto list = ns::mutableArray(names);
    send<void>(list, "sortUsingSelector:", objc::sel("localizedCaseInsensitiveCompare:"));

    std::vector<size_t> expected(texts.size());
    for (size_t i = 0; i < expected.size(); ++i) expected[i] = i;
    std::stable_sort(expected.begin(), expected.end(),
                     [&](size_t a, size_t b) { return ns::Collation::compare(texts[a], texts[b]) < 0; });
    const auto& out = list->items();
    ASSERT_EQ(out.size(), expected.size());
    for (size_t i = 0; i < out.size(); ++i)
        ASSERT_EQ(out[i].get(), names[expected[i]].get()) << i << ": " << ns::text(out[i]) << " where "
                                                          << texts[expected[i]] << " belongs";
}

// In place, the same order as a sorted copy; a comparison that raises leaves the array as it was.
TEST_F(ArraySorting, SortingInPlaceGivesTheSameOrder) {
    Id list = strings({"zulu", "Games", "beta", "\u00e9clair", "Beta", "Alpha", "Eclair2", "apps", "Work", "", "beta"});
    const std::vector<std::string> expected = texts(sorted(list, "localizedCaseInsensitiveCompare:"));
    auto inPlace = send<Id>(list, "mutableCopy");
    send<void>(inPlace, "sortUsingSelector:", objc::sel("localizedCaseInsensitiveCompare:"));
    EXPECT_EQ(texts(inPlace), expected);
    // The same string objects, moved: the first "beta" of the list stays before the second.
    const auto& before = objc::cast<ns::Array>(list)->items();
    const auto& after = objc::cast<ns::Array>(inPlace)->items();
    EXPECT_EQ(after[3].get(), before[2].get());
    EXPECT_EQ(after[5].get(), before[10].get());

    auto mixed = ns::mutableArray({ns::str("b"), ns::integer(1), ns::str("a")});
    EXPECT_THROW(send<void>(mixed, "sortUsingSelector:", objc::sel("localizedCaseInsensitiveCompare:")), objc::Exception);
    EXPECT_EQ(ns::text(mixed->objectAt(0)), "b");
    EXPECT_EQ(mixed->count(), 3u);
}

} // namespace
