#pragma once
// SBFolderIcon: the icon that stands for a folder on a page or in the dock. The root folder
// has one too; it stands nowhere and means "the pages" to the icon manager.
#include "Folder.h"

namespace springboard {

class FolderIcon : public Icon {
public:
    FolderIcon() = default;
    explicit FolderIcon(Ref<Folder> folder) : folder_(std::move(folder)) {}

    static void registerClass();

    Id folderObject() const { return folder_; }
    const Ref<Folder>& folder() const { return folder_; }
    std::string name() const override { return folder_ ? folder_->name() : std::string(); }
    IconSnapshot snapshot() const override;

private:
    Ref<Folder> folder_;
};

} // namespace springboard
