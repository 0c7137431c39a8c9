#include "FolderActionDispatch.h"

#include "FolderPicker.h"
#include "IconOperations.h"
#include "host/Host.h"
#include "util/Text.h"
#include "util/VelmaroTweakUtils.h"

namespace corbelle {

using rt::Id;
using rt::sel;
using rt::send;

Id folderNamed(Id folderList, Id title) {
    if (!rt::isKindOf(folderList, rt::getClass("NSArray"))) return nullptr;
    if (!rt::isKindOf(title, rt::getClass("NSString"))) return nullptr;
    // Interned once per call: the loop runs once per folder of the home screen.
    const rt::Sel objectAtIndex = sel("objectAtIndex:"), isEqualToString = sel("isEqualToString:");
    Id found = nullptr;
    const uint64_t count = send<uint64_t>(folderList, sel("count"));
    for (uint64_t i = 0; i < count; ++i) {
        Id folder = send<Id, uint64_t>(folderList, objectAtIndex, i);
        Id name = host::displayNameOf(folder);
        if (name && send<bool, Id>(title, isEqualToString, name)) found = folder; // the last of equal names wins
    }
    return found;
}

namespace {
// A prompt's answer goes to the operation with the app's icon, which the prompt keeps.
using PromptAnswer = void (*)(Id icon, Id buttonTitle, Id text);
struct PromptContext {
    PromptAnswer answer;
    Id icon; // owned
};
void answerPrompt(void* context, Id button, Id text) {
    auto* c = static_cast<PromptContext*>(context);
    rt::AutoreleasePool pool; // a button's handler runs outside any pool of ours
    c->answer(c->icon, button, text);
}
void dropPrompt(void* context) {
    auto* c = static_cast<PromptContext*>(context);
    rt::release(c->icon);
    rt::deallocate(c);
}
void showPrompt(const char* message, const char* placeholder, bool numeric, Id icon, PromptAnswer answer) {
    auto* c = static_cast<PromptContext*>(rt::allocate(sizeof(PromptContext)));
    if (!c) return; // no memory left: no prompt
    c->answer = answer;
    c->icon = rt::retain(icon);
    auto completion = rt::makeBlock<Id, Id>(&answerPrompt, c, &dropPrompt);
    VelmaroTweakUtils::showTextFieldAlert(nullptr, rt::string(message), rt::string(placeholder), numeric, completion);
    rt::releaseBlock(completion);
}
} // namespace

void dispatchFolderAction(Id title, Id appIcon, Id folderList) {
    rt::AutoreleasePool pool; // a button's handler runs outside any pool of ours
    if (isTextEqual(title, VelmaroTweakUtils::cancelTitle)) return;

    if (isTextEqual(title, newFolderEntry)) {
        showPrompt(newFolderPromptMessage, newFolderPromptPlaceholder, false, appIcon, &createFolderForIcon);
        return;
    }
    if (isTextEqual(title, removeFromFolderEntry)) {
        addIconToFolder(appIcon, host::rootFolder());
        return;
    }
    if (isTextEqual(title, moveToPageEntry)) {
        showPrompt(pagePromptMessage, pagePromptPlaceholder, true, appIcon, &moveIconToPage);
        return;
    }
    addIconToFolder(appIcon, folderNamed(folderList, title));
}

} // namespace corbelle
