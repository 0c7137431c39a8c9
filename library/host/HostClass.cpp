/*
 * Keeps one process-wide HostClass for each host class name in a function-local static, so callers
 * share the same cached class pointer.
 */
#include "HostClass.h"

namespace corbelle::host {

HostClass& folderIconClass() {
    static HostClass c("SBFolderIcon");
    return c;
}
HostClass& widgetIconClass() {
    static HostClass c("SBWidgetIcon");
    return c;
}
HostClass& shortcutItemClass() {
    static HostClass c("SBSApplicationShortcutItem");
    return c;
}
HostClass& iconControllerClass() {
    static HostClass c("SBIconController");
    return c;
}

} // namespace corbelle::host
