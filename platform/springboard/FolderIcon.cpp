/*
 * Lets a folder's icon answer for its folder, through the runtime selector "folder" and as JSON in
 * which each list becomes a page.
 */
#include "FolderIcon.h"

namespace springboard {

void FolderIcon::registerClass() {
    objc::define<FolderIcon>("SBFolderIcon", "SBIcon").method<&FolderIcon::folderObject>("folder");
}

nlohmann::json FolderIcon::describe() const {
    nlohmann::json pages = nlohmann::json::array();
    // Without a folder the result keeps its shape, with an empty name and no pages.
    if (folder_)
        for (const Folder::List& list : folder_->lists()) {
            nlohmann::json page = nlohmann::json::array();
            for (const Ref<Icon>& icon : list) page.push_back(icon->describe());
            pages.push_back(std::move(page));
        }
    return {{"kind", "folder"}, {"displayName", name()}, {"pages", std::move(pages)}};
}

} // namespace springboard
