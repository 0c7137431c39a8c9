/*
 * Holds the typed text as a plain C++ string: the setter unwraps the string object it is given,
 * the getter wraps the stored characters again, and registerClass binds both to the text property.
 */
#include "TextField.h"

#include "foundation/String.h"

namespace ui {

Id TextField::text() const { return ns::str(text_); }

void TextField::setText(Id text) { text_ = ns::text(text); }

void TextField::registerClass() {
    objc::define<TextField>("UITextField", "UIView")
        .property<&TextField::text, &TextField::setText>("text")
        .property<&TextField::placeholder, &TextField::setPlaceholder>("placeholder")
        .property<&TextField::keyboardType, &TextField::setKeyboardType>("keyboardType")
        .property<&TextField::autocapitalizationType, &TextField::setAutocapitalizationType>(
            "autocapitalizationType");
}

} // namespace ui
