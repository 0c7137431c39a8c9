#include "PageNumberReader.h"

#include <limits>

namespace corbelle {

namespace {

// The first code point (the zero) of every run of ten decimal digits (General Category Nd) in
// Unicode 15; the mathematical digits U+1D7CE–U+1D7FF are five such runs.
constexpr char32_t digitZeros[] = {
    0x0030,  0x0660,  0x06F0,  0x07C0,  0x0966,  0x09E6,  0x0A66,  0x0AE6,  0x0B66,  0x0BE6,  0x0C66,  0x0CE6,
    0x0D66,  0x0DE6,  0x0E50,  0x0ED0,  0x0F20,  0x1040,  0x1090,  0x17E0,  0x1810,  0x1946,  0x19D0,  0x1A80,
    0x1A90,  0x1B50,  0x1BB0,  0x1C40,  0x1C50,  0xA620,  0xA8D0,  0xA900,  0xA9D0,  0xA9F0,  0xAA50,  0xABF0,
    0xFF10,  0x104A0, 0x10D30, 0x11066, 0x110F0, 0x11136, 0x111D0, 0x112F0, 0x11450, 0x114D0, 0x11650, 0x116C0,
    0x11730, 0x118E0, 0x11950, 0x11C50, 0x11D50, 0x11DA0, 0x11F50, 0x16A60, 0x16AC0, 0x16B50, 0x1D7CE, 0x1D7D8,
    0x1D7E2, 0x1D7EC, 0x1D7F6, 0x1E140, 0x1E2F0, 0x1E4F0, 0x1E950, 0x1FBF0};

// The digit's value, or -1 for a character that is no decimal digit.
int digitValue(char32_t c) {
    for (char32_t zero : digitZeros)
        if (c >= zero && c < zero + 10) return static_cast<int>(c - zero);
    return -1;
}

struct Range {
    char32_t first, last;
};
// White space (the White_Space property) and the format characters (General Category Cf).
constexpr Range blanks[] = {
    {0x0009, 0x000D},   {0x0020, 0x0020},   {0x0085, 0x0085},   {0x00A0, 0x00A0},   {0x00AD, 0x00AD},
    {0x0600, 0x0605},   {0x061C, 0x061C},   {0x06DD, 0x06DD},   {0x070F, 0x070F},   {0x0890, 0x0891},
    {0x08E2, 0x08E2},   {0x1680, 0x1680},   {0x180E, 0x180E},   {0x2000, 0x200F},   {0x2028, 0x202F},
    {0x205F, 0x2064},   {0x2066, 0x206F},   {0x3000, 0x3000},   {0xFEFF, 0xFEFF},   {0xFFF9, 0xFFFB},
    {0x110BD, 0x110BD}, {0x110CD, 0x110CD}, {0x13430, 0x1343F}, {0x1BCA0, 0x1BCA3}, {0x1D173, 0x1D17A},
    {0xE0001, 0xE0001}, {0xE0020, 0xE007F}};

bool isBlank(char32_t c) {
    for (const Range& r : blanks)
        if (c >= r.first && c <= r.last) return true;
    return false;
}

bool isMinus(char32_t c) { return c == U'-' || c == U'\u2212' || c == U'\uFE63' || c == U'\uFF0D'; }
bool isPlus(char32_t c) { return c == U'+' || c == U'\uFE62' || c == U'\uFF0B'; }

constexpr char32_t invalid = 0xFFFFFFFF;

// Decodes the code point at text[i] and moves i past it; `invalid` for bytes that are no UTF-8
// (an overlong form, a surrogate, a cut sequence).
char32_t next(const unsigned char* text, size_t length, size_t& i) {
    const unsigned char lead = text[i++];
    if (lead < 0x80) return lead;
    int more = lead >= 0xF0 && lead <= 0xF4 ? 3 : lead >= 0xE0 ? 2 : lead >= 0xC2 && lead < 0xE0 ? 1 : -1;
    if (more < 0 || lead > 0xF4) return invalid;
    char32_t c = lead & (0x3F >> more);
    for (int k = 0; k < more; ++k) {
        if (i >= length || (text[i] & 0xC0) != 0x80) return invalid;
        c = (c << 6) | (text[i++] & 0x3F);
    }
    constexpr char32_t smallest[] = {0, 0x80, 0x800, 0x10000};
    if (c < smallest[more] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return invalid;
    return c;
}

} // namespace

bool PageNumberReader::read(rt::Id text, int64_t& number) {
    if (!rt::isKindOf(text, rt::getClass("NSString"))) return false;
    const char* utf8 = rt::utf8(text);
    size_t length = 0;
    while (utf8[length]) ++length;
    return read(utf8, length, number);
}

bool PageNumberReader::read(const char* utf8, size_t length, int64_t& number) {
    const auto* text = reinterpret_cast<const unsigned char*>(utf8);
    size_t i = 0;
    char32_t c = invalid;
    auto advance = [&] { c = i < length ? next(text, length, i) : invalid; };
    auto skipBlanks = [&] {
        while (c != invalid && isBlank(c)) advance();
    };

    advance();
    skipBlanks();
    bool negative = false;
    if (c != invalid && (isMinus(c) || isPlus(c))) {
        negative = isMinus(c);
        advance();
        skipBlanks();
    }

    constexpr uint64_t limit = static_cast<uint64_t>(std::numeric_limits<int64_t>::max());
    uint64_t magnitude = 0;
    bool anyDigit = false;
    for (int digit; c != invalid && (digit = digitValue(c)) >= 0; advance()) {
        anyDigit = true;
        const auto d = static_cast<uint64_t>(digit);
        magnitude = magnitude > (limit - d) / 10 ? limit + 1 : magnitude * 10 + d; // saturates just past the limit
    }
    if (!anyDigit) return false;
    if (negative) number = magnitude > limit ? std::numeric_limits<int64_t>::min() : -static_cast<int64_t>(magnitude);
    else number = static_cast<int64_t>(magnitude > limit ? limit : magnitude);
    return true;
}

} // namespace corbelle
