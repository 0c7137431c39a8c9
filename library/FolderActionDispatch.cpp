#include "FolderActionDispatch.h"

#include "FolderPicker.h"
#include "IconOperations.h"
#include "foundation/String.h"
#include "host/Host.h"
#include "rt/Bridge.h"
#include "util/VelmaroTweakUtils.h"

namespace corbelle {

using rt::standin::borrowed;
using rt::standin::reference;

Id folderNamed(const Id& folderList, const Id& title) {
    using objc::send;
    rt::AutoreleasePool pool;
    if (!send<bool>(folderList, "isKindOfClass:", Id(objc::getClass("NSArray")))) return Id();
    if (!send<bool>(title, "isKindOfClass:", Id(objc::getClass("NSString")))) return Id();
    // Interned once: the loop runs once per folder of the home screen.
    static const objc::Sel objectAtIndex = objc::sel("objectAtIndex:"), isEqualToString = objc::sel("isEqualToString:");
    Id found;
    const uint64_t count = send<uint64_t>(folderList, "count");
    for (uint64_t i = 0; i < count; ++i) {
        Id folder = send<Id>(folderList, objectAtIndex, i);
        Id name = reference(host::displayNameOf(borrowed(folder)));
        if (name && send<bool>(title, isEqualToString, name)) found = folder; // the last of equal names wins
    }
    return found;
}

void dispatchFolderAction(const Id& title, const Id& appIcon, const Id& folderList) {
    rt::AutoreleasePool pool; // a button's handler runs outside any pool of ours
    if (ns::equals(title, VelmaroTweakUtils::cancelTitle)) return;

    if (ns::equals(title, newFolderEntry)) {
        VelmaroTweakUtils::showTextFieldAlert(Id(), ns::str(newFolderPromptMessage),
                                              ns::str(newFolderPromptPlaceholder), false,
                                              [appIcon](Id button, Id text) { createFolderForIcon(appIcon, button, text); });
        return;
    }
    if (ns::equals(title, removeFromFolderEntry)) {
        addIconToFolder(appIcon, reference(host::rootFolder()));
        return;
    }
    if (ns::equals(title, moveToPageEntry)) {
        VelmaroTweakUtils::showTextFieldAlert(Id(), ns::str(pagePromptMessage), ns::str(pagePromptPlaceholder), true,
                                              [appIcon](Id button, Id text) { moveIconToPage(appIcon, button, text); });
        return;
    }
    addIconToFolder(appIcon, folderNamed(folderList, title));
}

} // namespace corbelle
