#pragma once
// A process-wide reference to a host class, looked up by name the first time it is needed and
// kept once found; while the look-up yields none it is repeated at the next need.
#include "rt/Runtime.h"

namespace corbelle::host {

class HostClass {
public:
    explicit constexpr HostClass(const char* name) : name_(name) {}
    // The start-up looks classes up on the loading thread, the replacements on the main thread.
    // Release/acquire make a thread that sees the pointer also see the class as registered. Two
    // threads that both miss each look up and store the same class, so a plain store is enough
    // and no lock is taken on the menu's path. None is never stored: a class the host registers
    // later is still found at the next need.
    rt::Class get() {
        rt::Class c = __atomic_load_n(&cls_, __ATOMIC_ACQUIRE);
        if (!c) {
            c = rt::getClass(name_);
            if (c) __atomic_store_n(&cls_, c, __ATOMIC_RELEASE);
        }
        return c;
    }

private:
    const char* name_;
    rt::Class cls_ = nullptr;
};

// The host classes the library reaches, each one reference for the whole process.
HostClass& folderIconClass();      // SBFolderIcon
HostClass& widgetIconClass();      // SBWidgetIcon
HostClass& shortcutItemClass();    // SBSApplicationShortcutItem
HostClass& iconControllerClass();  // SBIconController

} // namespace corbelle::host
