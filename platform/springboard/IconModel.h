#pragma once
// SBIconModel: every icon the home screen has. Its instance variable `_folders` (an
// NSMutableSet) holds every folder except the root folder and is kept current as folders are
// made and removed; callers read it by name through the runtime.
#include "RootFolder.h"

namespace springboard {

class IconModel : public objc::Object {
public:
    IconModel();
    ~IconModel() override;

    static void registerClass();
    // The model of the running home screen (none before one is made).
    static IconModel* current();

    const Ref<RootFolder>& root() const { return root_; }
    Id rootFolder() const { return root_; }
    Id folders() const { return folders_; }

    void addFolder(const Ref<Folder>& f);
    // Takes the folder off the home screen's books and breaks its cycle with its icon.
    void removeFolder(const Ref<Folder>& f);
    bool hasFolder(const Folder* f) const;
    // Rebuilds `_folders` from what stands on the pages and in the dock.
    void rebuildFolders();

    // The icon of the app with that bundle identifier wherever it stands, or none.
    Id applicationIconForBundleIdentifier(Id bundleId) const;

private:
    Ref<RootFolder> root_;
    Id folders_; // ns::MutableSet of Folder; `_folders`
};

} // namespace springboard
