#include "Text.h"

namespace corbelle {

bool isTextEqual(rt::Id object, const char* text) {
    if (!rt::isKindOf(object, rt::getClass("NSString"))) return false;
    return rt::send<bool, rt::Id>(object, rt::sel("isEqualToString:"), rt::string(text));
}

} // namespace corbelle
