/*
 * Tests the OpenStep text form through PropertyList::parse, so the decoding of bytes and the
 * choice of format run before the reader does. The tables compare descriptions: an expected value
 * is built from Foundation objects, and both sides are turned into text. Failures are checked by
 * their exact message with its line number, or by a part of it for the limits on depth and object
 * count. The last test goes on through serialize and compares the objects themselves.
 */
#include "foundation/Array.h"
#include "foundation/Data.h"
#include "foundation/Dictionary.h"
#include "foundation/PropertyList.h"
#include "foundation/String.h"

#include <gtest/gtest.h>

using namespace ns;

namespace {
// A failed parse has no value to describe, so its reason comes back behind "error: ". A table row
// that should have parsed then fails with the reader's message instead of dereferencing none.
std::string described(const std::string& text) {
    auto r = PropertyList::parse(text);
    return r.value ? r.value->description() : "error: " + r.error;
}
std::string describedValue(const Id& v) { return v->description(); }
} // namespace

// Raw string literals hand their backslashes to the reader unchanged, while ordinary literals have
// theirs resolved by the compiler. Texts and data with NUL bytes need an explicit length, or they
// would end at the first one: the UTF-16 row is a 2-byte mark and six 2-byte characters, 14 bytes.
TEST(OpenStep, ReadsEveryFormOfValue) {
    struct Case { const char* name; std::string text; Id value; } cases[] = {
        {"a loader filter", R"({ Filter = { Bundles = ( "com.apple.springboard" ); }; })",
         dictionary({{"Filter", dictionary({{"Bundles", array({str("com.apple.springboard")})}})}})},
        {"bare strings of every allowed character", "( abc_$+/:.-09, YES, 1 )",
         array({str("abc_$+/:.-09"), str("YES"), str("1")})},
        {"escapes", R"(( "a\nb\t\"q\"\\", 'it\'s', "\U00e9\u20AC", "\101\102", "\ud83d\ude00", "\q" ))",
         array({str("a\nb\t\"q\"\\"), str("it's"), str("é€"), str("AB"), str("😀"), str("q")})},
        {"data", "{ d = <0fbd 7777>; e = < >; u = <AbCd>; }",
         dictionary({{"d", data("\x0f\xbd\x77\x77")}, {"e", data("")}, {"u", data("\xab\xcd")}})},
        {"comments", "// a filter\n{ /* block\n */ a = b; // tail\n c = ( d /* in */, ); }",
         dictionary({{"a", str("b")}, {"c", array({str("d")})}})},
        {"nesting and empty containers", "{ a = ( { b = (); c = {}; } ); }",
         dictionary({{"a", array({dictionary({{"b", array()}, {"c", dictionary()}})})}})},
        {"a strings-style dictionary", "\"Title\" = \"Ordner\";\nlabel = Wert;\n\"same\";",
         dictionary({{"Title", str("Ordner")}, {"label", str("Wert")}, {"same", str("same")}})},
        {"a later key replaces an earlier one", "{ a = 1; a = 2; }", dictionary({{"a", str("2")}})},
        {"a top-level string", "\"just text\"", str("just text")},
        {"top-level data", "<00ff>", data(std::string("\0\xff", 2))},
        {"only comments", "/* nothing */ // here", dictionary()},
        {"UTF-8 with a byte-order mark", "\xEF\xBB\xBF{ n = \"é\"; }", dictionary({{"n", str("é")}})},
        {"UTF-16 with a byte-order mark", std::string("\xFF\xFE{\0a\0=\0b\0;\0}\0", 14), dictionary({{"a", str("b")}})},
    };
    for (auto& c : cases) EXPECT_EQ(described(c.text), describedValue(c.value)) << c.name;
}

// An octal escape names a byte of the NeXTSTEP character set, not of Latin-1.
TEST(OpenStep, OctalEscapesAreNeXTSTEPCharacters) {
    // The digits are taken greedily up to three: in \7\0101 the backslash ends \7 (byte 7), then
    // \010 gives byte 8 and the last 1 stays an ordinary character.
    struct Case { const char* escaped; const char* text; } cases[] = {
        {R"(\101\60)", "A0"},          // ASCII below 0x80
        {R"(\7\0101)", "\a\b1"},      // one to three digits, no more
        {R"(\200)", "\u00A0"},         // the no-break space, not a C1 control
        {R"(\201\202\237)", "ÀÁ÷"},
        {R"(\251\256\257)", "'ﬁﬂ"},    // the apostrophe and the ligatures
        {R"(\341\351\365\373)", "ÆØıß"},
        {R"(\375)", "ÿ"},
        {R"(\376\377)", "\uFFFD\uFFFD"}, // undefined in the character set
        {R"(\501)", "A"},               // a byte: 0501 keeps its low eight bits, 0x41
    };
    // Each escape is put between quotes inside a one-element array, so the row holds only the
    // escape.
    for (const auto& c : cases)
        EXPECT_EQ(described(std::string("( \"") + c.escaped + "\" )"), describedValue(array({str(c.text)}))) << c.escaped;
    EXPECT_EQ(PropertyList::parse(R"(( "\400" ))").error, "NUL character in a string on line 1"); // 0400 is byte 0
}

TEST(OpenStep, ErrorsNameTheLine) {
    struct Case { const char* text; const char* error; } cases[] = {
        {"{ a = b }", "';' was expected after a dictionary entry on line 1"},
        {"{\n a = b;\n c d; }", "'=' was expected after a dictionary key on line 3"},
        {"( a b )", "',' or ')' was expected in an array on line 1"},
        {"{ a = \"open;\n}", "unterminated string on line 2"},
        {"/* open", "unterminated comment on line 1"},
        {"{ d = <0fb>; }", "data holds an odd number of hex digits on line 1"},
        {"{ d = <0g>; }", "a hex digit was expected in data on line 1"},
        {"{ (a) = b; }", "a dictionary key was expected on line 1"},
        {"(a, b", "')' was expected, the text ended on line 1"},
        {"{ a = b;\n", "'}' was expected, the text ended on line 2"},
        {"{ a = ; }", "unexpected character ';' on line 1"},
        {"{} junk", "unexpected text after the property list on line 1"},
        {"\"a\" = \"b\" \"c\" = \"d\";", "';' was expected after a dictionary entry on line 1"},
        {"( \"a\\000b\" )", "NUL character in a string on line 1"},
        {"( \"a\\U0000\" )", "NUL character in a string on line 1"},
    };
    for (auto& c : cases) {
        auto r = PropertyList::parse(c.text);
        EXPECT_FALSE(r.value) << c.text;
        EXPECT_EQ(r.error, c.error) << c.text;
    }
}

// The depth limit is tested on both sides, the object limit only from above.
TEST(OpenStep, NestingAndObjectCountAreBounded) {
    // Gives that many arrays, one inside the other: nested(3) is "((()))".
    auto nested = [](int levels) { return std::string(levels, '(') + std::string(levels, ')'); };
    EXPECT_EQ(PropertyList::parse(nested(PropertyList::maxDepth)).error, "");
    EXPECT_NE(PropertyList::parse(nested(PropertyList::maxDepth + 1)).error.find("nesting too deep"), std::string::npos);
    // None of these brackets is closed, so the depth has to be refused on the way in, before the
    // reader reaches the end of the text and could complain of a missing ')'.
    EXPECT_NE(PropertyList::parse(std::string(100000, '(')).error.find("nesting too deep"), std::string::npos);
    // The strings alone number maxObjects, and the array around them is one object more. At two
    // bytes each they take about 4 MiB, far below maxFileSize, so it is not the size limit that
    // refuses the text.
    std::string many = "(";
    for (size_t k = 0; k < PropertyList::maxObjects; ++k) many += "a,";
    many += ")";
    EXPECT_NE(PropertyList::parse(many).error.find("too many objects"), std::string::npos);
}

TEST(OpenStep, WhatIsReadIsWrittenBackWhole) {
    const std::string text = "{ Filter = { Bundles = ( \"com.apple.springboard\" ); Mode = Any; }; key = <beef>; }";
    auto read = PropertyList::parse(text);
    ASSERT_TRUE(read.value) << read.error;
    // Binary first, then XML: serialize has no OpenStep output, so the value returns through
    // another format each time.
    for (bool xml : {false, true}) {
        // If serialize refuses the value it returns an empty string, which parse reports as "empty
        // input", so the assertion below catches a failed write as well.
        auto again = PropertyList::parse(PropertyList::serialize(read.value, xml));
        ASSERT_TRUE(again.value) << again.error;
        EXPECT_TRUE(again.value->isEqual(read.value.get())) << again.value->description();
    }
}
