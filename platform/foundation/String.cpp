#include "String.h"

#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdlib>

namespace ns {

namespace {
bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }
} // namespace

bool String::isEqual(const Object* other) const {
    auto* s = dynamic_cast<const String*>(other);
    return s && s->text_ == text_;
}

bool String::isEqualToString(const Id& other) const { return isEqual(other.get()); }

int64_t String::length() const {
    int64_t units = 0;
    for (size_t i = 0; i < text_.size(); ++i) {
        auto c = static_cast<unsigned char>(text_[i]);
        if ((c & 0xC0) == 0x80) continue;  // continuation byte
        units += (c >= 0xF0) ? 2 : 1;      // four-byte sequences are surrogate pairs in UTF-16
    }
    return units;
}

int64_t String::integerValue() const {
    size_t i = 0;
    while (i < text_.size() && isSpace(text_[i])) ++i;
    bool negative = false;
    if (i < text_.size() && (text_[i] == '+' || text_[i] == '-')) negative = text_[i++] == '-';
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

double String::doubleValue() const {
    // Scan the longest prefix of the shape [space][sign]digits[.digits][e[sign]digits]; no hex, no inf/nan.
    size_t i = 0;
    while (i < text_.size() && isSpace(text_[i])) ++i;
    size_t start = i;
    if (i < text_.size() && (text_[i] == '+' || text_[i] == '-')) ++i;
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
    std::string number = text_.substr(start, i - start);
    return std::strtod(number.c_str(), nullptr);
}

float String::floatValue() const { return static_cast<float>(doubleValue()); }

bool String::boolValue() const {
    // The platform: true for a leading Y, y, T, t or a non-zero digit after optional space and sign/zeros.
    size_t i = 0;
    while (i < text_.size() && isSpace(text_[i])) ++i;
    if (i < text_.size() && (text_[i] == '+' || text_[i] == '-')) ++i;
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

} // namespace ns
