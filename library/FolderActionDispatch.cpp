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

namespace {
// A prompt's answer goes to the operation with the app's icon, which the prompt keeps.
using PromptAnswer = void (*)(const Id& icon, const Id& buttonTitle, const Id& text);
struct PromptContext {
    PromptAnswer answer;
    Id icon;
};
void showPrompt(const char* message, const char* placeholder, bool numeric, const Id& icon, PromptAnswer answer) {
    auto completion = rt::makeBlock<rt::Id, rt::Id>(
        +[](void* held, rt::Id button, rt::Id text) {
            auto* c = static_cast<PromptContext*>(held);
            c->answer(c->icon, reference(button), reference(text));
        },
        new PromptContext{answer, icon}, +[](void* held) { delete static_cast<PromptContext*>(held); });
    VelmaroTweakUtils::showTextFieldAlert(nullptr, rt::string(message), rt::string(placeholder), numeric, completion);
    rt::releaseBlock(completion);
}
} // namespace

void dispatchFolderAction(const Id& title, const Id& appIcon, const Id& folderList) {
    rt::AutoreleasePool pool; // a button's handler runs outside any pool of ours
    if (ns::equals(title, VelmaroTweakUtils::cancelTitle)) return;

    if (ns::equals(title, newFolderEntry)) {
        showPrompt(newFolderPromptMessage, newFolderPromptPlaceholder, false, appIcon, &createFolderForIcon);
        return;
    }
    if (ns::equals(title, removeFromFolderEntry)) {
        addIconToFolder(appIcon, reference(host::rootFolder()));
        return;
    }
    if (ns::equals(title, moveToPageEntry)) {
        showPrompt(pagePromptMessage, pagePromptPlaceholder, true, appIcon, &moveIconToPage);
        return;
    }
    addIconToFolder(appIcon, folderNamed(folderList, title));
}

} // namespace corbelle
