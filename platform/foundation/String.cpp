#include "String.h"

#include "Collation.h"
#include "CollationKeys.h"
#include "SlabPool.h"
#include "StringCompare.h"
#include "StringReplacing.h"
#include "Utf8.h"

#include <unicode/uchar.h>

#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <new>

namespace ns {

namespace {
// What the platform's scanner skips before a number: Unicode white space (the no-break space,
// U+2000–U+200A, U+3000, …), the zero-width space and control characters.
bool isScannerSpace(char32_t c) {
    return u_hasBinaryProperty(static_cast<UChar32>(c), UCHAR_WHITE_SPACE) || u_charType(static_cast<UChar32>(c)) == U_CONTROL_CHAR ||
           c == 0x200B;
}

// The index past leading scanner space from `at`.
size_t skipSpace(const std::string& text, size_t at) {
    while (at < text.size()) {
        size_t next = at;
        if (!isScannerSpace(Utf8::next(text, next))) break;
        at = next;
    }
    return at;
}

// Where the digits start: after space, an optional sign and space again ("- 5" is -5).
size_t scanSign(const std::string& text, bool& negative) {
    size_t i = skipSpace(text, 0);
    negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        i = skipSpace(text, i + 1);
    }
    return i;
}
} // namespace

// Strings are made by the thousand (a layout's names): side by side in a pool of their own.
void* String::operator new(size_t size) { return PooledStorage<String>::allocate(size); }
void String::operator delete(void* block, size_t size) noexcept { PooledStorage<String>::deallocate(block, size); }

String::~String() {
    if (collationKeys_.load(std::memory_order_relaxed)) CollationKeys::drop(*this);
}

bool String::isEqual(const Object* other) const {
    auto* s = dynamic_cast<const String*>(other);
    return s && s->text_ == text_;
}

bool String::isEqualToString(const Id& other) const { return isEqual(other.get()); }

uint64_t String::length() const {
    uint64_t units = 0;
    for (size_t i = 0; i < text_.size(); ++i) {
        auto c = static_cast<unsigned char>(text_[i]);
        if ((c & 0xC0) == 0x80) continue;  // continuation byte
        units += (c >= 0xF0) ? 2 : 1;      // four-byte sequences are surrogate pairs in UTF-16
    }
    return units;
}

int64_t String::integerValue() const {
    bool negative = false;
    size_t i = scanSign(text_, negative);
    // Accumulate as a negative value so the most negative 64-bit number fits; saturate beyond.
    int64_t value = 0;
    bool saturated = false;
    for (; i < text_.size() && std::isdigit(static_cast<unsigned char>(text_[i])); ++i) {
        int digit = text_[i] - '0';
        if (saturated) continue;
        if (value < (INT64_MIN + digit) / 10) {
            saturated = true;
            continue;
        }
        value = value * 10 - digit;
    }
    if (saturated) return negative ? INT64_MIN : INT64_MAX;
    if (negative) return value;
    return value == INT64_MIN ? INT64_MAX : -value;
}

int32_t String::intValue() const {
    const int64_t v = integerValue();
    return v > INT32_MAX ? INT32_MAX : v < INT32_MIN ? INT32_MIN : static_cast<int32_t>(v);
}

double String::doubleValue() const {
    // Scan the longest prefix of the shape [space][sign][space]digits[.digits][e[sign]digits];
    // no hex, no inf/nan.
    bool negative = false;
    size_t i = scanSign(text_, negative);
    const size_t start = i;
    size_t digits = 0;
    while (i < text_.size() && std::isdigit(static_cast<unsigned char>(text_[i]))) ++i, ++digits;
    if (i < text_.size() && text_[i] == '.') {
        ++i;
        while (i < text_.size() && std::isdigit(static_cast<unsigned char>(text_[i]))) ++i, ++digits;
    }
    if (digits == 0) return 0.0;
    if (i < text_.size() && (text_[i] == 'e' || text_[i] == 'E')) {
        size_t j = i + 1;
        if (j < text_.size() && (text_[j] == '+' || text_[j] == '-')) ++j;
        size_t expDigits = 0;
        while (j < text_.size() && std::isdigit(static_cast<unsigned char>(text_[j]))) ++j, ++expDigits;
        if (expDigits) i = j;
    }
    const std::string number = text_.substr(start, i - start);
    const double magnitude = std::strtod(number.c_str(), nullptr);
    return negative ? -magnitude : magnitude;
}

float String::floatValue() const { return static_cast<float>(doubleValue()); }

bool String::boolValue() const {
    // The platform: true for a leading Y, y, T, t or a non-zero digit after optional space and sign/zeros.
    bool negative = false;
    size_t i = scanSign(text_, negative);
    while (i < text_.size() && text_[i] == '0') ++i;
    if (i >= text_.size()) return false;
    char c = text_[i];
    return c == 'Y' || c == 'y' || c == 'T' || c == 't' || (c >= '1' && c <= '9');
}

bool String::containsString(const Id& other) const {
    auto* s = dynamic_cast<const String*>(other.get());
    return s && !s->text_.empty() && text_.find(s->text_) != std::string::npos;
}

Ref<String> str(std::string text) { return objc::make<String>(std::move(text)); }

std::string text(const Id& o) {
    auto* s = dynamic_cast<const String*>(o.get());
    return s ? s->utf8() : std::string();
}

bool equals(const Id& o, std::string_view t) {
    auto* s = dynamic_cast<const String*>(o.get());
    return s && s->utf8() == t;
}

namespace {
Id stringByAppending(objc::Object* self, objc::Sel, Id other) {
    // As the platform: appending none (or no string) raises rather than appending nothing.
    auto* tail = objc::as<String>(other.get());
    if (!tail) objc::Exception::raise(objc::NSInvalidArgumentException, "*** -[NSString stringByAppendingString:]: nil argument");
    return str(objc::self<String>(self)->utf8() + tail->utf8());
}
} // namespace

void String::registerClass() {
    objc::define<String>("NSString", "NSObject")
        .method<&String::isEqualToString>("isEqualToString:")
        .method<&String::length>("length")
        .method<&String::integerValue>("integerValue")
        .method<&String::intValue>("intValue")
        .method<&String::floatValue>("floatValue")
        .method<&String::doubleValue>("doubleValue")
        .method<&String::boolValue>("boolValue")
        .method<&String::containsString>("containsString:")
        .method("localizedCaseInsensitiveCompare:", &localizedCaseInsensitiveCompare)
        .method("compare:", &compareStrings)
        .method("compare:options:", &compareOptions)
        .method("stringByReplacingOccurrencesOfString:withString:", &stringByReplacingOccurrences)
        .method("stringByAppendingString:", &stringByAppending);
}

} // namespace ns
