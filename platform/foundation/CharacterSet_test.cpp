// The platform's white-space-and-newline set and trimming by it, through the messages.
#include "CharacterSet.h"

#include "String.h"

#include <gtest/gtest.h>

namespace {

using objc::Id;
using objc::send;

Id whitespace() { return send<Id>(objc::getClass("NSCharacterSet"), "whitespaceAndNewlineCharacterSet"); }

// Both lists are needed: the first catches a member that is missing, the second one too many.
TEST(WhitespaceAndNewlineSet, HoldsWhiteSpaceAndLineBreaksOnly) {
    for (char32_t in : {U'\t', U'\n', U'\v', U'\f', U'\r', U' ', U'\u0085', U'\u00a0', U'\u1680', U'\u2000', U'\u200a',
                        U'\u2028', U'\u2029', U'\u202f', U'\u205f', U'\u3000'})
        EXPECT_TRUE(send<bool>(whitespace(), "longCharacterIsMember:", uint64_t(in))) << std::hex << uint32_t(in);
    // Zero-width space and joiners, the byte-order mark and the information separators are not white space.
    for (char32_t out : {U'a', U'\0', U'\u001c', U'\u001f', U'\u200b', U'\u200d', U'\u2060', U'\ufeff', U'\U0001F600'})
        EXPECT_FALSE(send<bool>(whitespace(), "longCharacterIsMember:", uint64_t(out))) << std::hex << uint32_t(out);
    // The 16-bit message must agree with the list above, which holds U+3000 too.
    EXPECT_TRUE(send<bool>(whitespace(), "characterIsMember:", uint64_t(0x3000)));
    EXPECT_EQ(whitespace(), whitespace()) << "one shared set";
}

TEST(WhitespaceAndNewlineSet, TrimsBothEndsAndNothingInside) {
    struct Case {
        const char* in;
        const char* out;
    };
    // The white space between a and b has to survive in the second case. In the last one a
    // three-byte sequence breaks off after two bytes: the decoder has to stop before the space, so
    // that the space is trimmed and the two stray bytes stay.
    for (Case c : {Case{"  Games \n", "Games"}, Case{"\u2029\u00a0a \u3000 b\u0085", "a \u3000 b"}, Case{" \t\r\n", ""},
                   Case{"", ""}, Case{"x", "x"}, Case{"\u200bx\u200b", "\u200bx\u200b"},
                   Case{" \xff\xfe ", "\xff\xfe"}, Case{"\xe2\x80 ", "\xe2\x80"}}) {
        Id trimmed = send<Id>(Id(ns::str(c.in)), "stringByTrimmingCharactersInSet:", whitespace());
        EXPECT_EQ(ns::text(trimmed), c.out) << '"' << c.in << '"';
    }
    // A null argument takes the early return in trimmingMethod, so both spaces stay.
    EXPECT_EQ(ns::text(send<Id>(Id(ns::str(" a ")), "stringByTrimmingCharactersInSet:", Id())), " a ")
        << "no set trims nothing";
}

} // namespace
