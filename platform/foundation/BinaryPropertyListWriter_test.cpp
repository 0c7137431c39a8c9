/*
 * Checks what the writer produces in three ways: libplist reads the bytes back, Python's plistlib
 * reads them independently, and the trailer at the end shows the number of objects and the widths
 * chosen. Most tests build a libplist tree, write it, and compare the XML text of the tree before
 * and after, since that text tells types apart where a comparison of bytes would need a second
 * writer. The last test compares bytes, because there both overloads of write must agree exactly.
 * The Python checks go through a temporary file and a python3 process.
 */
#include "foundation/BinaryPropertyListWriter.h"

#include "foundation/Array.h"
#include "foundation/Dictionary.h"
#include "foundation/Number.h"
#include "foundation/PropertyList.h"
#include "foundation/PropertyListConverter.h"
#include "foundation/String.h"
#include "foundation/testing/TemporaryDeviceRoot.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>

using ns::BinaryPropertyListWriter;

namespace {

// Freeing a node frees everything below it, so a Node may hold just the root of a tree. A node
// that was appended to an array or set in a dictionary belongs to that collection and must not get
// an owner of its own.
struct Free {
    void operator()(plist_t n) const { plist_free(n); }
};
using Node = std::unique_ptr<std::remove_pointer_t<plist_t>, Free>;

// Gives a tree the caller owns, or null when the XML does not parse. The tests need this way in
// for integers above INT64_MAX: plist_new_uint is given the same 64 bits for -1 and for
// 18446744073709551615, and the expected values below count those as -1.
plist_t fromXml(const std::string& body) {
    const std::string xml = "<plist version=\"1.0\">" + body + "</plist>";
    plist_t n = nullptr;
    plist_from_xml(xml.data(), static_cast<uint32_t>(xml.size()), &n);
    return n;
}

// The buffer belongs to libplist, so the text is copied before plist_to_xml_free releases it. A
// failed conversion leaves out null and gives an empty string.
std::string xmlOf(plist_t n) {
    char* out = nullptr;
    uint32_t len = 0;
    plist_to_xml(n, &out, &len);
    std::string s = out ? std::string(out, len) : std::string();
    plist_to_xml_free(out);
    return s;
}

// What libplist's reader makes of the bytes, as its XML text (which tells every type and value
// apart, also unsigned integers from signed ones); empty when it cannot read them.
std::string readBack(const std::string& bytes) {
    plist_t n = nullptr;
    plist_from_bin(bytes.data(), static_cast<uint32_t>(bytes.size()), &n);
    // Owned before the conversion to XML, so the tree is freed on both ways out. A null n is never
    // passed to plist_free, for unique_ptr skips the deleter then.
    Node owner(n);
    return n ? xmlOf(n) : std::string();
}

// The trailer is the last 32 bytes, and at counts from its start: byte 6 is the width of an
// offset, byte 7 the width of an object reference, bytes 8 to 15 the number of objects. The bytes
// must be at least 32 long, since the index is unsigned.
uint8_t trailerByte(const std::string& bytes, size_t at) { return static_cast<uint8_t>(bytes[bytes.size() - 32 + at]); }
uint64_t objectCount(const std::string& bytes) {
    uint64_t v = 0;
    // Big endian, highest byte first: 1,004 objects end in 03 EC, and 3 << 8 | 236 gives 1004.
    for (size_t i = 8; i < 16; ++i) v = v << 8 | trailerByte(bytes, i);
    return v;
}

// Python's plistlib reading the bytes, through the canonical JSON of plist_dump.py.
std::string pythonReads(const std::string& bytes) {
    ns::test::TemporaryDeviceRoot dir{"bplist-writer", ns::test::TemporaryDeviceRoot::ProcessRoot::Leave};
    const std::string file = dir.root() + "/value.plist";
    // The stream is a temporary that closes at the end of this statement, so the bytes are on disk
    // before python3 opens the file.
    std::ofstream(file, std::ios::binary) << bytes;
    // Standard error is joined to the output, so a Python traceback appears in the message of the
    // failing expectation.
    const std::string command = std::string("python3 ") + PLIST_DUMP_TOOL + " " + file + " 2>&1";
    // Declared after dir and so destroyed before it: pclose waits for the process to end while dir
    // still exists.
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
    std::string out;
    char buf[4096];
    while (size_t got = std::fread(buf, 1, sizeof buf, pipe.get())) out.append(buf, got);
    // Without the final newline the text ends with the JSON itself, which the width test relies on
    // when it looks for the last string at the very end.
    if (!out.empty() && out.back() == '\n') out.pop_back();
    return out;
}

// One of every type, with the values where the encoding changes form.
Node everyType() {
    plist_t d = plist_new_dict();
    plist_dict_set_item(d, "true", plist_new_bool(1));
    plist_dict_set_item(d, "false", plist_new_bool(0));
    // Pairs on both sides of each width: 255 fits one byte and 256 needs two, 65535 and 65536 part
    // two bytes from four, 0xFFFFFFFF and 0x100000000 four from eight. The last two go in as bit
    // patterns and must come out as -1 and INT64_MIN.
    const uint64_t ints[] = {0, 255, 256, 65535, 65536, 0xFFFFFFFF, 0x100000000, INT64_MAX,
                             static_cast<uint64_t>(-1), static_cast<uint64_t>(INT64_MIN)};
    plist_t a = plist_new_array();
    for (uint64_t v : ints) plist_array_append_item(a, plist_new_uint(v));
    plist_array_append_item(a, fromXml("<integer>9223372036854775808</integer>"));
    plist_array_append_item(a, fromXml("<integer>18446744073709551615</integer>"));
    plist_dict_set_item(d, "integers", a);
    plist_t r = plist_new_array();
    // 0.0 and -0.0 compare equal with ==, so sharing equal scalars by that test would lose the
    // sign; both must come back. 5e-324 is the smallest double above zero.
    for (double v : {0.0, -0.0, 0.5, -1e308, 5e-324}) plist_array_append_item(r, plist_new_real(v));
    plist_dict_set_item(d, "reals", r);
    plist_t s = plist_new_array();
    // A marker byte holds lengths up to 14 itself; from 15 on the length follows as an integer.
    // The last three are not ASCII, and the game pad lies outside the basic plane: its string has
    // 8 characters but 9 UTF-16 units, and the length must count units.
    for (const char* v : {"", "fourteen chars", "fifteen chars!!", "\xc3\xa9", "Z\xc3\xbcrich \xf0\x9f\x8e\xae", "\xe4\xb8\xad"})
        plist_array_append_item(s, plist_new_string(v));
    plist_dict_set_item(d, "strings", s);
    plist_t data = plist_new_array();
    plist_array_append_item(data, plist_new_data("", 0));
    // The length is passed on its own, so the leading NUL does not end the data.
    plist_array_append_item(data, plist_new_data("\0\1\xff", 3));
    plist_array_append_item(data, plist_new_data(std::string(300, 'x').c_str(), 300));
    plist_dict_set_item(d, "data", data);
    plist_t dates = plist_new_array();
    plist_array_append_item(dates, plist_new_date(0, 0));
    // Seconds count from 2001-01-01, so the start of 1970 is negative. 641822400 is 7,428 days and
    // 12 hours, which is noon on 2021-05-04.
    plist_array_append_item(dates, plist_new_date(-978307200, 0));
    plist_array_append_item(dates, plist_new_date(641822400, 0));
    plist_dict_set_item(d, "dates", dates);
    plist_t uids = plist_new_array();
    for (uint64_t v : {0ULL, 255ULL, 256ULL, 70000ULL, 0xFFFFFFFFULL}) plist_array_append_item(uids, plist_new_uid(v));
    plist_dict_set_item(d, "uids", uids);
    plist_t many = plist_new_dict();
    // Sixteen entries are more than the 14 a marker can count, so the dictionary's count is
    // written as a separate integer too.
    for (int i = 0; i < 16; ++i) plist_dict_set_item(many, ("k" + std::to_string(i)).c_str(), plist_new_array());
    plist_dict_set_item(d, "sixteen keys", many);
    plist_dict_set_item(d, "\xc3\xa9t\xc3\xa9", plist_new_dict());
    return Node(d);
}

} // namespace

TEST(BinaryPropertyListWriter, EveryTypeReadsBackTheSameInLibplist) {
    Node value = everyType();
    const std::string bytes = BinaryPropertyListWriter::write(value.get());
    // Found at position 0 or not at all: rfind with a start of 0 tests the prefix without
    // searching the rest.
    ASSERT_EQ(bytes.rfind("bplist00", 0), 0u);
    EXPECT_EQ(readBack(bytes), xmlOf(value.get()));
}

TEST(BinaryPropertyListWriter, PythonsPlistlibReadsEveryType) {
    Node value = everyType();
    const std::string json = pythonReads(BinaryPropertyListWriter::write(value.get()));
    // What plistlib gives for each entry (the tool sorts keys).
    std::string hundreds;
    // The tool prints data in hexadecimal and 'x' is 0x78, so 300 bytes become 600 digits.
    for (int i = 0; i < 300; ++i) hundreds += "78";
    // Fragments are looked for one by one, so their order here does not matter. Keys sort as text,
    // which puts "k15" directly before "k2".
    const std::string parts[] = {
        R"("false": {"bool": false})",
        R"("true": {"bool": true})",
        R"("integers": [{"int": "0"}, {"int": "255"}, {"int": "256"}, {"int": "65535"}, {"int": "65536"}, )"
        R"({"int": "4294967295"}, {"int": "4294967296"}, {"int": "9223372036854775807"}, {"int": "-1"}, )"
        R"({"int": "-9223372036854775808"}, {"int": "9223372036854775808"}, {"int": "18446744073709551615"}])",
        R"("reals": [{"real": "0.0"}, {"real": "-0.0"}, {"real": "0.5"}, {"real": "-1e+308"}, {"real": "5e-324"}])",
        R"("strings": [{"str": ""}, {"str": "fourteen chars"}, {"str": "fifteen chars!!"}, {"str": "é"}, )"
        R"({"str": "Zürich 🎮"}, {"str": "中"}])",
        R"("data": [{"data": ""}, {"data": "0001ff"}, {"data": ")" + hundreds + R"("}])",
        R"("dates": [{"date": "2001-01-01T00:00:00"}, {"date": "1970-01-01T00:00:00"}, )"
        R"({"date": "2021-05-04T12:00:00"}])",
        R"("uids": [{"uid": 0}, {"uid": 255}, {"uid": 256}, {"uid": 70000}, {"uid": 4294967295}])",
        R"("k15": [], "k2": [])",
        R"("été": {})",
    };
    for (const std::string& part : parts) EXPECT_NE(json.find(part), std::string::npos) << part << "\nin: " << json;
}

// Object references and offsets take 1, 2 or 4 bytes as the number of objects and the size of
// the file need; both readers follow each width.
TEST(BinaryPropertyListWriter, ReferenceAndOffsetWidthsFollowTheSize) {
    struct Case {
        int strings;
        uint8_t refSize, offsetSize;
    };
    // Every string differs, so n strings and the array make n + 1 objects. With 255 the highest
    // index is 255 and fits one byte; with 256 it is 256 and takes two; 70,000 passes 65,535 and
    // takes four. Offsets widen by file size instead, which is why 255 short strings already need
    // two bytes.
    for (Case c : {Case{1, 1, 1}, Case{255, 1, 2}, Case{256, 2, 2}, Case{70000, 4, 4}}) {
        Node a(plist_new_array());
        for (int i = 0; i < c.strings; ++i) plist_array_append_item(a.get(), plist_new_string(("s" + std::to_string(i)).c_str()));
        const std::string bytes = BinaryPropertyListWriter::write(a.get());
        EXPECT_EQ(trailerByte(bytes, 7), c.refSize) << c.strings;
        EXPECT_EQ(trailerByte(bytes, 6), c.offsetSize) << c.strings;
        EXPECT_EQ(objectCount(bytes), static_cast<uint64_t>(c.strings) + 1);
        EXPECT_EQ(readBack(bytes), xmlOf(a.get())) << c.strings;
        const std::string json = pythonReads(bytes);
        const std::string last = R"({"str": "s)" + std::to_string(c.strings - 1) + R"("}])";
        // The last string must close the output, which shows that the highest references still
        // lead to the right object. The message is cut to 200 characters, as the largest case
        // prints 70,000 strings.
        EXPECT_EQ(json.rfind(last), json.size() - last.size()) << c.strings << ": " << json.substr(0, 200);
    }
}

// Equal scalars are one object, wherever they stand; collections are never shared.
TEST(BinaryPropertyListWriter, EqualScalarsAreWrittenOnce) {
    Node a(plist_new_array());
    for (int i = 0; i < 1000; ++i) {
        plist_t d = plist_new_dict();
        // "folder" is a value here and a key on the next line, and both uses must refer to one
        // string object. Each round makes new nodes, so sharing has to come from equal values, not
        // from equal addresses.
        plist_dict_set_item(d, "listType", plist_new_string("folder"));
        plist_dict_set_item(d, "folder", plist_new_uint(7));
        plist_array_append_item(a.get(), d);
    }
    const std::string bytes = BinaryPropertyListWriter::write(a.get());
    // The array, 1,000 dictionaries, the strings "listType" and "folder", the integer 7.
    EXPECT_EQ(objectCount(bytes), 1004u);
    EXPECT_EQ(readBack(bytes), xmlOf(a.get()));
}

TEST(BinaryPropertyListWriter, NestingUpToTheLimitIsWrittenAndBeyondIsRefused) {
    // Wraps the leaf from the inside out, dictionary and array in turn: three levels give a
    // dictionary in an array in a dictionary. Levels count collections without the leaf.
    auto nested = [](int levels) {
        plist_t v = plist_new_string("leaf");
        for (int k = 0; k < levels; ++k) {
            plist_t outer = k % 2 ? plist_new_array() : plist_new_dict();
            if (k % 2) plist_array_append_item(outer, v);
            else plist_dict_set_item(outer, "k", v);
            v = outer;
        }
        return Node(v);
    };
    Node deepest = nested(ns::PropertyList::maxDepth);
    const std::string bytes = BinaryPropertyListWriter::write(deepest.get());
    EXPECT_EQ(readBack(bytes), xmlOf(deepest.get()));
    // The temporary Node lives until the whole expression ends, so the tree is still there while
    // write walks it.
    EXPECT_EQ(BinaryPropertyListWriter::write(nested(ns::PropertyList::maxDepth + 1).get()), "");
    EXPECT_EQ(BinaryPropertyListWriter::write(nullptr), "");
}

// Foundation's objects are written byte for byte as the nodes the converter makes of them.
TEST(BinaryPropertyListWriter, ObjectsAreWrittenAsTheirNodes) {
    using namespace ns;
    auto self = mutableArray();
    // The array now keeps itself alive, so the test has to empty it at the end. The loop uses
    // EXPECT rather than ASSERT, so a failing case does not leave before that.
    self->add(self);
    Id deep = str("leaf");
    for (int k = 0; k < PropertyList::maxDepth; ++k) deep = array({deep});
    struct Case {
        const char* what;
        Id value;
    };
    const Case cases[] = {
        {"every kind of number and text",
         dictionary({{"b", boolean(true)}, {"min", integer(INT64_MIN)}, {"small", integer(7)},
                     {"big", unsignedInteger(UINT64_MAX)}, {"u", unsignedInteger(3)}, {"r", real(-0.0)},
                     {"ascii", str("com.apple.Maps")}, {"text", str("\xe2\x9e\x95 New folder")},
                     {"broken \xff key", str("bad \xc3 utf-8 \xed\xa0\x80")}})},
        {"shared scalars in nested collections",
         array({dictionary({{"listType", str("folder")}}), dictionary({{"listType", str("folder")}}), array()})},
        {"objects of other classes are left out", array({str("kept"), objc::make<objc::Object>()})},
        {"nesting at the limit", deep},
        {"nesting beyond the limit", array({deep})},
        {"a collection that holds itself", self},
        {"none", Id()},
        {"an object of another class", objc::make<objc::Object>()},
    };
    for (const Case& c : cases) {
        auto node = PropertyListConverter::toNode(c.value);
        // A value the converter gives no node for counts as an empty result, which is what the
        // overload for objects must return as well.
        const std::string viaNode =
            node && *node ? BinaryPropertyListWriter::write(static_cast<plist_t>(node->get())) : std::string();
        EXPECT_EQ(BinaryPropertyListWriter::write(c.value), viaNode) << c.what;
    }
    self->removeAt(0); // breaks the cycle
}
