#pragma once
// The menu entry: added to every app icon's shortcut items, and accepted when chosen.
#include "HookSlots.h"

namespace corbelle {

inline constexpr const char* menuEntryType = "CustomCorbelleItem";

// Replacement of -[SBIconView applicationShortcutItems].
Id applicationShortcutItemsReplacement(Object* iconView, Sel cmd);
// Replacement of -[SBHIconManager iconView:shouldActivateApplicationShortcutItem:atIndex:].
bool shouldActivateItemReplacement(Object* iconManager, Sel cmd, Id iconView, Id item, int64_t index);

// The bundle identifier the last icon view reported while its items were built (may be none).
Id currentForceTouchedAppBundleId();

} // namespace corbelle
