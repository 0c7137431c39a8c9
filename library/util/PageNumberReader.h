#pragma once
// Reads the page number a user typed, as the number pad of their locale types it: any Unicode
// decimal digit counts (ASCII, Arabic-Indic ٠–٩, Extended Arabic-Indic ۰–۹, full-width ０–９,
// Devanagari …), blanks (and invisible direction marks) are skipped before the number and after
// its sign, and the sign may be ASCII or the locale's own (from ICU's data for the locale). Like
// the platform's integerValue, the number ends at the first other character, and a number too
// large for 64 bits saturates. Stateless apart from the signs; thread-safe.
#include "objc/objc.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace corbelle {

class PageNumberReader {
public:
    // For the device's current locale (NSLocale's currentLocale).
    static PageNumberReader forCurrentLocale();
    explicit PageNumberReader(const std::string& localeIdentifier);

    // The number at the start of the text; none when it holds no digit there (also for none or
    // a value that is not a string).
    std::optional<int64_t> read(const objc::Id& text) const;
    std::optional<int64_t> read(std::string_view utf8) const;

private:
    std::vector<char32_t> minusSigns_;
    std::vector<char32_t> plusSigns_;
};

} // namespace corbelle
