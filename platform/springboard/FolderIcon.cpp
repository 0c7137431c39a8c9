/*
 * Registers the folder's icon with the runtime and copies its folder, list by list in order, into
 * a plain snapshot; an icon without a folder gives an empty name and no pages.
 */
#include "FolderIcon.h"

namespace springboard {

void FolderIcon::registerClass() {
    objc::define<FolderIcon>("SBFolderIcon", "SBIcon").method<&FolderIcon::folderObject>("folder");
}

IconSnapshot FolderIcon::snapshot() const {
    IconSnapshot s;
    s.kind = IconSnapshot::Kind::folder;
    s.displayName = name();
    if (folder_)
        for (const Folder::List& list : folder_->lists()) {
            IconSnapshot::List& page = s.pages.emplace_back();
            page.reserve(list.size());
            for (const Ref<Icon>& icon : list) page.push_back(icon->snapshot());
        }
    return s;
}

} // namespace springboard
