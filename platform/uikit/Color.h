#pragma once
// UIColor: an immutable colour with red, green, blue and alpha components (extended sRGB, so
// components are kept as given, not clamped). Registered as "UIColor" with +clearColor,
// +blackColor, +whiteColor, +colorWithWhite:alpha:, +colorWithRed:green:blue:alpha:,
// -getRed:green:blue:alpha: and -getWhite:alpha:.
#include "objc/objc.h"

#include <string>

namespace ui {

using objc::Id;
using objc::Ref;

class Color : public objc::Object {
public:
    static void registerClass();
    Color() = default;
    Color(double r, double g, double b, double a) : r_(r), g_(g), b_(b), a_(a) {}

    static Ref<Color> rgba(double r, double g, double b, double a);
    static Ref<Color> white(double w, double a) { return rgba(w, w, w, a); }
    static Ref<Color> clear() { return white(0, 0); }

    double red() const { return r_; }
    double green() const { return g_; }
    double blue() const { return b_; }
    double alpha() const { return a_; }

    // Fills in whichever out-parameters are given and answers true: every colour made here can
    // be expressed in red, green and blue.
    bool getRGBA(double* r, double* g, double* b, double* a) const;

    std::string description() const override;
    bool isEqual(const Object* other) const override;
    size_t hash() const override;

private:
    double r_ = 0, g_ = 0, b_ = 0, a_ = 0;
};

} // namespace ui
