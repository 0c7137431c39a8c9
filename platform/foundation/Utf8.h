#pragma once
// UTF-8 as Foundation's text holds it: a malformed sequence (a stray continuation byte, a
// truncated sequence, an overlong form, a surrogate, a value past U+10FFFF) is never a
// character. Where text crosses into Foundation from bytes it did not make, each byte that does
// not start a well-formed sequence stands for one U+FFFD, so readers agree on what they see and
// what is written back can always be read again.
#include <string>
#include <string_view>

namespace ns {

class Utf8 {
public:
    static constexpr char32_t replacement = 0xFFFD;

    // The character starting at `at`, and `at` moved past it; U+FFFD for a malformed byte, and
    // `at` moved past that one byte only (the next byte may start a well-formed sequence).
    // `at` must be below text.size().
    static char32_t next(std::string_view text, size_t& at) noexcept;
    static std::u32string decode(std::string_view text);
    // Text as files hold it: UTF-8, with or without a byte-order mark, or UTF-16 of either byte
    // order with its byte-order mark. The mark is dropped; malformed sequences, unpaired
    // surrogates and an odd trailing byte become U+FFFD.
    static std::u32string decodeText(std::string_view bytes);
    static bool hasUtf16ByteOrderMark(std::string_view bytes) noexcept;
    // Appends c as UTF-8; a surrogate or a value past U+10FFFF appends U+FFFD.
    static void append(std::string& out, char32_t c);

    // The text with each malformed byte replaced by U+FFFD; well-formed text comes back as is.
    static std::string valid(std::string_view text);
    static bool isValid(std::string_view text) noexcept;
};

} // namespace ns
