#pragma once
// NSString's compare: and compare:options:. Canonically equivalent texts compare equal ("é" and
// "e" + U+0301), unless NSLiteralSearch is given; otherwise text compares in the order of its
// UTF-16 code units, as the platform's does (so U+1F600 sorts before U+FF01). With
// NSNumericSearch, each run of ASCII digits compares by its numeric value, of any length
// ("13.10" > "13.3", "1.5.0" < "1.41.0"); a run that differs only in leading zeros compares
// equal. With NSCaseInsensitiveSearch, letters compare by their case folding. Either way a
// string that is a prefix of the other sorts first ("13" < "13.0").
#include "objc/objc.h"

#include <cstdint>
#include <string_view>

namespace ns {

class StringCompare {
public:
    // The platform's option bits (NSStringCompareOptions); other bits are accepted and ignored.
    static constexpr uint64_t caseInsensitiveSearch = 1; // NSCaseInsensitiveSearch
    static constexpr uint64_t literalSearch = 2;         // NSLiteralSearch: no canonical equivalence
    static constexpr uint64_t numericSearch = 64;        // NSNumericSearch

    // -1, 0 or 1 (NSOrderedAscending, NSOrderedSame, NSOrderedDescending).
    static int compare(std::string_view a, std::string_view b, uint64_t options = 0);
};

// The methods behind compare: and compare:options: (another string; none or a non-string
// compares as the empty string).
int64_t compareOptions(objc::Object* self, objc::Sel, objc::Id other, uint64_t options);
int64_t compareStrings(objc::Object* self, objc::Sel, objc::Id other);

} // namespace ns
