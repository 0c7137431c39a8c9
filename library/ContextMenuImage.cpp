#include "ContextMenuImage.h"

#include "CorbelleManager.h"
#include "util/BundleHelper.h"

namespace corbelle {

using rt::Id;
using rt::Sel;
using rt::sel;
using rt::send;

namespace {
constexpr int64_t orderedAscending = -1;
constexpr uint64_t numericSearch = 64; // NSNumericSearch

// A version that is not text (no device object to ask) is below nothing: the icon stays as loaded.
bool systemVersionIsBelow(Id version, const char* bound) {
    if (!rt::isKindOf(version, rt::getClass("NSString"))) return false;
    return send<int64_t, Id, uint64_t>(version, sel("compare:options:"), rt::string(bound), numericSearch) ==
           orderedAscending;
}

bool isEntryTitle(Id title) {
    Id entryTitle = CorbelleManager::getCorbelleLocalizedText();
    if (!entryTitle || !rt::isKindOf(title, rt::getClass("NSString"))) return false;
    return send<bool, Id>(title, sel("isEqualToString:"), entryTitle);
}

// The host's own initialiser; a host class that had none leaves the row as it is (and owned, as
// the init took it over).
Id hostInit(Id row, Sel cmd, Id title, Id subtitle, Id image) {
    rt::Imp host = hookSlots().initMenuRow;
    return host ? rt::callImp<Id, Id, Id, Id>(host, row, cmd, title, subtitle, image) : row;
}
} // namespace

Id initMenuRowReplacement(Id row, Sel cmd, Id title, Id subtitle, Id image) {
    if (!isEntryTitle(title)) return hostInit(row, cmd, title, subtitle, image);

    // The host's image is dropped even when the bundle has no icon to give. The host's row is
    // made outside any pool of ours, so the icon is kept across the pool.
    Id icon = nullptr;
    {
        rt::AutoreleasePool pool;
        icon = rt::retain(BundleHelper::getImageWithName(rt::string(menuIconName)));
        Id version = send<Id>(send<Id>(rt::getClass("UIDevice"), sel("currentDevice")), sel("systemVersion"));
        if (!systemVersionIsBelow(version, resizeFromVersion) && systemVersionIsBelow(version, resizeUntilVersion)) {
            Id resized = rt::retain(send<Id, rt::Size>(icon, sel("_imageWithSize:"), resizedIconSize));
            rt::release(icon);
            icon = resized;
        }
    }
    Id result = hostInit(row, cmd, title, subtitle, icon);
    rt::release(icon);
    return result;
}

} // namespace corbelle
