#pragma once
// The menu entry's row image: the row whose title is the entry title gets the resource bundle's
// template icon, resized to resizedIconSize points on system versions from 13.0 up to 13.3.
#include "HookSlots.h"

namespace corbelle {

inline constexpr const char* menuIconName = "corbelleIcon";
inline constexpr const char* resizeFromVersion = "13.0";  // included
inline constexpr const char* resizeUntilVersion = "13.3"; // excluded
inline constexpr rt::Size resizedIconSize{24.0, 24.0};

// Replacement of -[_UIContextMenuActionView initWithTitle:subtitle:image:], an init: it takes
// over the row and hands back what the previous implementation gives (owned). Calls the previous
// implementation exactly once on every path. Main thread.
rt::Id initMenuRowReplacement(rt::Id row, rt::Sel cmd, rt::Id title, rt::Id subtitle, rt::Id image);

} // namespace corbelle
