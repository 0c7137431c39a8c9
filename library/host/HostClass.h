#pragma once
// A process-wide reference to a host class, looked up by name the first time it is needed and
// kept once found; while the look-up yields none it is repeated at the next need.
#include "objc/objc.h"

#include <atomic>

namespace corbelle::host {

class HostClass {
public:
    explicit constexpr HostClass(const char* name) : name_(name) {}
    // The start-up looks classes up on the loading thread, the replacements on the main thread.
    // Release/acquire make a thread that sees the pointer also see the class as registered. Two
    // threads that both miss each look up and store the same class, so a plain store is enough
    // and no lock is taken on the menu's path. None is never stored: a class the host registers
    // later is still found at the next need.
    objc::Class* get() {
        objc::Class* c = cls_.load(std::memory_order_acquire);
        if (!c) {
            c = objc::getClass(name_);
            if (c) cls_.store(c, std::memory_order_release);
        }
        return c;
    }

private:
    const char* name_;
    std::atomic<objc::Class*> cls_{nullptr};
};

// The host classes the library reaches, each one reference for the whole process.
HostClass& folderIconClass();      // SBFolderIcon
HostClass& widgetIconClass();      // SBWidgetIcon
HostClass& shortcutItemClass();    // SBSApplicationShortcutItem
HostClass& iconControllerClass();  // SBIconController

} // namespace corbelle::host
