/*
 * Fills in the default font and black text colour when they are read, so the stored fields stay
 * empty until set.
 */
#include "Label.h"

#include "Color.h"
#include "Font.h"

#include <algorithm>
#include <cmath>

namespace ui {

Id Label::font() const { return font_ ? font_ : Id(Font::system(17, false)); }

Id Label::textColor() const { return textColor_ ? textColor_ : Id(Color::white(0, 1)); }

void Label::setMinimumScaleFactor(double factor) {
    // NaN would pass through std::clamp unchanged, so it is turned away first.
    if (std::isnan(factor)) return;
    minimumScale_ = std::clamp(factor, 0.0, 1.0);
}

} // namespace ui
