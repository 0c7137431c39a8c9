#include "FolderActionDispatch.h"

#include "FolderPicker.h"
#include "IconOperations.h"
#include "foundation/Array.h"
#include "foundation/String.h"
#include "host/Host.h"
#include "util/VelmaroTweakUtils.h"

namespace corbelle {

Id folderNamed(const Id& folderList, const Id& title) {
    auto* list = dynamic_cast<ns::Array*>(folderList.get());
    auto* wanted = dynamic_cast<ns::String*>(title.get());
    if (!list || !wanted) return Id();
    Id found;
    for (const Id& folder : list->items()) {
        Id name = host::displayNameOf(folder);
        if (name && wanted->isEqualToString(name)) found = folder; // the last of equal names wins
    }
    return found;
}

void dispatchFolderAction(const Id& title, const Id& appIcon, const Id& folderList) {
    if (ns::equals(title, VelmaroTweakUtils::cancelTitle)) return;

    if (ns::equals(title, newFolderEntry)) {
        VelmaroTweakUtils::showTextFieldAlert(Id(), ns::str(newFolderPromptMessage),
                                              ns::str(newFolderPromptPlaceholder), false,
                                              [appIcon](Id button, Id text) { createFolderForIcon(appIcon, button, text); });
        return;
    }
    if (ns::equals(title, removeFromFolderEntry)) {
        addIconToFolder(appIcon, host::rootFolder());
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
