#pragma once
// SBIconListModel: the model behind one list of icons on screen (a page, the dock or a folder
// page); it answers the folder that holds its icons (the root folder for pages and dock).
#include "Folder.h"

namespace springboard {

class IconListModel : public objc::Object {
public:
    IconListModel() = default;
    explicit IconListModel(Ref<Folder> folder) : folder_(std::move(folder)) {}

    static void registerClass();
    Id folder() const { return folder_; }

private:
    Ref<Folder> folder_;
};

} // namespace springboard
