#pragma once
// The tables of cases for NSString's scanned values (integerValue, intValue, doubleValue,
// floatValue, boolValue), compare:options: and stringByReplacingOccurrencesOfString:withString:,
// each row with the platform's answer. The stand-in's own tests read them, and so does the
// GNUstep cross-check (an Objective-C tool), which is why this is a plain C header.
//
// A row on which GNUstep's Foundation answers otherwise than the platform says so, with the
// reason: the cross-check then expects GNUstep to differ there, and to agree everywhere else, so
// it fails both when a platform value here is wrong and when GNUstep changes.
//
// Texts are UTF-8. C allows no universal character name below U+00A0, so U+0085 is spelt in bytes.
#include <stdint.h>

#ifdef __cplusplus
namespace ns::cases {
#endif

// Which of a row's answers GNUstep gives otherwise (ScannedValueCase::gnustepDiffers).
enum {
    gnustepIntegerValue = 1,
    gnustepIntValue = 2,
    gnustepDoubleValue = 4, // floatValue too: the platform's is the double's nearest float
    gnustepBoolValue = 8,
    gnustepScanned = 15,
};

#define GNUSTEP_18_DIGITS "GNUstep's doubleValue reads no more than 18 significant digits"
#define GNUSTEP_INT_WRAPS "GNUstep's intValue wraps the 64-bit value instead of saturating"
#define GNUSTEP_ASCII_SPACE "GNUstep's integerValue and boolValue skip only ASCII white space"
#define GNUSTEP_NO_CONTROLS "GNUstep skips no control characters before a number"
#define GNUSTEP_NO_BLANK_AFTER_SIGN "GNUstep reads no white space between the sign and the digits"

// floatValue is the float nearest the double (as the platform's scanner rounds once, from text,
// the rows hold no text where the two roundings part).
typedef struct {
    const char* text;
    int64_t integerValue;
    int32_t intValue;
    double doubleValue;
    int boolValue;
    unsigned gnustepDiffers; // the answers GNUstep gives otherwise, 0 when it agrees on all
    const char* why;
} ScannedValueCase;

static const ScannedValueCase scannedValueCases[] = {
    {" 42abc", 42, 42, 42, 1, 0, 0},
    {"+7", 7, 7, 7, 1, 0, 0},
    {"-3", -3, -3, -3, 1, 0, 0},
    {"abc", 0, 0, 0, 0, 0, 0},
    {"", 0, 0, 0, 0, 0, 0},
    {"0x10", 0, 0, 0, 0, 0, 0},
    {"1e3", 1, 1, 1000, 1, 0, 0},
    {"1e", 1, 1, 1, 1, 0, 0},
    {" 7x", 7, 7, 7, 1, 0, 0},
    {" -12x", -12, -12, -12, 1, 0, 0},
    {" -2.5e-1x", -2, -2, -0.25, 1, 0, 0},
    {"inf", 0, 0, 0, 0, 0, 0},
    {".5", 0, 0, 0.5, 0, 0, 0},
    {"1,5", 1, 1, 1, 1, 0, 0},
    {"0001", 1, 1, 1, 1, 0, 0},
    {"YES", 0, 0, 0, 1, 0, 0},
    {"true", 0, 0, 0, 1, 0, 0},
    {"no", 0, 0, 0, 0, 0, 0},
    // system versions, as the library reads them
    {"14.4.1", 14, 14, 14.4, 1, 0, 0},
    {"13.7", 13, 13, 13.7, 1, 0, 0},
    {"14.0.1", 14, 14, 14.0, 1, 0, 0},
    // the limits: integerValue saturates at 64 bits, intValue at 32
    {"9223372036854775807", INT64_MAX, INT32_MAX, 9223372036854775807.0, 1, gnustepIntValue | gnustepDoubleValue,
     GNUSTEP_INT_WRAPS "; " GNUSTEP_18_DIGITS},
    {"-9223372036854775808", INT64_MIN, INT32_MIN, -9223372036854775808.0, 1, gnustepIntValue | gnustepDoubleValue,
     GNUSTEP_INT_WRAPS "; " GNUSTEP_18_DIGITS},
    {"99999999999999999999", INT64_MAX, INT32_MAX, 1e20, 1, gnustepIntValue | gnustepDoubleValue,
     GNUSTEP_INT_WRAPS "; " GNUSTEP_18_DIGITS},
    {"-99999999999999999999", INT64_MIN, INT32_MIN, -1e20, 1, gnustepIntValue | gnustepDoubleValue,
     GNUSTEP_INT_WRAPS "; " GNUSTEP_18_DIGITS},
    {"2147483647", INT32_MAX, INT32_MAX, 2147483647.0, 1, 0, 0},
    {"2147483648", 2147483648LL, INT32_MAX, 2147483648.0, 1, gnustepIntValue, GNUSTEP_INT_WRAPS},
    {"-2147483648", INT32_MIN, INT32_MIN, -2147483648.0, 1, 0, 0},
    {"-2147483649", -2147483649LL, INT32_MIN, -2147483649.0, 1, gnustepIntValue, GNUSTEP_INT_WRAPS},
    // the scanner's white space: Unicode's, the zero-width space and control characters, also
    // after the sign
    {"\u00A0" "42", 42, 42, 42, 1, gnustepIntegerValue | gnustepIntValue | gnustepBoolValue, GNUSTEP_ASCII_SPACE},
    {"\u2003\u200B" "7.5", 7, 7, 7.5, 1, gnustepIntegerValue | gnustepIntValue | gnustepBoolValue, GNUSTEP_ASCII_SPACE},
    {"\u3000" "9", 9, 9, 9, 1, gnustepIntegerValue | gnustepIntValue | gnustepBoolValue, GNUSTEP_ASCII_SPACE},
    {"\xC2\x85" "8", 8, 8, 8, 1, gnustepIntegerValue | gnustepIntValue | gnustepBoolValue, GNUSTEP_ASCII_SPACE},
    {"\t\x01\x1F 3", 3, 3, 3, 1, gnustepScanned, GNUSTEP_NO_CONTROLS},
    {"- 5", -5, -5, -5, 1, gnustepIntegerValue | gnustepIntValue | gnustepDoubleValue, GNUSTEP_NO_BLANK_AFTER_SIGN},
    {"+\u00A0" "6", 6, 6, 6, 1, gnustepScanned, GNUSTEP_NO_BLANK_AFTER_SIGN},
    {"-\u3000" "2.5", -2, -2, -2.5, 1, gnustepScanned, GNUSTEP_NO_BLANK_AFTER_SIGN},
    {" - yes", 0, 0, 0, 1, 0, 0},
    {"\u00A0Y", 0, 0, 0, 1, gnustepBoolValue, GNUSTEP_ASCII_SPACE},
    {"\u2060" "1", 0, 0, 0, 0, 0, 0}, // the word joiner is no white space
    {"--1", 0, 0, 0, 0, gnustepBoolValue, "GNUstep's boolValue skips any number of signs"},
    {"x 1", 0, 0, 0, 0, 0, 0},
    {"\u00A0 0", 0, 0, 0, 0, 0, 0},
};

// The platform's option bits (NSStringCompareOptions).
enum { caseInsensitiveSearch = 1, literalSearch = 2, numericSearch = 64 };

#define GNUSTEP_ONE_LEVEL "GNUstep decomposes a character only one level deep (U+1E69 to U+1E63 U+0307, U+212B to U+00C5)"

// a compared with b gives `order` (-1, 0, 1), and b with a the opposite.
typedef struct {
    const char* a;
    const char* b;
    uint64_t options;
    int order;
    const char* gnustepDiffers; // why GNUstep orders them otherwise; none when it agrees
} CompareCase;

static const CompareCase compareCases[] = {
    // numeric search: runs of digits by value, of any length; a prefix sorts first
    {"13.2.3", "13.3", numericSearch, -1, 0},
    {"13.3", "13.10", numericSearch, -1, 0},
    {"13", "13.0", numericSearch, -1, 0},
    {"13.0", "13.0.0", numericSearch, -1, 0},
    {"12.4", "13.0", numericSearch, -1, 0},
    {"1.5.0", "1.41.0", numericSearch, -1, 0},
    {"9", "10", numericSearch, -1, 0},
    {"", "0", numericSearch, -1, 0},
    {"a2", "a10", numericSearch, -1, 0},
    {"13.0", "13.0b", numericSearch, -1, 0},
    {"99999999999999999999999", "100000000000000000000000", numericSearch, -1, 0},
    {"13.3", "13.3", numericSearch, 0, 0},
    {"13.03", "13.3", numericSearch, 0, 0},
    {"007", "7", numericSearch, 0, 0},
    {"0", "00", numericSearch, 0, 0},
    // without it, digits are characters, and everything compares by character, not by locale
    {"13.10", "13.3", 0, -1, 0},
    {"b", "a", 0, 1, 0},
    {"B", "a", 0, -1, 0},
    {"Z", "a", 0, -1, 0},
    {"B", "a", caseInsensitiveSearch, 1, 0},
    {"ABC", "abc", caseInsensitiveSearch, 0, 0},
    // canonical equivalents are equal; the rest in UTF-16 order
    {"\u00E9", "e\u0301", 0, 0, 0},
    {"Caf\u00E9", "Cafe\u0301", caseInsensitiveSearch, 0, 0},
    {"CAF\u00C9", "cafe\u0301", caseInsensitiveSearch, 0, 0},
    {"\u1E69", "s\u0323\u0307", 0, 0, GNUSTEP_ONE_LEVEL},
    {"s\u0307\u0323", "s\u0323\u0307", 0, 0, 0}, // marks in canonical order either way
    {"\u00E9", "e\u0301", literalSearch, 1, 0},   // literally different characters
    {"\u00E9", "z", 0, -1, 0},                    // é is e and a mark
    {"\u00E9", "z", literalSearch, 1, 0},
    {"\U0001F600", "\uFF01", 0, -1, 0}, // a surrogate pair sorts below U+E000..U+FFFF
    {"\U0001F600", "\u00E9", 0, 1, 0},  // and above what lies below U+D800
    {"a", "a\u0301", 0, -1, 0},
    {"\u00C5", "A\u030A", 0, 0, 0},
    {"\u212B", "\u00C5", 0, 0, GNUSTEP_ONE_LEVEL},
    {"\uFB01", "fi", 0, 1, 0}, // compatibility forms stay different
};

// text with every occurrence of target replaced by with.
typedef struct {
    const char* text;
    const char* target;
    const char* with;
    const char* expected;
    const char* gnustepDiffers;
} ReplaceCase;

static const ReplaceCase replaceCases[] = {
    {"a1b11", "1", "\u0662", "a\u0662b\u0662\u0662", 0},
    {"aaa", "aa", "b", "ba", 0}, // left to right, never overlapping
    {"abc", "", "x", "abc", 0},
    {"page 1 of 10", "1", "one", "page one of one0", 0},
    {"Caf\u00E9 au lait", "e\u0301", "E", "CafE au lait", 0},
    {"Cafe\u0301 au lait", "\u00E9", "E", "CafE au lait", 0},
    {"\u00E9 e", "e", "x", "\u00E9 x", 0},         // not the e inside é
    {"e\u0301 e", "e", "x", "e\u0301 x", 0},       // nor before its own mark
    {"s\u0307\u0323!", "\u1E69", "S", "S!", GNUSTEP_ONE_LEVEL},
    {"a\U0001F600b\U0001F600", "\U0001F600", "-", "a-b-", 0},
    {"untouched \u00E9", "z", "y", "untouched \u00E9", 0},
};

#ifdef __cplusplus
} // namespace ns::cases
#endif
