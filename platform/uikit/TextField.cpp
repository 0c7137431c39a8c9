/*
 * Keeps the text as a std::string, converting at each call.
 */
#include "TextField.h"

#include "foundation/String.h"

namespace ui {

Id TextField::text() const { return ns::str(text_); }

void TextField::setText(Id text) { text_ = ns::text(text); }

} // namespace ui
