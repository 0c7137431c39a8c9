#pragma once
// The host's own implementations of the five replaced methods, written once by the loader's
// method replacement while the replacements are installed and only read afterwards. Each is
// called through rt::callImp with its method's types; none when the host class had no such method.
#include "rt/Runtime.h"

namespace corbelle {

struct HookSlots {
    rt::Imp applicationShortcutItems = nullptr;   // rt::Id (rt::Id iconView, rt::Sel)
    rt::Imp activateShortcut = nullptr;           // void (rt::Id iconViewClass, rt::Sel, rt::Id item, rt::Id bundleId, rt::Id iconView)
    rt::Imp shouldActivateItem = nullptr;         // bool (rt::Id iconManager, rt::Sel, rt::Id iconView, rt::Id item, int64_t index)
    rt::Imp replaceFolderIcon = nullptr;          // void (rt::Id iconManager, rt::Sel, rt::Id folderIcon, rt::Id containedIcon, bool animated)
    rt::Imp initMenuRow = nullptr;                // rt::Id (rt::Id row, rt::Sel, rt::Id title, rt::Id subtitle, rt::Id image), an init
};

HookSlots& hookSlots();

} // namespace corbelle
