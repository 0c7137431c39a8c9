#include "IconState.h"

#include "ApplicationIcon.h"
#include "FolderIcon.h"
#include "WidgetIcon.h"

#include "foundation/Array.h"
#include "foundation/Dictionary.h"
#include "foundation/String.h"

#include <unordered_set>

namespace springboard {

namespace {

struct Decoder {
    const AppCatalog& catalog;
    bool widgets;
    std::unordered_set<std::string> seen;

    Ref<Icon> app(const Id& item) {
        std::string id = ns::text(item);
        if (id.empty() || !seen.insert(id).second) return nullptr;
        return ApplicationIcon::make(catalog.lookup(id));
    }

    // The apps of a folder's pages, page by page; a nested folder's apps join the page it stands on.
    void folderApps(const Id& lists, std::vector<Folder::List>& pages, Folder::List* page = nullptr) {
        auto arrays = objc::cast<ns::Array>(lists);
        if (!arrays) return;
        for (const Id& p : arrays->items()) {
            auto items = objc::cast<ns::Array>(p);
            if (!items) continue;
            Folder::List own;
            Folder::List& into = page ? *page : own;
            for (const Id& item : items->items()) {
                if (objc::cast<ns::String>(item)) {
                    if (Ref<Icon> icon = app(item)) into.push_back(icon);
                } else if (auto d = objc::cast<ns::Dictionary>(item); d && d->stringForKey("listType") == "folder") {
                    folderApps(d->objectForKey("iconLists"), pages, &into);
                }
            }
            if (!page && !own.empty()) pages.push_back(std::move(own));
        }
    }

    Ref<Icon> folder(const ns::Dictionary& d) {
        std::vector<Folder::List> pages;
        folderApps(d.objectForKey("iconLists"), pages);
        if (pages.empty()) return nullptr;
        Ref<Folder> f = Folder::make(objc::cast<ns::String>(d.objectForKey("displayName"))
                                         ? d.stringForKey("displayName")
                                         : std::string("Folder"));
        f->lists() = std::move(pages);
        f->normalize();
        return f->folderIcon();
    }

    Ref<Icon> widget(const ns::Dictionary& d) {
        std::string id = d.stringForKey("widgetIdentifier");
        if (id.empty() || !seen.insert("widget:" + id).second) return nullptr;
        std::string size = d.stringForKey("gridSize");
        if (!WidgetIcon::isGridSize(size)) size = "small";
        std::string container = d.stringForKey("containerBundleIdentifier");
        std::string name = container.empty() ? id : catalog.lookup(container).displayName;
        return objc::make<WidgetIcon>(id, size, container, name);
    }

    Ref<Icon> item(const Id& item, bool onPage) {
        if (objc::cast<ns::String>(item)) return app(item);
        auto d = objc::cast<ns::Dictionary>(item);
        if (!d) return nullptr;
        if (d->stringForKey("listType") == "folder") return folder(*d);
        if (onPage && widgets && d->stringForKey("elementType") == "widget") return widget(*d);
        return nullptr;
    }
};

Id encodeIcon(const Ref<Icon>& icon) {
    if (auto app = objc::cast<ApplicationIcon>(icon)) return ns::str(app->bundleId());
    if (auto w = objc::cast<WidgetIcon>(icon))
        return ns::dictionary({{"elementType", ns::str("widget")},
                               {"gridSize", ns::str(w->gridSize())},
                               {"widgetIdentifier", ns::str(w->identifier())},
                               {"containerBundleIdentifier", ns::str(w->containerBundleId())}});
    if (auto fi = objc::cast<FolderIcon>(icon); fi && fi->folder()) {
        auto lists = ns::mutableArray();
        for (const Folder::List& l : fi->folder()->lists()) {
            auto page = ns::mutableArray();
            for (const Ref<Icon>& i : l)
                if (Id e = encodeIcon(i)) page->add(e);
            lists->add(page);
        }
        return ns::dictionary({{"listType", ns::str("folder")},
                               {"displayName", ns::str(fi->folder()->name())},
                               {"iconLists", lists}});
    }
    return nullptr;
}

Id encodeList(const Folder::List& list) {
    auto out = ns::mutableArray();
    for (const Ref<Icon>& i : list)
        if (Id e = encodeIcon(i)) out->add(e);
    return out;
}

} // namespace

bool IconState::decode(const Id& plist, const AppCatalog& catalog, bool widgets, Layout& out, std::string& error) {
    auto top = objc::cast<ns::Dictionary>(plist);
    if (!top) {
        error = "the layout is not a dictionary";
        return false;
    }
    auto pages = objc::cast<ns::Array>(top->objectForKey("iconLists"));
    if (!pages) {
        error = "the layout has no iconLists array";
        return false;
    }
    Decoder dec{catalog, widgets, {}};
    out = {};
    // The dock first: an app both in the dock and on a page stays in the dock.
    Folder::List spill;
    if (auto bar = objc::cast<ns::Array>(top->objectForKey("buttonBar")))
        for (const Id& e : bar->items())
            if (Ref<Icon> icon = dec.item(e, false))
                (out.dock.size() < RootFolder::iconsInDock ? out.dock : spill).push_back(icon);
    for (const Id& p : pages->items()) {
        auto page = objc::cast<ns::Array>(p);
        if (!page) continue;
        Folder::List list;
        for (const Id& e : page->items())
            if (Ref<Icon> icon = dec.item(e, true)) list.push_back(icon);
        if (!list.empty()) out.pages.push_back(std::move(list));
    }
    if (!spill.empty()) out.pages.push_back(std::move(spill));
    return true;
}

Id IconState::encode(const RootFolder& root) {
    auto pages = ns::mutableArray();
    for (const Folder::List& l : root.lists()) pages->add(encodeList(l));
    return ns::dictionary({{"buttonBar", encodeList(root.dock())}, {"iconLists", pages}});
}

} // namespace springboard
