#include "IconState.h"

#include "ApplicationIcon.h"
#include "FolderIcon.h"
#include "WidgetIcon.h"

#include "foundation/Array.h"
#include "foundation/Dictionary.h"
#include "foundation/String.h"

#include <algorithm>
#include <unordered_set>

namespace springboard {

namespace {

// The lists of a folder (or the pages) as they are read, with what is kept of them.
struct Lists {
    std::vector<Folder::List> lists;
    std::vector<Folder::KeptItem> kept;
    std::vector<Folder::KeptList> keptLists;

    // Ends one list of the file, whose kept items start at kept[keptBefore]: a list that shows
    // nothing but holds kept items keeps them as a list of their own, before the next shown one.
    void endList(Folder::List list, size_t keptBefore) {
        if (!list.empty()) {
            lists.push_back(std::move(list));
            return;
        }
        if (kept.size() == keptBefore) return;
        std::vector<Id> items;
        for (size_t k = keptBefore; k < kept.size(); ++k) items.push_back(kept[k].item);
        kept.resize(keptBefore);
        keptLists.push_back({lists.size(), ns::array(std::move(items))});
    }
};

struct Decoder {
    const AppCatalog& catalog;
    bool widgets;
    std::unordered_set<std::string> seen;

    Ref<Icon> app(const Id& item) {
        std::string id = ns::text(item);
        if (id.empty() || !seen.insert(id).second) return nullptr;
        return ApplicationIcon::make(catalog.lookup(id));
    }

    // The apps of a folder's pages, page by page; a nested folder's apps join the page it stands
    // on. Items of other kinds are kept in `kept` at their place.
    void folderApps(const Id& lists, Lists& out, Folder::List* page = nullptr) {
        auto arrays = objc::cast<ns::Array>(lists);
        if (!arrays) return;
        for (const Id& p : arrays->items()) {
            auto items = objc::cast<ns::Array>(p);
            if (!items) continue;
            Folder::List own;
            Folder::List& into = page ? *page : own;
            const size_t keptBefore = out.kept.size();
            size_t index = 0;
            for (const Id& item : items->items()) {
                if (objc::cast<ns::String>(item)) {
                    if (Ref<Icon> icon = app(item)) into.push_back(icon);
                } else if (auto d = objc::cast<ns::Dictionary>(item); d && d->stringForKey("listType") == "folder") {
                    folderApps(d->objectForKey("iconLists"), out, &into);
                } else if (!page && keepsUnshown(item)) {
                    out.kept.push_back({out.lists.size(), index, item});
                }
                ++index;
            }
            if (!page) out.endList(std::move(own), keptBefore);
        }
    }

    Ref<Icon> folder(const Id& source) {
        const ns::Dictionary& d = *objc::cast<ns::Dictionary>(source);
        Lists pages;
        folderApps(d.objectForKey("iconLists"), pages);
        if (pages.lists.empty()) return nullptr;
        Ref<Folder> f = Folder::make(objc::cast<ns::String>(d.objectForKey("displayName"))
                                         ? d.stringForKey("displayName")
                                         : std::string("Folder"));
        f->lists() = std::move(pages.lists);
        f->keptItems() = std::move(pages.kept);
        f->keptLists() = std::move(pages.keptLists);
        f->setSource(source);
        f->normalize();
        return f->folderIcon();
    }

    Ref<Icon> widget(const ns::Dictionary& d, const Id& source, bool stack, std::string size) {
        std::string id = d.stringForKey("widgetIdentifier");
        if (id.empty() || !seen.insert("widget:" + id).second) return nullptr;
        if (size.empty()) size = d.stringForKey("gridSize");
        if (!WidgetIcon::isGridSize(size)) size = "small";
        std::string container = d.stringForKey("containerBundleIdentifier");
        std::string name = container.empty() ? id : catalog.lookup(container).displayName;
        auto w = objc::make<WidgetIcon>(id, size, container, name);
        w->setSource(source, stack);
        return w;
    }

    // A stack (iconType = custom with elements) is shown as its first widget, at the stack's size.
    Ref<Icon> stack(const ns::Dictionary& d, const Id& source) {
        auto elements = objc::cast<ns::Array>(d.objectForKey("elements"));
        if (!elements) return nullptr;
        for (const Id& e : elements->items())
            if (auto w = objc::cast<ns::Dictionary>(e); w && !w->stringForKey("widgetIdentifier").empty()) {
                std::string size = d.stringForKey("gridSize");
                if (!WidgetIcon::isGridSize(size)) size = w->stringForKey("gridSize");
                return widget(*w, source, true, size);
            }
        return nullptr;
    }

    Ref<Icon> item(const Id& item, bool onPage) {
        if (objc::cast<ns::String>(item)) return app(item);
        auto d = objc::cast<ns::Dictionary>(item);
        if (!d) return nullptr;
        if (d->stringForKey("listType") == "folder") return folder(item);
        if (!onPage || !widgets) return nullptr;
        if (d->stringForKey("elementType") == "widget") return widget(*d, item, false, {});
        if (d->stringForKey("iconType") == "custom") return stack(*d, item);
        return nullptr;
    }

    // Whether an item that shows nothing is still the file's to keep: dictionaries and arrays
    // (folders emptied of apps, kinds the home screen does not know); not stray numbers, empty
    // names or duplicates, which the platform drops as well.
    static bool keepsUnshown(const Id& item) {
        if (auto d = objc::cast<ns::Dictionary>(item)) return d->stringForKey("listType") != "folder";
        return false;
    }
};

// A list's items as the file holds them: the icons in order, with the kept items of that list
// back at their indexes (and, for the last list, those of lists that no longer exist).
Id encodeList(const Folder::List& list, const std::vector<Folder::KeptItem>& kept, size_t listIndex, bool last);

// A folder's lists (the root's: its pages) as the file holds them, the kept lists among them.
Id encodeLists(const Folder& f) {
    auto out = ns::mutableArray();
    const std::vector<Folder::KeptList>& keptLists = f.keptLists();
    size_t next = 0;
    auto keptListsBefore = [&](size_t list) {
        while (next < keptLists.size() && keptLists[next].before <= list) out->add(keptLists[next++].items);
    };
    for (size_t k = 0; k < f.lists().size(); ++k) {
        keptListsBefore(k);
        out->add(encodeList(f.lists()[k], f.keptItems(), k, k + 1 == f.lists().size()));
    }
    if (f.lists().empty()) {
        Id onlyKept = encodeList({}, f.keptItems(), 0, true);
        if (objc::cast<ns::Array>(onlyKept)->count()) out->add(onlyKept);
    }
    keptListsBefore(SIZE_MAX);
    return out;
}

Id encodeIcon(const Ref<Icon>& icon) {
    if (auto app = objc::cast<ApplicationIcon>(icon)) return ns::str(app->bundleId());
    if (auto w = objc::cast<WidgetIcon>(icon)) {
        if (w->source()) return w->source();
        return ns::dictionary({{"elementType", ns::str("widget")},
                               {"gridSize", ns::str(w->gridSize())},
                               {"widgetIdentifier", ns::str(w->identifier())},
                               {"containerBundleIdentifier", ns::str(w->containerBundleId())}});
    }
    if (auto fi = objc::cast<FolderIcon>(icon); fi && fi->folder()) {
        const Folder& f = *fi->folder();
        Id lists = encodeLists(f);
        auto out = ns::mutableDictionary();
        if (auto source = objc::cast<ns::Dictionary>(f.source()))
            for (const auto& [key, value] : source->entries()) out->set(key, value);
        out->set("listType", ns::str("folder"));
        out->set("displayName", ns::str(f.name()));
        out->set("iconLists", lists);
        return out;
    }
    return nullptr;
}

Id encodeList(const Folder::List& list, const std::vector<Folder::KeptItem>& kept, size_t listIndex, bool last) {
    std::vector<const Folder::KeptItem*> mine;
    for (const Folder::KeptItem& k : kept)
        if (k.list == listIndex || (last && k.list != RootFolder::dockList && k.list > listIndex)) mine.push_back(&k);
    std::stable_sort(mine.begin(), mine.end(), [](const Folder::KeptItem* a, const Folder::KeptItem* b) {
        return a->list != b->list ? a->list < b->list : a->index < b->index;
    });
    auto out = ns::mutableArray();
    size_t next = 0;
    auto keptUpTo = [&](size_t position, bool all) {
        while (next < mine.size() && (all || (mine[next]->list == listIndex && mine[next]->index <= position)))
            out->add(mine[next++]->item);
    };
    for (const Ref<Icon>& i : list) {
        keptUpTo(out->count(), false);
        if (Id e = encodeIcon(i)) out->add(e);
    }
    keptUpTo(0, true);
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
    out.top = plist;
    // The dock first: an app both in the dock and on a page stays in the dock.
    Folder::List spill;
    if (auto bar = objc::cast<ns::Array>(top->objectForKey("buttonBar"))) {
        size_t index = 0;
        for (const Id& e : bar->items()) {
            if (Ref<Icon> icon = dec.item(e, false))
                (out.dock.size() < RootFolder::iconsInDock ? out.dock : spill).push_back(icon);
            else if (Decoder::keepsUnshown(e))
                out.kept.push_back({RootFolder::dockList, index, e});
            ++index;
        }
    }
    Lists read;
    read.kept = std::move(out.kept);
    for (const Id& p : pages->items()) {
        auto page = objc::cast<ns::Array>(p);
        if (!page) continue;
        Folder::List list;
        const size_t keptBefore = read.kept.size();
        size_t index = 0;
        for (const Id& e : page->items()) {
            if (Ref<Icon> icon = dec.item(e, true)) list.push_back(icon);
            else if (Decoder::keepsUnshown(e)) read.kept.push_back({read.lists.size(), index, e});
            ++index;
        }
        read.endList(std::move(list), keptBefore);
    }
    out.pages = std::move(read.lists);
    out.kept = std::move(read.kept);
    out.keptPages = std::move(read.keptLists);
    if (!spill.empty()) out.pages.push_back(std::move(spill));

    // Installed apps the file does not name stand at the end of the last page, as the platform
    // puts them; apps the file hides (`ignored`) stay hidden.
    if (auto hidden = objc::cast<ns::Array>(top->objectForKey("ignored")))
        for (const Id& e : hidden->items())
            if (objc::cast<ns::String>(e)) dec.seen.insert(ns::text(e));
    for (const std::string& id : catalog.installedBundleIds()) {
        if (dec.seen.count(id)) continue;
        Ref<Icon> icon = dec.app(ns::str(id));
        if (out.pages.empty() || Folder::slotsOf(out.pages.back()) + icon->slots() > int(RootFolder::iconsPerPage))
            out.pages.emplace_back();
        out.pages.back().push_back(icon);
    }
    return true;
}

Id IconState::encode(const RootFolder& root) {
    Id pages = encodeLists(root);
    // Keys the home screen does not use (ignored, today, displayName, …) are written back as read.
    auto out = ns::mutableDictionary();
    if (auto source = objc::cast<ns::Dictionary>(root.source()))
        for (const auto& [key, value] : source->entries()) out->set(key, value);
    out->set("buttonBar", encodeList(root.dock(), root.keptItems(), RootFolder::dockList, false));
    out->set("iconLists", pages);
    return out;
}

} // namespace springboard
