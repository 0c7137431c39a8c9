#pragma once
// The menu entry's row image: the row whose title is the entry title gets the resource bundle's
// template icon, resized to resizedIconSize points on system versions from 13.0 up to 13.3.
#include "HookSlots.h"

#include "uikit/Geometry.h"

namespace corbelle {

inline constexpr const char* menuIconName = "corbelleIcon";
inline constexpr const char* resizeFromVersion = "13.0";  // included
inline constexpr const char* resizeUntilVersion = "13.3"; // excluded
inline constexpr ui::CGSize resizedIconSize{24.0, 24.0};

// Replacement of -[_UIContextMenuActionView initWithTitle:subtitle:image:]. Calls the previous
// implementation exactly once on every path and returns what it returns. Main thread.
Id initMenuRowReplacement(Object* row, Sel cmd, Id title, Id subtitle, Id image);

} // namespace corbelle
