// Page numbers as users type them, in any script's digits.
#include "util/PageNumberReader.h"

#include "foundation/Number.h"
#include "foundation/String.h"
#include "rt/Bridge.h"

#include <gtest/gtest.h>

#include <climits>
#include <optional>
#include <string_view>
#include <vector>

using corbelle::PageNumberReader;

namespace {

std::optional<int64_t> read(std::string_view text) {
    int64_t number = 0;
    if (!PageNumberReader::read(text.data(), text.size(), number)) return std::nullopt;
    return number;
}
std::optional<int64_t> read(const objc::Id& text) {
    int64_t number = 0;
    if (!PageNumberReader::read(rt::standin::borrowed(text), number)) return std::nullopt;
    return number;
}

TEST(PageNumberReader, EveryDecimalDigitBlanksAndSignsAsTheScannerReadsThem) {
    // The locale each text is typed in (the reader needs none: every locale's sign is covered).
    struct Case {
        const char* locale;
        const char* text;
        std::optional<int64_t> expected;
    };
    const std::vector<Case> cases = {
        {"en_US", "2", 2},
        {"ar_SA", "\u0662", 2},                   // Arabic-Indic two
        {"ar_SA", "\u06F2", 2},                   // Extended Arabic-Indic (Persian) two
        {"fa_IR", "\u06F1\u06F2", 12},
        {"en_US", "\uFF12", 2},                   // full-width
        {"hi_IN", "\u0967\u0966", 10},            // Devanagari
        {"ar_SA", "\u0661\u0660\u0660", 100},
        {"en_US", " 2 ", 2},
        {"en_US", "\u00A0\t2\u3000", 2},          // no-break space, tab, ideographic space
        {"ar_SA", "\u200F\u0662", 2},             // a direction mark before the digit
        {"en_US", "+ 3", 3},                      // blanks after a sign
        {"en_US", "- 3", -3},
        {"en_US", "\u22123", -3},                 // the minus sign
        {"ar_SA", "\u061C-\u0663", -3},           // ICU's Arabic minus: a letter mark and "-"
        {"fa_IR", "\u200E\u2212\u06F3", -3},      // the Persian minus: a direction mark and U+2212
        {"en_US", "\U0001D7E0\U0001D7CF", 81},    // mathematical digits: double-struck 8, bold 1
        {"en_US", "\xE0\x80\xB2", std::nullopt}, // an overlong "2" is no text
        {"en_US", "2abc", 2},                     // ends at the first other character
        {"en_US", "1e3", 1},
        {"en_US", "\u0662" "5", 25},              // scripts may mix
        {"en_US", "", std::nullopt},
        {"en_US", "   ", std::nullopt},
        {"en_US", "abc", std::nullopt},
        {"en_US", "-", std::nullopt},
        {"en_US", "x2", std::nullopt},
        {"en_US", "\u00B2", std::nullopt},        // a superscript is no decimal digit
        {"en_US", "\u2162", std::nullopt},        // nor is a Roman numeral
        {"en_US", "999999999999999999999999999999", INT64_MAX},
        {"en_US", "-999999999999999999999999999999", INT64_MIN},
        {"en_US", "\xff\xfe", std::nullopt},      // bytes that are no text
    };
    for (const Case& c : cases)
        EXPECT_EQ(read(std::string_view(c.text)), c.expected) << c.locale << " \"" << c.text << '"';
}

TEST(PageNumberReader, OnlyStringsHoldNumbers) {
    EXPECT_EQ(read(objc::Id(ns::str("7"))), 7);
    EXPECT_EQ(read(objc::Id(ns::str("\u0663\u0664 pages"))), 34);
    EXPECT_EQ(read(objc::Id()), std::nullopt);
    EXPECT_EQ(read(objc::Id(ns::integer(7))), std::nullopt);
}

} // namespace
