#include "StringCompare.h"

#include "String.h"
#include "Utf8.h"

#include <unicode/normalizer2.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>

#include <string>

namespace ns {

namespace {
bool isDigit(char32_t c) { return c >= '0' && c <= '9'; }

// The canonical decomposition (NFD), so canonically equivalent texts ("é" and "e" + U+0301)
// become the same characters.
std::u32string decomposed(std::string_view text) {
    UErrorCode status = U_ZERO_ERROR;
    const icu::Normalizer2* nfd = icu::Normalizer2::getNFDInstance(status);
    std::u32string chars = Utf8::decode(text);
    if (U_FAILURE(status)) return chars;
    icu::UnicodeString in;
    for (char32_t c : chars) in.append(static_cast<UChar32>(c));
    icu::UnicodeString out = nfd->normalize(in, status);
    if (U_FAILURE(status)) return chars;
    std::u32string result;
    for (int32_t k = 0; k < out.length();) {
        const UChar32 c = out.char32At(k);
        result.push_back(static_cast<char32_t>(c));
        k += U16_LENGTH(c);
    }
    return result;
}

// -1, 0 or 1 for two characters in the order of their UTF-16 code units, the platform's
// order: characters past U+FFFF (surrogate pairs, D800–DFFF) sort before U+E000–U+FFFF.
int compareUtf16(char32_t x, char32_t y) {
    if (x == y) return 0;
    if ((x > 0xFFFF) == (y > 0xFFFF)) return x < y ? -1 : 1;
    const char32_t bmp = x > 0xFFFF ? y : x;
    const bool bmpFirst = bmp < 0xD800;
    return (x <= 0xFFFF) == bmpFirst ? -1 : 1;
}

char32_t fold(char32_t c, bool caseless) {
    return caseless ? static_cast<char32_t>(u_foldCase(static_cast<UChar32>(c), U_FOLD_CASE_DEFAULT)) : c;
}

// Compares the digit runs a[i..) and b[j..) by value and moves both indexes past them.
int compareDigitRuns(const std::u32string& a, size_t& i, const std::u32string& b, size_t& j) {
    while (i < a.size() && a[i] == '0' && i + 1 < a.size() && isDigit(a[i + 1])) ++i;
    while (j < b.size() && b[j] == '0' && j + 1 < b.size() && isDigit(b[j + 1])) ++j;
    const size_t ai = i, bj = j;
    while (i < a.size() && isDigit(a[i])) ++i;
    while (j < b.size() && isDigit(b[j])) ++j;
    const size_t lengthA = i - ai, lengthB = j - bj;
    // Without leading zeros, a longer run is a larger number; runs of one length compare as text.
    if (lengthA != lengthB) return lengthA < lengthB ? -1 : 1;
    const int c = a.compare(ai, lengthA, b, bj, lengthB);
    return c < 0 ? -1 : c > 0 ? 1 : 0;
}
} // namespace

int StringCompare::compare(std::string_view textA, std::string_view textB, uint64_t options) {
    const bool numeric = options & numericSearch;
    const bool caseless = options & caseInsensitiveSearch;
    // NSLiteralSearch compares the characters as they are; otherwise canonical equivalents are equal.
    const bool literal = options & literalSearch;
    const std::u32string a = literal ? Utf8::decode(textA) : decomposed(textA);
    const std::u32string b = literal ? Utf8::decode(textB) : decomposed(textB);
    size_t i = 0, j = 0;
    while (i < a.size() && j < b.size()) {
        if (numeric && isDigit(a[i]) && isDigit(b[j])) {
            if (int c = compareDigitRuns(a, i, b, j)) return c;
            continue;
        }
        if (int c = compareUtf16(fold(a[i], caseless), fold(b[j], caseless))) return c;
        ++i, ++j;
    }
    const bool aLeft = i < a.size(), bLeft = j < b.size();
    return aLeft == bLeft ? 0 : aLeft ? 1 : -1;
}

int64_t compareOptions(objc::Object* self, objc::Sel, objc::Id other, uint64_t options) {
    auto* a = objc::self<String>(self);
    auto* b = dynamic_cast<String*>(other.get());
    return StringCompare::compare(a->utf8(), b ? std::string_view(b->utf8()) : std::string_view(), options);
}

int64_t compareStrings(objc::Object* self, objc::Sel s, objc::Id other) {
    return compareOptions(self, s, std::move(other), 0);
}

} // namespace ns
