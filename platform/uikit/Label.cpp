/*
 * Registers UILabel's properties and supplies the defaults for an unset font and text color.
 * Defaults are made on reading and never stored, so hasOwnTextColor() stays false until a color is
 * set.
 */
#include "Label.h"

#include "Color.h"
#include "Font.h"

#include <algorithm>
#include <cmath>

namespace ui {

void Label::registerClass() {
    objc::define<Label>("UILabel", "UIView")
        .property<&Label::text, &Label::setText>("text")
        .property<&Label::font, &Label::setFont>("font")
        .property<&Label::textColor, &Label::setTextColor>("textColor")
        .property<&Label::textAlignment, &Label::setTextAlignment>("textAlignment")
        .property<&Label::adjustsFontSizeToFitWidth, &Label::setAdjustsFontSizeToFitWidth>("adjustsFontSizeToFitWidth")
        .property<&Label::minimumScaleFactor, &Label::setMinimumScaleFactor>("minimumScaleFactor")
        .property<&Label::isEnabled, &Label::setEnabled>("enabled", "isEnabled");
}

Id Label::font() const { return font_ ? font_ : Id(Font::system(17, false)); }

Id Label::textColor() const { return textColor_ ? textColor_ : Id(Color::white(0, 1)); }

void Label::setMinimumScaleFactor(double factor) {
    // std::clamp would pass NaN through, so it is stopped here and the old factor stays. Otherwise
    // 1.5 is stored as 1 and -0.2 as 0.
    if (std::isnan(factor)) return;
    minimumScale_ = std::clamp(factor, 0.0, 1.0);
}

} // namespace ui
