#pragma once
// SBHIconManager: moves icons between the pages, the dock and folders, and keeps the host's
// folder rules:
//  - a folder left without icons disappears;
//  - a folder left holding one app (also one just made from one app) is handed to
//    replaceFolderIcon:byContainedIcon:animated:, sent THROUGH THE RUNTIME so that a replacement
//    installed by an injected library decides; the host's own implementation dissolves the
//    folder, the app taking the folder's place.
//
// Selectors and the types a sender must use (arguments are normalised by the runtime):
//   rootFolder -> Id (the same object each time)
//   iconView:shouldActivateApplicationShortcutItem:atIndex: (Id, Id, int64_t) -> bool
//       the host's own answer: true for an item with a non-empty type, false otherwise; 13.0 on
//   replaceFolderIcon:byContainedIcon:animated: (Id, Id, bool) -> void; 13.0 on (on 12.x the
//       folder rules apply without a method a library could replace)
//   addIcons:intoFolderIcon:openFolderOnFinish:complete: (Id array, Id folderIcon, bool,
//       std::function<void()>) -> void; the completion runs later on the main queue, also when
//       nothing could be moved; the root folder's icon means the pages
//   createNewFolderFromRecipientIcon:grabbedIcon: (Id, Id) -> Id folder (named "Folder")
//   addNewIconToDesignatedLocation:animate:scrollToList:saveIconState: (Id, bool, bool, bool)
//       -> void, below 14.0 only
//   addNewIconsToDesignatedLocations:saveIconState: (Id array, bool) -> void, from 14.0 only
// Every operation runs on the main thread and tolerates none and objects of the wrong kind by
// doing nothing.
#include "HomeScreenRelease.h"
#include "IconModel.h"

#include <functional>

namespace springboard {

class IconManager : public objc::Object {
public:
    static constexpr const char* newFolderName = "Folder";

    IconManager() = default;
    explicit IconManager(Ref<IconModel> model);
    ~IconManager() override;

    static void registerClass(const HomeScreenRelease& release);

    Id rootFolder() const { return model_ ? Id(model_->root()) : Id(); }
    bool shouldActivateShortcutItem(Id iconView, Id item, int64_t index);
    void replaceFolderIcon(Id folderIcon, Id containedIcon, bool animated);
    void addIcons(Id icons, Id folderIcon, bool openFolder, std::function<void()> complete);
    Id createNewFolder(Id recipientIcon, Id grabbedIcon);
    void addNewIconToDesignatedLocation(Id icon, bool animate, bool scrollToList, bool saveIconState);
    void addNewIconsToDesignatedLocations(Id icons, bool saveIconState);

    // The host's "Remove App": the icon leaves the home screen; the layout is saved.
    bool removeIcon(Id icon);
    // Applies the folder rules to a folder that just lost an icon (or was just made).
    void folderChanged(Folder* folder);

    // Writes the layout; set by the home screen. Returns whether the layout was saved.
    std::function<bool()> saveIconState;

private:
    Ref<Folder> liveDestination(const Id& folderIcon) const;
    void placeIfNowhere(const Id& icon);

    Ref<IconModel> model_;
};

} // namespace springboard
