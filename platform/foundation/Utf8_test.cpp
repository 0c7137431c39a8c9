/*
 * Checks the UTF-8 routines against one table of byte strings and the characters they must decode
 * to. Each row goes through decode, valid and isValid together, so the three cannot drift apart on
 * what counts as malformed. encode builds the expected repaired text with append, which has its
 * own test for values that are not characters, and a last test follows the position that next
 * moves.
 */
#include "Utf8.h"

#include <gtest/gtest.h>

#include <ostream>

namespace {

using ns::Utf8;

struct Case {
    // Also the suffix of the generated test's name, so it must be unique and made of letters,
    // digits or underscores.
    const char* name;
    std::string bytes;
    std::u32string characters; // U+FFFD for each byte that starts no well-formed sequence
};

// GoogleTest finds this by argument lookup and prints the row's name instead of its raw bytes.
void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

class Utf8Cases : public ::testing::TestWithParam<Case> {};

std::string encode(const std::u32string& characters) {
    std::string out;
    for (char32_t c : characters) Utf8::append(out, c);
    return out;
}

TEST_P(Utf8Cases, DecodesValidatesAndRepairsAlike) {
    const Case& c = GetParam();
    EXPECT_EQ(Utf8::decode(c.bytes), c.characters);
    const std::string repaired = Utf8::valid(c.bytes);
    EXPECT_EQ(repaired, encode(c.characters));
    EXPECT_TRUE(Utf8::isValid(repaired));
    // U+FFFD in the expected characters marks a row as malformed, so a row must not hold a
    // correctly encoded U+FFFD as input.
    const bool wellFormed = c.characters.find(Utf8::replacement) == std::u32string::npos;
    EXPECT_EQ(Utf8::isValid(c.bytes), wellFormed);
    if (wellFormed) {
        EXPECT_EQ(repaired, c.bytes);
    }
}

constexpr char32_t R = Utf8::replacement;

INSTANTIATE_TEST_SUITE_P(
    Forms, Utf8Cases,
    ::testing::Values(
        Case{"Empty", "", U""},
        Case{"Ascii", "abc", U"abc"},
        Case{"EachLength", "\x7F\xC2\x80\xE0\xA0\x80\xF0\x90\x80\x80", U"\x7F\x80\x800\x10000"},
        Case{"LargestValues", "\xDF\xBF\xEF\xBF\xBF\xF4\x8F\xBF\xBF", U"\x7FF\xFFFF\x10FFFF"},
        Case{"NulIsACharacter", std::string("a\0b", 3), std::u32string(U"a\0b", 3)},
        Case{"OverlongTwoBytes", "\xC0\xAF", {R, R}},
        Case{"OverlongThreeBytes", "\xE0\x80\xAF", {R, R, R}},
        Case{"OverlongFourBytes", "\xF0\x8F\xBF\xBF", {R, R, R, R}},
        Case{"HighSurrogate", "\xED\xA0\x80", {R, R, R}},
        Case{"LowSurrogate", "\xED\xBF\xBFx", {R, R, R, U'x'}},
        Case{"PastU10FFFF", "\xF4\x90\x80\x80", {R, R, R, R}},
        Case{"FiveByteLead", "\xF8\x88\x80\x80\x80", {R, R, R, R, R}},
        Case{"StrayContinuation", "a\x80" "b", {U'a', R, U'b'}},
        Case{"TruncatedAtEnd", "a\xE2\x82", {U'a', R, R}},
        // The byte that breaks a sequence starts the next character.
        Case{"TruncatedBeforeAscii", "\xE2\x82z", {R, R, U'z'}},
        Case{"TruncatedBeforeASequence", "\xE2\xE2\x82\xAC", {R, 0x20AC}},
        Case{"InvalidBytes", "\xFE\xFF", {R, R}}),
    [](const auto& info) { return info.param.name; });

TEST(Utf8, AppendReplacesWhatIsNoCharacter) {
    std::string out;
    for (char32_t c : {char32_t(0xD800), char32_t(0xDFFF), char32_t(0x110000), char32_t(0xFFFFFFFF)}) Utf8::append(out, c);
    EXPECT_EQ(out, "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD");
}

// The four-byte character takes at from 0 to 4. C3 then announces a second byte that is not there,
// so it yields U+FFFD and at moves by one to 5.
TEST(Utf8, NextMovesPastOneCharacterOrOneMalformedByte) {
    const std::string text = "\xF0\x9F\x98\x80\xC3";
    size_t at = 0;
    EXPECT_EQ(Utf8::next(text, at), U'\U0001F600');
    EXPECT_EQ(at, 4u);
    EXPECT_EQ(Utf8::next(text, at), Utf8::replacement);
    EXPECT_EQ(at, 5u);
}

} // namespace
