/*
 * Turns numbers into localized text through an ICU formatter that is built on demand and cached.
 * Setters only record the locale and style; format() compares them with what the cached formatter
 * was built for and rebuilds it on a mismatch. One mutex guards the settings, the cache and the
 * ICU call itself. When ICU yields nothing, the number's own unlocalized text is returned.
 */
#include "NumberFormatter.h"

#include "Number.h"
#include "String.h"

#include <unicode/unum.h>
#include <unicode/ustring.h>

#include <cmath>
#include <vector>

namespace ns {

// Pairs an open ICU handle, which it owns and closes, with the locale and style it was requested
// for; those two act as the cache key.
struct NumberFormatter::Formatter {
    std::string locale;
    int64_t style = noStyle;
    UNumberFormat* format = nullptr;
    ~Formatter() {
        if (format) unum_close(format);
    }
};

namespace {
UNumberFormat* openFormat(const std::string& locale, int64_t style) {
    UErrorCode status = U_ZERO_ERROR;
    UNumberFormat* f = unum_open(UNUM_DECIMAL, nullptr, 0, locale.c_str(), nullptr, &status);
    if (U_FAILURE(status)) {
        if (f) unum_close(f);
        return nullptr;
    }
    if (style == NumberFormatter::decimalStyle) {
        unum_setAttribute(f, UNUM_GROUPING_USED, 1);
        // No minimum of fraction digits, so 3.0 is written as 3 and 1234.5 keeps its single digit.
        unum_setAttribute(f, UNUM_MIN_FRACTION_DIGITS, 0);
        unum_setAttribute(f, UNUM_MAX_FRACTION_DIGITS, 3);
    } else {
        unum_setAttribute(f, UNUM_GROUPING_USED, 0);
        unum_setAttribute(f, UNUM_MAX_FRACTION_DIGITS, 0);
    }
    // Ties go to the even digit: without a style 2.5 becomes 2 and 3.5 becomes 4; in decimal style
    // 0.0625 becomes 0.062.
    unum_setAttribute(f, UNUM_ROUNDING_MODE, UNUM_ROUND_HALFEVEN);
    return f;
}

std::string toUtf8(const std::vector<UChar>& units, int32_t length) {
    // A UTF-16 unit needs at most three UTF-8 bytes (a surrogate pair takes four for two units),
    // plus one for the terminator. Two Arabic digits reserve 7 bytes and use 4.
    std::string out(static_cast<size_t>(length) * 3 + 1, '\0');
    int32_t written = 0;
    UErrorCode status = U_ZERO_ERROR;
    u_strToUTF8WithSub(out.data(), static_cast<int32_t>(out.size()), &written, units.data(), length, 0xFFFD, nullptr,
                       &status);
    if (U_FAILURE(status)) return {};
    out.resize(static_cast<size_t>(written));
    return out;
}

// Formats with ICU, growing the buffer once when the first one is too small.
template <class Call> std::string formatWith(Call call) {
    std::vector<UChar> buffer(64);
    for (int attempt = 0; attempt < 2; ++attempt) {
        UErrorCode status = U_ZERO_ERROR;
        int32_t length = call(buffer.data(), static_cast<int32_t>(buffer.size()), &status);
        if (status == U_BUFFER_OVERFLOW_ERROR) {
            // On overflow ICU reports the full length needed, without the terminator. 1e300 in
            // ASCII digits needs 301 units, so the second attempt gets 302.
            buffer.resize(static_cast<size_t>(length) + 1);
            continue;
        }
        if (U_FAILURE(status)) return {};
        return toUtf8(buffer, length);
    }
    return {};
}

} // namespace

using objc::Object;
using objc::Sel;

void NumberFormatter::registerClass() {
    objc::define<NumberFormatter>("NSNumberFormatter", "NSObject")
        .property<&NumberFormatter::locale, &NumberFormatter::setLocale>("locale")
        .property<&NumberFormatter::numberStyle, &NumberFormatter::setNumberStyle>("numberStyle")
        .method<&NumberFormatter::stringFromNumber>("stringFromNumber:");
}

NumberFormatter::NumberFormatter() = default;
// Defined here, where Formatter is complete, since the unique_ptr in the header has to delete it.
NumberFormatter::~NumberFormatter() = default;

Id NumberFormatter::locale() const {
    std::lock_guard lock(mutex_);
    return locale_ ? Id(locale_) : Id(Locale::current());
}

void NumberFormatter::setLocale(Id locale) {
    std::lock_guard lock(mutex_);
    locale_ = objc::cast<Locale>(locale);
}

int64_t NumberFormatter::numberStyle() const {
    std::lock_guard lock(mutex_);
    return style_;
}

void NumberFormatter::setNumberStyle(int64_t style) {
    std::lock_guard lock(mutex_);
    // The value is kept as given, even an unknown style, and numberStyle() returns it; format()
    // does the mapping.
    style_ = style;
}

Id NumberFormatter::stringFromNumber(Id number) const {
    auto n = objc::cast<Number>(number);
    if (!n) return Id();
    return str(format(*n));
}

std::string NumberFormatter::format(const Number& number) const {
    // Held until the text is made, so no other thread can replace formatter_ while its handle is
    // in use.
    std::lock_guard lock(mutex_);
    // With no locale set, the current one is asked for on each call, so a different answer leads
    // to a rebuild below.
    std::string locale = (locale_ ? locale_ : Locale::current())->identifier();
    if (!Locale::isPlausibleIdentifier(locale)) locale = "root";
    int64_t style = style_ == decimalStyle ? decimalStyle : noStyle;
    if (!formatter_ || formatter_->locale != locale || formatter_->style != style) {
        auto fresh = std::make_unique<Formatter>();
        fresh->locale = locale;
        fresh->style = style;
        fresh->format = openFormat(locale, style);
        // The entry keeps the requested locale as its key even when the root locale stands in, so
        // a refused identifier is not tried again on each call.
        if (!fresh->format) fresh->format = openFormat("root", style);
        formatter_ = std::move(fresh);
    }
    UNumberFormat* f = formatter_->format;
    if (!f) return number.stringValue();
    std::string text;
    switch (number.kind()) {
    case Number::Kind::Bool:
    case Number::Kind::Int:
        text = formatWith([&](UChar* b, int32_t n, UErrorCode* s) { return unum_formatInt64(f, number.integerValue(), b, n, nullptr, s); });
        break;
    case Number::Kind::UInt: {
        // The signed ICU call cannot take values from 2^63 up, and a double would lose digits, so
        // the value goes in as decimal text.
        std::string digits = std::to_string(number.unsignedValue());
        text = formatWith([&](UChar* b, int32_t n, UErrorCode* s) {
            return unum_formatDecimal(f, digits.c_str(), static_cast<int32_t>(digits.size()), b, n, nullptr, s);
        });
        break;
    }
    case Number::Kind::Double:
        // Returned without asking ICU, so NaN reads the same in each locale.
        if (std::isnan(number.doubleValue())) return "NaN";
        text = formatWith([&](UChar* b, int32_t n, UErrorCode* s) { return unum_formatDouble(f, number.doubleValue(), b, n, nullptr, s); });
        break;
    }
    return text.empty() ? number.stringValue() : text;
}

} // namespace ns
