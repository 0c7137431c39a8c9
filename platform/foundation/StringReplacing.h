#pragma once
// NSString's stringByReplacingOccurrencesOfString:withString: — every non-overlapping
// occurrence of the target or of a canonically equivalent text ("é" for "e" + U+0301), left to
// right, replaced (a match never splits a character from its combining marks); the receiver itself when the target is
// none, empty or absent. A none replacement counts as the empty string.
#include "objc/objc.h"

#include <string>
#include <string_view>

namespace ns {

class StringReplacing {
public:
    static std::string replacingOccurrences(std::string_view text, std::string_view target, std::string_view with);
};

// The method behind stringByReplacingOccurrencesOfString:withString:.
objc::Id stringByReplacingOccurrences(objc::Object* self, objc::Sel, objc::Id target, objc::Id replacement);

} // namespace ns
