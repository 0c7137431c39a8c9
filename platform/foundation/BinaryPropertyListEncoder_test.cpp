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
#include <memory>
#include <string>
#include <utility>
#include <vector>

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
        {"a piece begun in a piece",
         [](BinaryPropertyListEncoder& e) {
             e.beginPiece();
             e.beginPiece();
         },
         "in another"},
        {"a piece left open",
         [](BinaryPropertyListEncoder& e) {
             e.beginPiece();
             e.string("x");
         },
         "piece was never ended"},
        {"a piece ended that was never begun",
         [](BinaryPropertyListEncoder& e) {
             std::shared_ptr<const BinaryPropertyListEncoder::Piece> piece;
             e.endPiece(piece);
         },
         "never begun"},
        {"an object of the list added in a piece",
         [](BinaryPropertyListEncoder& e) {
             const auto outside = e.string("x");
             e.beginPiece();
             e.beginArray();
             e.add(outside);
         },
         "outside the piece"},
        {"a piece's object added to a collection begun before it",
         [](BinaryPropertyListEncoder& e) {
             e.beginArray();
             e.beginPiece();
             e.add(e.string("x"));
         },
         "no array"},
        {"a collection begun before a piece ended in it",
         [](BinaryPropertyListEncoder& e) {
             e.beginArray();
             e.beginPiece();
             e.end();
         },
         "outside the piece"},
        {"a piece ended with its collection open",
         [](BinaryPropertyListEncoder& e) {
             std::shared_ptr<const BinaryPropertyListEncoder::Piece> piece;
             e.beginPiece();
             e.beginArray();
             e.endPiece(piece);
         },
         "still open"},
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

// Where two lists' bytes first differ, rather than all of both.
std::string firstDifference(const std::string& a, const std::string& b) {
    if (a == b) return "";
    size_t at = 0;
    while (at < a.size() && at < b.size() && a[at] == b[at]) ++at;
    return "sizes " + std::to_string(a.size()) + " and " + std::to_string(b.size()) + ", first difference at " +
           std::to_string(at);
}

// A list's objects made once as pieces and written again into later lists give the very bytes
// of the same objects made afresh: numbers, scalars shared with the rest of the list (the
// first one met is the one kept, wherever it now is) and the sizes of references.
TEST(BinaryPropertyListEncoder, APieceWrittenAgainGivesTheBytesOfItsObjectsMadeAfresh) {
    using Piece = BinaryPropertyListEncoder::Piece;
    // A list of folders, each a dictionary of a name and its apps, after a first string that
    // is one of the apps (so that its first copy is in the list's own objects, not a piece's).
    auto folder = [](BinaryPropertyListEncoder& e, int n, const std::string& name) {
        e.beginDictionary();
        e.beginArray();
        for (int a = 0; a < 3; ++a) e.add(e.string("app." + std::to_string((n * 3 + a) % 40)));
        e.add("apps", e.end());
        e.add("name", e.string(name));
        return e.end();
    };
    // `pieces`: none to make every object afresh; else the folders' pieces, that of `changed`
    // made again.
    auto list = [&](BinaryPropertyListEncoder& e, const std::string& first, const std::vector<std::string>& names,
                    std::vector<std::shared_ptr<const Piece>>* pieces, size_t changed) {
        e.beginArray();
        e.add(e.string(first));
        for (size_t n = 0; n < names.size(); ++n) {
            if (!pieces) {
                e.add(folder(e, int(n), names[n]));
            } else if (n != changed && (*pieces)[n] && e.canReuse(*(*pieces)[n])) {
                e.add(e.reuse(*(*pieces)[n]));
            } else {
                e.beginPiece();
                folder(e, int(n), names[n]);
                e.add(e.endPiece((*pieces)[n]));
            }
        }
        e.end();
        return e.finish();
    };
    // 300 folders and more take references of two bytes; 70,000 objects take three.
    for (size_t folders : {5, 300, 12000}) {
        SCOPED_TRACE(folders);
        std::vector<std::string> names;
        for (size_t n = 0; n < folders; ++n) names.push_back("folder " + std::to_string(n));
        BinaryPropertyListEncoder cached, fresh;
        std::vector<std::shared_ptr<const Piece>> pieces(folders);
        const std::string first = list(cached, "app.7", names, &pieces, SIZE_MAX);
        ASSERT_EQ(firstDifference(first, list(fresh, "app.7", names, nullptr, SIZE_MAX)), "");
        // Renamed to a name of its own, to another's, to the list's first string (now written
        // before it), and to text that is not ASCII; then the first string changes alone.
        for (const auto& [changed, rename] : std::vector<std::pair<size_t, std::string>>{
                 {1, "renamed"}, {folders - 1, "app.1"}, {0, "folder 2"}, {2, "\u00e9t\u00e9"}, {SIZE_MAX, ""}}) {
            SCOPED_TRACE(rename);
            if (changed != SIZE_MAX) names[changed] = rename;
            const std::string firstString = changed == SIZE_MAX ? "app.3" : "app.1";
            cached.clear();
            fresh.clear();
            const std::string again = list(cached, firstString, names, &pieces, changed);
            ASSERT_FALSE(again.empty()) << cached.error();
            EXPECT_EQ(firstDifference(again, list(fresh, firstString, names, nullptr, SIZE_MAX)), "");
        }
    }
}

TEST(BinaryPropertyListEncoder, APieceIsWrittenOnlyWhereItCanBeAsItWasMade) {
    using Piece = BinaryPropertyListEncoder::Piece;
    BinaryPropertyListEncoder e;
    std::shared_ptr<const Piece> piece;
    e.beginArray();
    e.beginPiece();
    e.add(e.endPiece(piece)); // nothing made: no piece
    EXPECT_EQ(piece, nullptr);
    e.beginPiece();
    e.value(ns::array({ns::str("a"), ns::integer(1)}));
    e.add(e.endPiece(piece));
    ASSERT_NE(piece, nullptr);
    EXPECT_FALSE(e.canReuse(*piece)) << "already in this list";
    e.end();
    ASSERT_NE(e.finish(), "");

    e.clear();
    EXPECT_FALSE(e.canReuse(*piece)) << "at another depth";
    e.beginArray();
    EXPECT_TRUE(e.canReuse(*piece));
    e.add(e.reuse(*piece));
    EXPECT_EQ(e.reuse(*piece), BinaryPropertyListEncoder::none) << "twice in one list";
    e.end();
    const auto read = ns::PropertyList::parse(e.finish());
    ASSERT_TRUE(read.value) << read.error;
    EXPECT_TRUE(read.value->isEqual(ns::array({ns::array({ns::str("a"), ns::integer(1)})}).get()));

    BinaryPropertyListEncoder other;
    other.beginArray();
    EXPECT_FALSE(other.canReuse(*piece)) << "another encoder's";
}

// A piece counts as the objects it holds: one written again where the list would then hold more
// than a reader takes is refused, as its objects made afresh would be.
TEST(BinaryPropertyListEncoder, APieceWrittenAgainCountsItsObjects) {
    using Piece = BinaryPropertyListEncoder::Piece;
    const size_t half = ns::PropertyList::maxObjects / 2 + 1;
    const Id many = ns::array(std::vector<Id>(half, ns::integer(7)));
    BinaryPropertyListEncoder e;
    std::shared_ptr<const Piece> piece;
    e.beginArray();
    e.beginPiece();
    e.value(many);
    e.add(e.endPiece(piece));
    e.end();
    ASSERT_NE(e.finish(), "") << e.error();

    e.clear();
    e.beginArray();
    e.add(e.value(many));
    e.add(e.reuse(*piece));
    e.end();
    EXPECT_EQ(e.finish(), "");
    EXPECT_NE(e.error().find("more than"), std::string::npos) << e.error();
}

} // namespace
