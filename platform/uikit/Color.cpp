#include "Color.h"

#include <cstdio>
#include <functional>

namespace ui {

Ref<Color> Color::rgba(double r, double g, double b, double a) { return objc::make<Color>(r, g, b, a); }

bool Color::getRGBA(double* r, double* g, double* b, double* a) const {
    if (r) *r = r_;
    if (g) *g = g_;
    if (b) *b = b_;
    if (a) *a = a_;
    return true;
}

std::string Color::description() const {
    char buf[128];
    std::snprintf(buf, sizeof buf, "UIExtendedSRGBColorSpace %g %g %g %g", r_, g_, b_, a_);
    return buf;
}

bool Color::isEqual(const Object* other) const {
    auto* c = dynamic_cast<const Color*>(other);
    return c && c->r_ == r_ && c->g_ == g_ && c->b_ == b_ && c->a_ == a_;
}

size_t Color::hash() const {
    std::hash<double> h;
    // The shifts make a component's position count, so red (1, 0, 0, 1) and blue (0, 0, 1, 1)
    // normally hash differently. Colours that compare equal hash alike.
    return h(r_) ^ (h(g_) << 1) ^ (h(b_) << 2) ^ (h(a_) << 3);
}

void Color::registerClass() {
    using objc::Object;
    using objc::Sel;
    objc::define<Color>("UIColor", "NSObject")
        .classMethod<&Color::clear>("clearColor")
        .classMethod("blackColor", +[](Object*, Sel) -> Id { return Color::white(0, 1); })
        .classMethod("whiteColor", +[](Object*, Sel) -> Id { return Color::white(1, 1); })
        .classMethod<&Color::white>("colorWithWhite:alpha:")
        .classMethod<&Color::rgba>("colorWithRed:green:blue:alpha:")
        .method<&Color::getRGBA>("getRed:green:blue:alpha:")
        .method("getWhite:alpha:", +[](Object* o, Sel, double* w, double* a) -> bool {
            Color* c = objc::self<Color>(o);
            if (c->red() != c->green() || c->green() != c->blue()) return false;
            if (w) *w = c->red();
            if (a) *a = c->alpha();
            return true;
        });
}

} // namespace ui
