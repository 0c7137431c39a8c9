#pragma once
// The menu entry: added to every app icon's shortcut items, and accepted when chosen.
#include "HookSlots.h"

namespace corbelle {

inline constexpr const char* menuEntryType = "CustomCorbelleItem";

// Replacement of -[SBIconView applicationShortcutItems]; its list is unowned.
rt::Id applicationShortcutItemsReplacement(rt::Id iconView, rt::Sel cmd);
// Replacement of -[SBHIconManager iconView:shouldActivateApplicationShortcutItem:atIndex:].
bool shouldActivateItemReplacement(rt::Id iconManager, rt::Sel cmd, rt::Id iconView, rt::Id item, int64_t index);

// The bundle identifier the last icon view reported while its items were built (may be none);
// unowned, valid until the next menu is built.
rt::Id currentForceTouchedAppBundleId();

} // namespace corbelle
