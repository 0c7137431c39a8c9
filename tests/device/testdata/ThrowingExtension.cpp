// An extension whose replaced method lets a C++ exception out into the home screen that calls it:
// the icon view's shortcut items throw std::runtime_error on every long-press.
#include "loader/MethodHook.h"
#include "objc/objc.h"

#include <stdexcept>

namespace {

objc::Id throwingItems(objc::Object*, objc::Sel) { throw std::runtime_error("the extension's own C++ exception"); }
objc::Id (*previousItems)(objc::Object*, objc::Sel) = nullptr;

[[gnu::constructor]] void install() {
    loader::hookMessage(objc::getClass("SBIconView"), "applicationShortcutItems", &throwingItems, &previousItems);
}

} // namespace
