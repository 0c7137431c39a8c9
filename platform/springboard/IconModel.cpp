/*
 * Owns the root folder and the set of the other folders, and finds an app's icon among them. The
 * set is rebuilt from what the root shows or changed one folder at a time. A folder that drops out
 * of it is detached either way, because it and its icon hold each other and would stay alive. A
 * model made while there is no current one becomes current until it is destroyed.
 */
#include "IconModel.h"

#include "ApplicationIcon.h"
#include "FolderIcon.h"

#include "foundation/Set.h"
#include "foundation/String.h"


namespace springboard {

namespace {
IconModel* currentModel = nullptr;
}

IconModel::IconModel() : root_(RootFolder::make()), folders_(ns::mutableSet()) {
    if (!currentModel) currentModel = this;
}

IconModel::~IconModel() {
    if (currentModel == this) currentModel = nullptr;
    // Folders and their icons hold each other; break every cycle so nothing outlives the model.
    for (const Id& f : objc::cast<ns::Set>(folders_)->allObjects()) objc::cast<Folder>(f)->detach();
    // A folder standing with the root need not be in the set, so these are detached as well.
    for (const Ref<Folder>& f : root_->folders()) f->detach();
    root_->detach();
}

IconModel* IconModel::current() { return currentModel; }

void IconModel::registerClass() {
    objc::define<IconModel>("SBIconModel", "NSObject")
        .method<&IconModel::rootFolder>("rootFolder")
        .method<&IconModel::applicationIconForBundleIdentifier>("applicationIconForBundleIdentifier:")
        .ivar<Id>("_folders", OBJC_IVAR_OFFSET(IconModel, folders_));
}

void IconModel::addFolder(const Ref<Folder>& f) {
    if (f) objc::cast<ns::MutableSet>(folders_)->add(f);
}

void IconModel::removeFolder(const Ref<Folder>& f) {
    if (!f) return;
    objc::cast<ns::MutableSet>(folders_)->remove(f);
    f->detach();
}

bool IconModel::hasFolder(const Folder* f) const {
    return f && objc::cast<ns::Set>(folders_)->containsObject(Id(const_cast<Folder*>(f)));
}

void IconModel::rebuildFolders() {
    auto set = ns::mutableSet();
    for (Ref<Folder>& f : root_->folders()) set->add(std::move(f));
    // Folders that no longer stand here let go of their icons (none when the model was empty,
    // as at boot).
    auto old = objc::cast<ns::Set>(folders_);
    // Compared before the old set is replaced; a folder found in both is left as it is.
    if (old->count())
        for (const Id& f : old->allObjects())
            if (!set->containsObject(f)) objc::cast<Folder>(f)->detach();
    // This is a new set object: one read earlier through _folders no longer follows the model.
    folders_ = set;
}

Id IconModel::applicationIconForBundleIdentifier(Id bundleId) const {
    std::string wanted = ns::text(bundleId);
    auto match = [&](const Ref<Icon>& i) {
        auto app = objc::cast<ApplicationIcon>(i);
        return app && app->bundleId() == wanted;
    };
    // The first match wins: the pages, then the dock, then inside folders.
    for (const Ref<Icon>& i : root_->icons())
        if (match(i)) return i;
    for (const Ref<Icon>& i : root_->dock())
        if (match(i)) return i;
    for (const Ref<Folder>& f : root_->folders())
        for (const Ref<Icon>& i : f->icons())
            if (match(i)) return i;
    return nullptr;
}

} // namespace springboard
