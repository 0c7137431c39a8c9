#pragma once
// NSCharacterSet: a fixed set of Unicode code points. Only the platform's predefined sets the
// system needs are offered; the sets are shared, immutable and safe to read from any thread.
// Registered as "NSCharacterSet" with +whitespaceAndNewlineCharacterSet, -characterIsMember:
// and -longCharacterIsMember:; NSString gets -stringByTrimmingCharactersInSet: from here too,
// since trimming is defined by what a set holds.
#include "objc/objc.h"

#include <cstdint>
#include <string>
#include <string_view>

struct USet;

namespace ns {

class CharacterSet : public objc::Object {
public:
    // Takes ownership of a frozen ICU set; none is the empty set (what +new gives).
    explicit CharacterSet(USet* frozen = nullptr) noexcept : set_(frozen) {}
    ~CharacterSet() override;
    CharacterSet(const CharacterSet&) = delete;
    CharacterSet& operator=(const CharacterSet&) = delete;

    // Unicode's White_Space property together with the line breaks U+000A to U+000D and U+0085,
    // as the platform defines the set: spaces of every width, tabs, line and paragraph separators.
    // The one instance of the process.
    static CharacterSet* whitespaceAndNewline();

    bool longCharacterIsMember(char32_t c) const noexcept;
    bool characterIsMember(uint16_t unit) const noexcept { return longCharacterIsMember(unit); }
    // The text without the leading and trailing characters of this set. A byte that is not part
    // of well-formed UTF-8 belongs to no set, so it is kept, as are characters inside the text.
    std::string trimming(std::string_view text) const;

    // Registers the class and NSString's trimming method; called once by the Foundation
    // registration, after NSString exists.
    static void registerClass();

private:
    USet* set_;
};

} // namespace ns
