/*
 * Turns typed text into a page number in one pass from left to right: blanks, at most one sign,
 * more blanks, then decimal digits of any script. The constructor collects the accepted signs, a
 * fixed set plus those ICU gives for the locale, and read() only consults them. The digits add up
 * in an unsigned magnitude that is held just past the signed limit, and the sign is applied at the
 * end.
 */
#include "PageNumberReader.h"

#include "foundation/String.h"

#include <unicode/dcfmtsym.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <limits>

namespace corbelle {

using objc::Id;
using objc::send;

namespace {

// Spaces of every kind, and the marks some keyboards put around digits to fix their direction.
bool isBlank(UChar32 c) { return u_isUWhiteSpace(c) || u_charType(c) == U_FORMAT_CHAR; }

// The one visible character of a locale's sign symbol (ICU writes the Arabic minus as a letter
// mark followed by "-"); none when the symbol has no or several.
std::optional<char32_t> visibleCharacter(const icu::UnicodeString& symbol) {
    std::optional<char32_t> found;
    // Steps by code point, so a character stored as a surrogate pair is looked at once and whole.
    for (int32_t i = 0; i < symbol.length(); i = symbol.moveIndex32(i, 1)) {
        UChar32 c = symbol.char32At(i);
        if (isBlank(c)) continue;
        if (found) return std::nullopt;
        found = static_cast<char32_t>(c);
    }
    return found;
}

bool contains(const std::vector<char32_t>& set, UChar32 c) {
    return std::find(set.begin(), set.end(), static_cast<char32_t>(c)) != set.end();
}

} // namespace

PageNumberReader PageNumberReader::forCurrentLocale() {
    Id locale = send<Id>(objc::getClass("NSLocale"), "currentLocale");
    Id identifier = send<Id>(locale, "localeIdentifier");
    return PageNumberReader(identifier ? ns::text(identifier) : std::string());
}

PageNumberReader::PageNumberReader(const std::string& localeIdentifier)
    : minusSigns_{U'-', U'\u2212', U'\uFE63', U'\uFF0D'}, plusSigns_{U'+', U'\uFE62', U'\uFF0B'} {
    UErrorCode status = U_ZERO_ERROR;
    icu::DecimalFormatSymbols symbols(icu::Locale(localeIdentifier.c_str()), status);
    // Without ICU's symbols the reader still works with the fixed signs.
    if (U_FAILURE(status)) return;
    // The locale's sign is often in the list already, as "-" is for English; the duplicate does no
    // harm, as only membership is asked.
    if (auto minus = visibleCharacter(symbols.getConstSymbol(icu::DecimalFormatSymbols::kMinusSignSymbol)))
        minusSigns_.push_back(*minus);
    if (auto plus = visibleCharacter(symbols.getConstSymbol(icu::DecimalFormatSymbols::kPlusSignSymbol)))
        plusSigns_.push_back(*plus);
}

std::optional<int64_t> PageNumberReader::read(const Id& text) const {
    if (!send<bool>(text, "isKindOfClass:", Id(objc::getClass("NSString")))) return std::nullopt;
    return read(ns::text(text));
}

std::optional<int64_t> PageNumberReader::read(std::string_view utf8) const {
    // Malformed bytes become U+FFFD, which is neither blank, sign nor digit, so reading stops
    // there.
    const icu::UnicodeString s = icu::UnicodeString::fromUTF8(icu::StringPiece(utf8.data(), static_cast<int32_t>(utf8.size())));
    const int32_t end = s.length();
    int32_t i = 0;
    auto skipBlanks = [&] {
        while (i < end && isBlank(s.char32At(i))) i = s.moveIndex32(i, 1);
    };

    skipBlanks();
    bool negative = false;
    // Only one sign is taken: in "--3" the second one is no digit, and the result is none.
    if (i < end && (contains(minusSigns_, s.char32At(i)) || contains(plusSigns_, s.char32At(i)))) {
        negative = contains(minusSigns_, s.char32At(i));
        i = s.moveIndex32(i, 1);
        skipBlanks();
    }

    constexpr uint64_t limit = static_cast<uint64_t>(std::numeric_limits<int64_t>::max());
    uint64_t magnitude = 0;
    bool anyDigit = false;
    for (; i < end && u_charType(s.char32At(i)) == U_DECIMAL_DIGIT_NUMBER; i = s.moveIndex32(i, 1)) {
        anyDigit = true;
        const auto digit = static_cast<uint64_t>(u_charDigitValue(s.char32At(i)));
        // The test comes before the multiplication so that nothing overflows. With magnitude
        // 922337203685477580, a 7 gives exactly the limit, while an 8 gives limit + 1. From then
        // on the magnitude exceeds the quotient for every digit and stays there.
        magnitude = magnitude > (limit - digit) / 10 ? limit + 1 : magnitude * 10 + digit; // saturates just past the limit
    }
    if (!anyDigit) return std::nullopt;
    // A magnitude past the limit is answered with the minimum directly, which is also the exact
    // value for -9223372036854775808. Smaller ones fit the signed type before they are negated.
    if (negative) return magnitude > limit ? std::numeric_limits<int64_t>::min() : -static_cast<int64_t>(magnitude);
    return static_cast<int64_t>(std::min(magnitude, limit));
}

} // namespace corbelle
