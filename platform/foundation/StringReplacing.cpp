#include "StringReplacing.h"

#include "String.h"

namespace ns {

std::string StringReplacing::replacingOccurrences(std::string_view text, std::string_view target, std::string_view with) {
    if (target.empty()) return std::string(text);
    std::string out;
    size_t from = 0;
    for (size_t hit = text.find(target); hit != std::string_view::npos; hit = text.find(target, from)) {
        out.append(text, from, hit - from);
        out.append(with);
        from = hit + target.size();
    }
    out.append(text, from);
    return out;
}

objc::Id stringByReplacingOccurrences(objc::Object* self, objc::Sel, objc::Id target, objc::Id replacement) {
    auto* s = objc::self<String>(self);
    const std::string find = text(target);
    if (find.empty() || s->utf8().find(find) == std::string::npos) return objc::Id(self);
    return str(StringReplacing::replacingOccurrences(s->utf8(), find, text(replacement)));
}

} // namespace ns
