#pragma once
// The host's own implementations of the five replaced methods, written once by the
// method-replacement facility while the replacements are installed and only read afterwards.
#include "objc/objc.h"

namespace corbelle {

using objc::Id;
using objc::Object;
using objc::Sel;

struct HookSlots {
    Id (*applicationShortcutItems)(Object* iconView, Sel) = nullptr;
    void (*activateShortcut)(Object* iconViewClass, Sel, Id item, Id bundleId, Id iconView) = nullptr;
    bool (*shouldActivateItem)(Object* iconManager, Sel, Id iconView, Id item, int64_t index) = nullptr;
    void (*replaceFolderIcon)(Object* iconManager, Sel, Id folderIcon, Id containedIcon, bool animated) = nullptr;
    Id (*initMenuRow)(Object* row, Sel, Id title, Id subtitle, Id image) = nullptr;
};

HookSlots& hookSlots();

} // namespace corbelle
