// The encoder fed object by object: what a caller builds in its own order reads back as built,
// text written through a memo is the same object as without, and a caller's misuse is a
// refusal with a reason, never bytes that would not read back.
#include "foundation/BinaryPropertyListEncoder.h"

#include "foundation/Array.h"
#include "foundation/Dictionary.h"
#include "foundation/Number.h"
#include "foundation/PropertyList.h"
#include "foundation/String.h"

#include <gtest/gtest.h>

#include <functional>

using ns::BinaryPropertyListEncoder;
using objc::Id;

namespace {

TEST(BinaryPropertyListEncoder, BuildsWhatTheCallerAddsAndSharesMemoisedText) {
    BinaryPropertyListEncoder e;
    BinaryPropertyListEncoder::ObjectRef keyMemo = BinaryPropertyListEncoder::none, valueMemo = BinaryPropertyListEncoder::none;
    e.beginDictionary();
    for (const char* name : {"a", "b", "c"}) {
        e.beginDictionary();
        e.add("kind", keyMemo, e.string("folder", valueMemo));
        e.add("name", e.string(name));
        e.add("left out", BinaryPropertyListEncoder::none);
        const auto folder = e.end();
        e.add(name, folder);
    }
    e.beginArray();
    e.add(e.string("folder"));
    e.add(e.value(ns::array({ns::integer(-1), ns::boolean(true), ns::real(0.5)})));
    e.add(e.value(Id(objc::getClass("NSObject")->createInstance()))); // of no property-list class: left out
    e.add("list", e.end());
    e.end();
    const std::string bytes = e.finish();
    ASSERT_FALSE(bytes.empty()) << e.error();

    const auto read = ns::PropertyList::parse(bytes);
    ASSERT_TRUE(read.value) << read.error;
    auto folder = [](const char* name) {
        return ns::dictionary({{"kind", ns::str("folder")}, {"name", ns::str(name)}});
    };
    const Id expected = ns::dictionary({{"a", folder("a")}, {"b", folder("b")}, {"c", folder("c")},
                                        {"list", ns::array({ns::str("folder"), ns::array({ns::integer(-1), ns::boolean(true), ns::real(0.5)})})}});
    EXPECT_TRUE(read.value->isEqual(expected.get())) << read.value->description();
    // "kind" and "folder" once each, however often written: 4 dictionaries, 2 arrays, 7
    // distinct strings (kind folder name list, and a b c as both keys and names), 3 numbers.
    uint64_t objects = 0;
    for (size_t i = bytes.size() - 24; i < bytes.size() - 16; ++i) objects = objects << 8 | static_cast<uint8_t>(bytes[i]);
    EXPECT_EQ(objects, 4u + 2u + 7u + 3u);
}

TEST(BinaryPropertyListEncoder, MisuseIsARefusalWithAReason) {
    using Steps = std::function<void(BinaryPropertyListEncoder&)>;
    const struct Case {
        const char* name;
        Steps steps;
        const char* refusal;
    } cases[] = {
        {"nothing made", [](BinaryPropertyListEncoder&) {}, "no value"},
        {"an item with no array open", [](BinaryPropertyListEncoder& e) { e.add(e.string("x")); }, "no array"},
        {"a key and value into an array",
         [](BinaryPropertyListEncoder& e) {
             e.beginArray();
             e.add("k", e.string("x"));
             e.end();
         },
         "no dictionary"},
        {"a collection left open", [](BinaryPropertyListEncoder& e) { e.beginArray(); }, "never ended"},
        {"an end without a begin",
         [](BinaryPropertyListEncoder& e) {
             e.beginArray();
             e.end();
             e.end();
         },
         "never begun"},
        {"a NUL in a key",
         [](BinaryPropertyListEncoder& e) {
             e.beginDictionary();
             e.add(std::string_view("a\0b", 3), e.boolean(true));
             e.end();
         },
         "NUL"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BinaryPropertyListEncoder e;
        c.steps(e);
        EXPECT_EQ(e.finish(), "");
        EXPECT_NE(e.error().find(c.refusal), std::string::npos) << e.error();
        // Once refused, the encoder stays refused and makes nothing.
        EXPECT_EQ(e.string("more"), BinaryPropertyListEncoder::none);
        // Cleared, it writes a new list.
        e.clear();
        e.string("fresh");
        EXPECT_EQ(ns::PropertyList::parse(e.finish()).value->description(), ns::str("fresh")->description());
    }
}

} // namespace
