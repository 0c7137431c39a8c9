#pragma once
// The folder action dispatch: turns the title of the button pressed in the folder picker into
// one action — nothing ("Cancel"), the new-folder prompt, taking the app out of its folder, the
// page prompt, or moving the app into the folder of that name. Main thread only.
#include "rt/Runtime.h"

namespace corbelle {

// The prompts' texts. Both placeholders end in U+2026.
inline constexpr const char* newFolderPromptMessage = "New folder name";
inline constexpr const char* newFolderPromptPlaceholder = "Folder name\u2026";
inline constexpr const char* pagePromptMessage = "Move to page number";
inline constexpr const char* pagePromptPlaceholder = "Page number\u2026";

// The picker's callback. appIcon and folderList are what the picker captured: the app's icon
// and its snapshot of the folders in the host's order (none when the host had no collection).
// Titles are compared exactly: "Cancel" first, then the three special entries, then folder
// names.
void dispatchFolderAction(rt::Id title, rt::Id appIcon, rt::Id folderList);

// The last folder of the list whose `displayName` equals the title exactly; none when none does.
rt::Id folderNamed(rt::Id folderList, rt::Id title);

} // namespace corbelle
