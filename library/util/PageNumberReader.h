#pragma once
// Reads the page number a user typed, as the number pad of their locale types it: any Unicode
// decimal digit counts (ASCII, Arabic-Indic ٠–٩, Extended Arabic-Indic ۰–۹, full-width ０–９,
// Devanagari …), blanks (white space and invisible format marks, such as the direction marks
// some keyboards put around digits) are skipped before the number and after its sign, and the
// sign is "+" or "-" in its ASCII, mathematical, small or full-width form. Every locale's own
// sign is one of these once its direction marks are skipped (the Arabic minus is U+061C then
// "-", the Persian U+200E then U+2212). Like the platform's integerValue, the number ends at the
// first other character, and a number too large for 64 bits saturates. Stateless; thread-safe.
#include "rt/Runtime.h"

namespace corbelle {

class PageNumberReader {
public:
    // Whether the string's text starts with a number, which goes into `number`; false for none
    // or a value that is not a string.
    static bool read(rt::Id text, int64_t& number);
    // The same for UTF-8 text of the given length; bytes that are no UTF-8 end the number.
    static bool read(const char* utf8, size_t length, int64_t& number);
};

} // namespace corbelle
