#include "ContextMenuImage.h"

#include "CorbelleManager.h"
#include "util/BundleHelper.h"

#include "foundation/String.h"
#include "foundation/StringCompare.h"
#include "rt/Bridge.h"

namespace corbelle {

using objc::send;

namespace {
constexpr int64_t orderedAscending = -1;

// A version that is not text (no device object to ask) is below nothing: the icon stays as loaded.
bool systemVersionIsBelow(const Id& version, const char* bound) {
    if (!objc::isKindOf(version, "NSString")) return false;
    return send<int64_t>(version, "compare:options:", Id(ns::str(bound)), ns::StringCompare::numericSearch) == orderedAscending;
}

bool isEntryTitle(const Id& title) {
    Id entryTitle = rt::standin::reference(CorbelleManager::getCorbelleLocalizedText());
    if (!entryTitle || !objc::isKindOf(title, "NSString")) return false;
    return send<bool>(title, "isEqualToString:", entryTitle);
}
} // namespace

namespace {
// The host's own initialiser; a host class that had none leaves the row as it is.
Id hostInit(Object* row, Sel cmd, const Id& title, const Id& subtitle, const Id& image) {
    auto host = hookSlots().initMenuRow;
    return host ? host(row, cmd, title, subtitle, image) : Id(row);
}
} // namespace

Id initMenuRowReplacement(Object* row, Sel cmd, Id title, Id subtitle, Id image) {
    if (!isEntryTitle(title)) return hostInit(row, cmd, title, subtitle, image);

    // The host's image is dropped even when the bundle has no icon to give.
    Id icon;
    {
        rt::AutoreleasePool pool; // the host's row is made outside any pool of ours
        icon = rt::standin::reference(BundleHelper::getImageWithName(rt::string(menuIconName)));
    }
    Id version = send<Id>(send<Id>(objc::getClass("UIDevice"), "currentDevice"), "systemVersion");
    if (!systemVersionIsBelow(version, resizeFromVersion) && systemVersionIsBelow(version, resizeUntilVersion))
        icon = send<Id>(icon, "_imageWithSize:", resizedIconSize);
    return hostInit(row, cmd, title, subtitle, icon);
}

} // namespace corbelle
