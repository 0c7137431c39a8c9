#pragma once
// NSNumberFormatter: numbers as text in a locale's own digits and signs, from ICU's CLDR data
// (the locale "ar" writes 42 as "٤٢", U+0664 U+0662). Registered as "NSNumberFormatter" with
// -init, -locale, -setLocale:, -numberStyle, -setNumberStyle: and -stringFromNumber:.
//
// Styles: NSNumberFormatterNoStyle (0, the default) writes whole numbers, rounded half to even,
// without grouping separators; NSNumberFormatterDecimalStyle (1) groups and keeps up to three
// fraction digits, as the platform does. Other styles are written as NoStyle. A formatter with
// no locale set uses the current locale (see Locale). One formatter may be used from several
// threads.
#include "Locale.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

namespace ns {

class Number;

class NumberFormatter : public objc::Object {
public:
    static void registerClass();
    static constexpr int64_t noStyle = 0;      // NSNumberFormatterNoStyle
    static constexpr int64_t decimalStyle = 1; // NSNumberFormatterDecimalStyle

    NumberFormatter();
    ~NumberFormatter() override;

    Id locale() const;
    void setLocale(Id locale); // a non-locale value counts as none
    int64_t numberStyle() const;
    void setNumberStyle(int64_t style);

    // None for none or an object that is not a number. Text the locale's data cannot give
    // (an identifier ICU refuses) falls back to the root locale's plain ASCII digits.
    Id stringFromNumber(Id number) const;
    std::string format(const Number& number) const;

private:
    struct Formatter;
    mutable std::mutex mutex_;
    Ref<Locale> locale_;
    int64_t style_ = noStyle;
    mutable std::unique_ptr<Formatter> formatter_; // made on first use for the locale and style in force
};

} // namespace ns
