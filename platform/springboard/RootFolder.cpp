/*
 * Keeps the home screen's top level: the pages it has as a folder, plus a dock. locate finds an
 * icon on the pages, in the dock or in a folder standing there; take, putAt and insertIcon build
 * on it to move icons. Each icon put into the dock or a page is adopted, and released when it
 * leaves, which keeps the folder an icon names in step with where it stands.
 */
#include "RootFolder.h"

#include "FolderIcon.h"
#include "uikit/IndexPath.h"

#include "foundation/Array.h"

#include <algorithm>

namespace springboard {

void RootFolder::registerClass() {
    objc::define<RootFolder>("SBRootFolder", "SBFolder")
        .method<&RootFolder::maxIconCountInLists>("maxIconCountInLists")
        .method<&RootFolder::insertIcon>("insertIcon:atIndexPath:options:")
        .method("dock", +[](objc::Object* o, objc::Sel) -> Id {
            const List& d = objc::self<RootFolder>(o)->dock();
            return ns::array(std::vector<Id>(d.begin(), d.end()));
        });
}

Ref<RootFolder> RootFolder::make() {
    auto f = objc::make<RootFolder>();
    f->name_ = ns::str("Root");
    f->icon_ = objc::make<FolderIcon>(f);
    return f;
}

RootFolder::~RootFolder() {
    for (const Ref<Icon>& i : dock_) release(i);
}

void RootFolder::replaceContents(std::vector<List> pages, List dock) {
    // The old dock is released before anything new is adopted, so an icon that stays, or goes from
    // dock to page, ends up adopted.
    for (const Ref<Icon>& i : dock_) release(i);
    setLists(std::move(pages));
    dock_ = std::move(dock);
    for (const Ref<Icon>& i : dock_) adopt(i);
}

// Gives an empty place for null or an icon that is not here. The folder an icon names is believed
// just when its own icon stands here and leads back to it; otherwise the full walk decides.
IconPlace RootFolder::locate(const objc::Object* icon) const {
    if (!icon) return {};
    if (auto p = find(icon)) return *p;
    for (size_t i = 0; i < dock_.size(); ++i)
        if (dock_[i].get() == icon) return {const_cast<RootFolder*>(this), true, 0, i};
    // The folder the icon says it stands in, when that folder stands here: locating runs on
    // every move, and walking every folder is what a large home screen cannot afford.
    if (const auto* i = dynamic_cast<const Icon*>(icon))
        if (const Folder* hint = i->standsIn(); hint && hint != this)
            if (auto fi = objc::as<FolderIcon>(hint->icon().get()); fi && fi->standsIn() == this && fi->folder().get() == hint)
                if (auto p = hint->find(icon)) return *p;
    // Otherwise the folders standing here, walked in place.
    auto inFolders = [&](const List& l) -> std::optional<IconPlace> {
        for (const Ref<Icon>& i : l)
            if (auto fi = objc::as<FolderIcon>(i.get()); fi && fi->folder())
                if (auto p = fi->folder()->find(icon)) return p;
        return std::nullopt;
    };
    for (const List& l : lists_)
        if (auto p = inFolders(l)) return *p;
    if (auto p = inFolders(dock_)) return *p;
    return {};
}

// Answers the folder the icon was taken from, which is this one for pages and dock, or null when
// it was nowhere.
Folder* RootFolder::take(const objc::Object* icon) {
    IconPlace p = locate(icon);
    if (!p) return nullptr;
    p.folder->remove(icon);
    return p.folder;
}

bool RootFolder::remove(const objc::Object* icon) {
    if (Folder::remove(icon)) return true;
    auto it = std::find_if(dock_.begin(), dock_.end(), [&](const Ref<Icon>& i) { return i.get() == icon; });
    if (it == dock_.end()) return false;
    // Released before the erase, which may drop the last reference to the icon.
    release(*it);
    dock_.erase(it);
    changed();
    return true;
}

// Does not take the icon from its old place, so the caller must have done that or it would stand
// twice. Positions past the end are clamped: with two pages, list 7 makes a third page.
void RootFolder::putAt(const IconPlace& place, Ref<Icon> icon) {
    changed();
    adopt(icon);
    if (place.dock) {
        dock_.insert(dock_.begin() + static_cast<long>(std::min(place.index, dock_.size())), std::move(icon));
        return;
    }
    if (place.list >= lists_.size()) {
        lists_.push_back({std::move(icon)});
        return;
    }
    List& page = lists_[place.list];
    page.insert(page.begin() + static_cast<long>(std::min(place.index, page.size())), std::move(icon));
}

std::vector<Ref<Folder>> RootFolder::folders() const {
    std::vector<Ref<Folder>> out;
    auto scan = [&](const List& l) {
        for (const Ref<Icon>& i : l)
            if (auto fi = objc::cast<FolderIcon>(i); fi && fi->folder()) out.push_back(fi->folder());
    };
    for (const List& l : lists_) scan(l);
    scan(dock_);
    return out;
}

Id RootFolder::insertIcon(Id iconObj, Id* indexPath, uint64_t) {
    auto icon = objc::cast<Icon>(iconObj);
    int64_t row = 0, section = 0;
    if (!icon || !indexPath || !ui::IndexPath::read(*indexPath, row, section)) return nullptr;
    // The platform's lists take the path's values as unsigned indexes, so a negative one is huge.
    const uint64_t page = static_cast<uint64_t>(section), at = static_cast<uint64_t>(row);
    // A page equal to the count is allowed and means a new page, where just row 0 passes. Both
    // bounds are checked before the icon is taken, so a raise leaves the layout unchanged.
    if (page > lists_.size()) ns::Array::raiseIndexBeyondBounds("NSMutableArray", "objectAtIndex:", page, lists_.size());
    const size_t pageCount = page < lists_.size() ? lists_[page].size() : 0;
    if (at > pageCount) ns::Array::raiseIndexBeyondBounds("NSMutableArray", "insertObject:atIndex:", at, pageCount);
    // A folder that has left the home screen cannot stand on it again.
    if (auto fi = objc::cast<FolderIcon>(icon); fi && (!fi->folder() || !fi->folder()->icon())) return nullptr;
    if (icon.get() == icon_.get()) return nullptr;

    // The local reference keeps the icon alive while it stands nowhere.
    Folder* source = take(icon.get());
    if (page == lists_.size()) lists_.emplace_back();
    // Taking the icon off this same page may have left the row one past its end.
    List& list = lists_[page];
    // With three icons on the page and the first moved to row 3, two are left after the take, so
    // it goes in at 2.
    list.insert(list.begin() + static_cast<long>(std::min<uint64_t>(at, list.size())), icon);
    adopt(icon);
    changed();
    normalize();

    // Told after normalize, and just for a folder other than this one.
    if (source && source != this && onIconLeftFolder) onIconLeftFolder(source);
    // Normalizing may have moved the icon, so the caller's path is rewritten with the place it
    // really has.
    if (IconPlace p = locate(icon.get()); p && !p.dock)
        *indexPath = ui::IndexPath::make(static_cast<int64_t>(p.index), static_cast<int64_t>(p.list));
    return icon;
}

} // namespace springboard
