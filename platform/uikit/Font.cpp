/*
 * Builds fonts and registers their class; both class messages go through one factory, so a NaN,
 * infinite, zero or negative size becomes 17 whichever message brings it.
 */
#include "Font.h"

#include "foundation/String.h"

#include <cmath>
#include <cstdio>

namespace ui {

Ref<Font> Font::system(double size, bool bold) {
    // A size that is not a positive number falls back to the platform's body size.
    if (!(size > 0) || !std::isfinite(size)) size = 17;
    return objc::make<Font>(size, bold);
}

std::string Font::description() const {
    // The %g below drops trailing zeros, so a regular font of size 17 reads "<UIFont:
    // .SFUI-Regular 17pt>".
    char buf[96];
    std::snprintf(buf, sizeof buf, "<UIFont: %s %gpt>", fontName().c_str(), size_);
    return buf;
}

void Font::registerClass() {
    using objc::Object;
    using objc::Sel;
    objc::define<Font>("UIFont", "NSObject")
        .classMethod("systemFontOfSize:", +[](Object*, Sel, double size) -> Id { return Font::system(size, false); })
        .classMethod("boldSystemFontOfSize:", +[](Object*, Sel, double size) -> Id { return Font::system(size, true); })
        .method<&Font::pointSize>("pointSize")
        .method("fontName", +[](Object* o, Sel) -> Id { return ns::str(objc::self<Font>(o)->fontName()); });
}

} // namespace ui
