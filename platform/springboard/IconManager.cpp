/*
 * Moves icons into folders, onto the pages or off the home screen, then settles the folders that
 * lost some. An operation finds the icon through the root folder, takes it out, places it and
 * normalizes the root; after that folderChanged removes a source folder left empty and hands one
 * left with a single icon to replaceFolderIcon. The model's folder set decides which folders still
 * count. Saving goes through the saveIconState callback, if one is set.
 */
#include "IconManager.h"

#include "ApplicationIcon.h"
#include "FolderIcon.h"

#include "foundation/Array.h"
#include "foundation/RunLoop.h"
#include "foundation/String.h"

namespace springboard {

IconManager::IconManager(Ref<IconModel> model) : model_(std::move(model)) {
    // The callback holds a bare pointer to this manager, so the destructor has to clear it. The
    // model passed in must not be none.
    model_->root()->onIconLeftFolder = [this](Folder* f) { folderChanged(f); };
}

IconManager::~IconManager() {
    if (model_) model_->root()->onIconLeftFolder = nullptr;
}

void IconManager::registerClass(const HomeScreenRelease& release) {
    auto b = objc::define<IconManager>("SBHIconManager", "NSObject")
                 .method<&IconManager::rootFolder>("rootFolder")
                 .method<&IconManager::addIcons>("addIcons:intoFolderIcon:openFolderOnFinish:complete:")
                 .method<&IconManager::createNewFolder>("createNewFolderFromRecipientIcon:grabbedIcon:");
    if (release.contextMenus)
        b.method<&IconManager::shouldActivateShortcutItem>("iconView:shouldActivateApplicationShortcutItem:atIndex:")
            .method<&IconManager::replaceFolderIcon>("replaceFolderIcon:byContainedIcon:animated:");
    if (release.modern)
        b.method<&IconManager::addNewIconsToDesignatedLocations>("addNewIconsToDesignatedLocations:saveIconState:");
    else
        b.method<&IconManager::addNewIconToDesignatedLocation>(
            "addNewIconToDesignatedLocation:animate:scrollToList:saveIconState:");
}

bool IconManager::shouldActivateShortcutItem(Id, Id item, int64_t) {
    if (!objc::respondsTo(item, "type")) return false;
    return !ns::text(objc::send<Id>(item, "type")).empty();
}

void IconManager::folderChanged(Folder* f) {
    // Folders the model no longer lists are skipped, so a folder may be reported twice: when two
    // icons left it, the first call may remove it and the second returns here.
    if (!model_ || !f || f == model_->root().get() || !model_->hasFolder(f)) return;
    Ref<Folder> keep(f);
    f->normalize();
    size_t n = f->iconCount();
    if (n == 0) {
        model_->root()->remove(f->icon().get());
        model_->root()->normalize();
        model_->removeFolder(keep);
    } else if (n == 1) {
        // Below 13.0 the selector is not registered, so the host's own rule is called directly.
        static const objc::Sel replace = objc::sel("replaceFolderIcon:byContainedIcon:animated:");
        if (objc::respondsTo(this, replace))
            objc::send<void>(static_cast<objc::Object*>(this), replace, f->icon(), Id(f->icons().front()), true);
        else
            replaceFolderIcon(f->icon(), Id(f->icons().front()), true);
    }
}

void IconManager::replaceFolderIcon(Id folderIconObj, Id containedObj, bool) {
    auto folderIcon = objc::cast<FolderIcon>(folderIconObj);
    auto contained = objc::cast<Icon>(containedObj);
    if (!model_ || !folderIcon || !contained) return;
    Ref<Folder> folder = folderIcon->folder();
    const Ref<RootFolder>& root = model_->root();
    if (!folder || folder == root || !model_->hasFolder(folder.get()) || !folder->find(contained.get())) return;
    // Read before the folder icon is taken out, since the app must go to this very place.
    IconPlace place = root->locate(folderIcon.get());
    if (!place || place.folder != root.get()) return;

    root->remove(folderIcon.get());
    root->putAt(place, contained);
    // Done before the loop below, which would otherwise place the app a second time.
    folder->remove(contained.get());
    // Nothing is lost if the folder still held others: they go onto the pages.
    for (const Ref<Icon>& rest : folder->icons()) root->placeAtFirstFreeSlot(rest);
    // The icons now stand with the root; emptying the lists keeps them from being held in two
    // places.
    folder->setLists({});
    model_->removeFolder(folder);
    root->normalize();
}

// Gives the root for the root's icon, and another folder only while the model lists it and it
// still has its icon. With none, addIcons moves nothing.
Ref<Folder> IconManager::liveDestination(const Id& folderIconObj) const {
    auto folderIcon = objc::cast<FolderIcon>(folderIconObj);
    if (!model_ || !folderIcon || !folderIcon->folder()) return nullptr;
    Ref<Folder> f = folderIcon->folder();
    if (f == model_->root()) return f;
    return model_->hasFolder(f.get()) && f->icon() ? f : nullptr;
}

void IconManager::addIcons(Id icons, Id folderIconObj, bool, std::function<void()> complete) {
    const Ref<RootFolder>& root = model_ ? model_->root() : Ref<RootFolder>();
    Ref<Folder> dest = liveDestination(folderIconObj);
    auto list = objc::cast<ns::Array>(icons);
    if (dest && list) {
        const bool toPages = dest == root;
        // Sources are settled after the loop. When both apps of a two-app folder move, it is then
        // found empty and removed; settling after the first app would dissolve it around the
        // second.
        std::vector<Ref<Folder>> sources;
        for (const Id& e : list->items()) {
            auto icon = objc::cast<Icon>(e);
            // Folders never go into folders, and no folder icon moves at all here: folder icons
            // stand on the pages already, or belong to a folder that has gone.
            if (!icon || objc::cast<FolderIcon>(icon)) continue;
            if (!toPages && !objc::cast<ApplicationIcon>(icon)) continue;
            IconPlace from = root->locate(icon.get());
            if (from && from.folder == dest.get()) continue;
            if (from) {
                from.folder->remove(icon.get());
                sources.emplace_back(from.folder);
            }
            if (toPages)
                root->placeAtFirstFreeSlot(icon);
            else
                dest->append(icon);
        }
        root->normalize();
        for (const Ref<Folder>& s : sources) folderChanged(s.get());
    }
    if (complete) ns::dispatchAsyncMain(std::move(complete));
}

Id IconManager::createNewFolder(Id recipientObj, Id grabbedObj) {
    auto recipient = objc::cast<ApplicationIcon>(recipientObj);
    if (!model_ || !recipient) return nullptr;
    const Ref<RootFolder>& root = model_->root();
    Ref<Folder> folder = Folder::make(newFolderName);

    std::vector<Ref<Folder>> sources;
    IconPlace place = root->locate(recipient.get());
    if (place) {
        place.folder->remove(recipient.get());
        sources.emplace_back(place.folder);
    }
    // A recipient that stood inside another folder, or nowhere, leaves no place with the root to
    // reuse, so the new folder goes to the first free slot.
    if (place && place.folder == root.get())
        root->putAt(place, folder->folderIcon());
    else
        root->placeAtFirstFreeSlot(folder->folderIcon());
    folder->append(recipient);
    if (auto grabbed = objc::cast<ApplicationIcon>(grabbedObj); grabbed && grabbed != recipient) {
        if (Folder* source = root->take(grabbed.get())) sources.emplace_back(source);
        folder->append(grabbed);
    }
    // Must come before folderChanged, which ignores folders the model does not list.
    model_->addFolder(folder);
    root->normalize();
    for (const Ref<Folder>& s : sources) folderChanged(s.get());
    // A folder made from one app goes to replaceFolderIcon at once, so the folder returned may
    // already be off the home screen.
    folderChanged(folder.get());
    return folder;
}

void IconManager::placeIfNowhere(const Id& iconObj) {
    auto icon = objc::cast<Icon>(iconObj);
    if (!model_ || !icon || objc::cast<FolderIcon>(icon)) return;
    const Ref<RootFolder>& root = model_->root();
    if (root->locate(icon.get())) return;
    root->placeAtFirstFreeSlot(icon);
    root->normalize();
}

void IconManager::addNewIconToDesignatedLocation(Id icon, bool, bool, bool save) {
    placeIfNowhere(icon);
    if (save && saveIconState) saveIconState();
}

void IconManager::addNewIconsToDesignatedLocations(Id icons, bool save) {
    if (auto list = objc::cast<ns::Array>(icons))
        for (const Id& icon : list->items()) placeIfNowhere(icon);
    // One save for the whole array, made even when nothing had to be placed.
    if (save && saveIconState) saveIconState();
}

bool IconManager::removeIcon(Id iconObj) {
    auto icon = objc::cast<Icon>(iconObj);
    if (!model_ || !icon || objc::cast<FolderIcon>(icon)) return false;
    // take answers the folder the icon left, or none. The reference keeps that folder alive while
    // the rules may remove it.
    Ref<Folder> source(model_->root()->take(icon.get()));
    if (!source) return false;
    model_->root()->normalize();
    folderChanged(source.get());
    if (saveIconState) saveIconState();
    return true;
}

} // namespace springboard
