/*
 * Reads, checks, repairs and writes UTF-8, with sequenceLength as the one judge of what is well
 * formed: next, valid and isValid call it, and decode reaches it through next. When it returns 0,
 * next and valid step over a single byte, so the scan can pick up again at the following one,
 * while isValid stops. decodeText looks for a UTF-16 byte-order mark first and hands such bytes to
 * decodeUtf16; other input goes to decode. append is the way back from characters to bytes.
 */
#include "Utf8.h"

namespace ns {

namespace {

constexpr char replacementBytes[] = "\xEF\xBF\xBD";

// The length of a well-formed sequence starting at `at`, 0 when the byte there starts none.
size_t sequenceLength(std::string_view text, size_t at, char32_t& c) noexcept {
    const auto* p = reinterpret_cast<const unsigned char*>(text.data());
    const unsigned char lead = p[at];
    if (lead < 0x80) {
        c = lead;
        return 1;
    }
    // The lead's top bits give the length: 110 is two bytes, 1110 three, 11110 four. A
    // continuation byte, or 0xF8 and above, gives 0.
    const size_t length = (lead >> 5) == 0x6 ? 2 : (lead >> 4) == 0xE ? 3 : (lead >> 3) == 0x1E ? 4 : 0;
    // at is below the size, so the subtraction cannot wrap; this test keeps the loop from reading
    // past the end.
    if (length == 0 || length > text.size() - at) return 0;
    // Keeps the lead's payload bits. For E2 82 AC the mask is 0x0F, so value goes 0x2, 0x82,
    // 0x20AC.
    char32_t value = lead & (0xFF >> (length + 1));
    for (size_t k = 1; k < length; ++k) {
        const unsigned char b = p[at + k];
        if ((b & 0xC0) != 0x80) return 0;
        value = (value << 6) | (b & 0x3F);
    }
    // Each length has a smallest value; anything below it had a shorter form (overlong).
    static constexpr char32_t minimum[] = {0, 0, 0x80, 0x800, 0x10000};
    // C0 AF would come out as 0x2F, below the two-byte minimum of 0x80. c is set after this test,
    // so a refused sequence leaves it untouched.
    if (value < minimum[length] || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) return 0;
    c = value;
    return length;
}

std::u32string decodeUtf16(std::string_view s, bool bigEndian) {
    std::u32string out;
    out.reserve(s.size() / 2);
    auto unit = [&](size_t k) -> char32_t {
        auto a = static_cast<unsigned char>(s[k]), b = static_cast<unsigned char>(s[k + 1]);
        return bigEndian ? (a << 8 | b) : (b << 8 | a);
    };
    size_t i = 2; // past the byte-order mark
    for (; i + 1 < s.size(); i += 2) {
        char32_t u = unit(i);
        // A high surrogate counts as half of a pair when another whole unit follows it.
        if (u >= 0xD800 && u <= 0xDBFF && i + 3 < s.size()) {
            char32_t low = unit(i + 2);
            if (low >= 0xDC00 && low <= 0xDFFF) {
                // D83D DE00 gives 0x10000 + 0xF400 + 0x200, which is U+1F600.
                out.push_back(0x10000 + ((u - 0xD800) << 10) + (low - 0xDC00));
                i += 2;
                continue;
            }
        }
        // A lone surrogate uses up its own unit alone, so the unit after it is read afresh.
        out.push_back(u >= 0xD800 && u <= 0xDFFF ? Utf8::replacement : u);
    }
    if (i < s.size()) out.push_back(Utf8::replacement); // an odd trailing byte
    return out;
}

} // namespace

bool Utf8::hasUtf16ByteOrderMark(std::string_view b) noexcept {
    if (b.size() < 2) return false;
    const auto x = static_cast<unsigned char>(b[0]), y = static_cast<unsigned char>(b[1]);
    return (x == 0xFF && y == 0xFE) || (x == 0xFE && y == 0xFF);
}

std::u32string Utf8::decodeText(std::string_view bytes) {
    if (hasUtf16ByteOrderMark(bytes)) return decodeUtf16(bytes, static_cast<unsigned char>(bytes[0]) == 0xFE);
    // On fewer than three bytes compare sees a shorter string, finds no match, and nothing is cut
    // off.
    return decode(bytes.substr(bytes.compare(0, 3, "\xEF\xBB\xBF") == 0 ? 3 : 0));
}

char32_t Utf8::next(std::string_view text, size_t& at) noexcept {
    char32_t c = replacement;
    const size_t length = sequenceLength(text, at, c);
    at += length ? length : 1;
    return length ? c : replacement;
}

std::u32string Utf8::decode(std::string_view text) {
    std::u32string out;
    out.reserve(text.size());
    for (size_t at = 0; at < text.size();) out.push_back(next(text, at));
    return out;
}

void Utf8::append(std::string& out, char32_t c) {
    // Must come before the length is chosen, or a surrogate would be written as three bytes that
    // sequenceLength refuses.
    if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) c = replacement;
    if (c < 0x80) {
        out.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (c >> 6)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (c >> 12)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (c >> 18)));
        out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
}

std::string Utf8::valid(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    // Well-formed runs are copied whole; most text is one run.
    size_t runStart = 0, at = 0;
    while (at < text.size()) {
        char32_t c;
        if (const size_t length = sequenceLength(text, at, c)) {
            at += length;
            continue;
        }
        // at is on a malformed byte: copy the run before it, then start a new run just after it.
        // For a 80 b the runs are "a" and "b".
        out.append(text, runStart, at - runStart);
        out += replacementBytes;
        runStart = ++at;
    }
    out.append(text, runStart, at - runStart);
    return out;
}

bool Utf8::isValid(std::string_view text) noexcept {
    char32_t c;
    for (size_t at = 0; at < text.size();) {
        const size_t length = sequenceLength(text, at, c);
        if (!length) return false;
        at += length;
    }
    return true;
}

} // namespace ns
