/*
 * Wraps an ICU set of code points as a runtime object and trims UTF-8 text by it. The white-space
 * set is built once, frozen and shared; membership tests and trimming both ask it through
 * longCharacterIsMember. registerClass exposes these as messages and adds the trimming message to
 * NSString, whose method unwraps both objects and calls trimming.
 */
#include "CharacterSet.h"

#include "String.h"

#include <unicode/uchar.h>
#include <unicode/uset.h>
#include <unicode/utf8.h>

namespace ns {

namespace {
using objc::Object;
using objc::Sel;
using objc::self;

// Freezing makes the set immutable, which lets threads read the shared set without a lock, so
// every change has to come before it. The caller owns the result.
USet* frozenWhitespaceAndNewline() {
    UErrorCode status = U_ZERO_ERROR;
    USet* set = uset_openEmpty();
    uset_applyIntPropertyValue(set, UCHAR_WHITE_SPACE, 1, &status);
    if (U_FAILURE(status)) objc::Runtime::fatal(std::string("NSCharacterSet: ICU has no White_Space data: ") +
                                                u_errorName(status));
    // White_Space holds these already; the platform names them on their own, so the set says so too.
    uset_addRange(set, 0x000A, 0x000D);
    uset_add(set, 0x0085);
    uset_freeze(set);
    return set;
}

Id trimmingMethod(Object* o, Sel, Id set) {
    const std::string& text = self<String>(o)->utf8();
    auto* chars = objc::as<CharacterSet>(set.get());
    if (!chars) return Id(o); // no set: nothing to trim
    return str(chars->trimming(text));
}
} // namespace

CharacterSet::~CharacterSet() {
    if (set_) uset_close(set_);
}

CharacterSet* CharacterSet::whitespaceAndNewline() {
    static CharacterSet* shared = objc::make<CharacterSet>(frozenWhitespaceAndNewline()).leak(); // for the process
    return shared;
}

bool CharacterSet::longCharacterIsMember(char32_t c) const noexcept {
    return set_ && uset_contains(set_, static_cast<UChar32>(c)) != 0;
}

std::string CharacterSet::trimming(std::string_view text) const {
    const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
    const int32_t length = static_cast<int32_t>(text.size());
    // begin is the offset of the first character to keep, end the offset just past the last one.
    // For "  Games \n" they become 2 and 7, so five bytes are returned; begin stays -1 when every
    // character is in the set.
    int32_t begin = -1, end = 0;
    for (int32_t i = 0; i < length;) {
        const int32_t at = i;
        UChar32 c;
        U8_NEXT(bytes, i, length, c); // c < 0 for a malformed sequence
        if (c >= 0 && longCharacterIsMember(static_cast<char32_t>(c))) continue;
        if (begin < 0) begin = at;
        end = i;
    }
    return begin < 0 ? std::string() : std::string(text.substr(static_cast<size_t>(begin), static_cast<size_t>(end - begin)));
}

void CharacterSet::registerClass() {
    objc::define<CharacterSet>("NSCharacterSet", "NSObject")
        .classMethod("whitespaceAndNewlineCharacterSet", +[](Object*, Sel) -> Id { return Id(whitespaceAndNewline()); })
        .method("characterIsMember:", +[](Object* o, Sel, uint64_t unit) -> bool {
            // Only the low 16 bits count: 0x13000 is tested as 0x3000.
            return self<CharacterSet>(o)->characterIsMember(static_cast<uint16_t>(unit));
        })
        .method("longCharacterIsMember:", +[](Object* o, Sel, uint64_t c) -> bool {
            return self<CharacterSet>(o)->longCharacterIsMember(static_cast<char32_t>(c));
        });
    objc::ClassBuilder(objc::getClass("NSString")).method("stringByTrimmingCharactersInSet:", &trimmingMethod);
}

} // namespace ns
