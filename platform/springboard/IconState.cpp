#include "IconState.h"

#include "ApplicationIcon.h"
#include "FolderIcon.h"
#include "WidgetIcon.h"

#include "foundation/Array.h"
#include "foundation/BinaryPropertyListEncoder.h"
#include "foundation/Dictionary.h"
#include "foundation/String.h"

#include <algorithm>
#include <memory>
#include <span>
#include <typeinfo>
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
    // The apps placed so far, viewed where their ids live (the layout's strings, the catalog's),
    // both alive for the whole decode: no id of a large layout is copied to be remembered.
    std::unordered_set<std::string_view> seen;
    std::unordered_set<std::string> seenWidgets;

    Ref<Icon> app(const std::string& id) {
        if (id.empty() || !seen.insert(id).second) return nullptr;
        return ApplicationIcon::make(catalog.lookup(id));
    }
    // `item` is a string of the layout.
    Ref<Icon> app(const Id& item) { return app(static_cast<const ns::String&>(*item).utf8()); }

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

    // A folder's keys that the home screen does not write itself, to be written back as they
    // were; none when there are no others (as in most folders).
    static Id keysNotWritten(const ns::Dictionary& d) {
        ns::Dictionary::Map others;
        for (const auto& [key, value] : d.entries())
            if (key != "listType" && key != "displayName" && key != "iconLists") others.emplace(key, value);
        return others.empty() ? Id() : Id(ns::dictionary(std::move(others)));
    }

    Ref<Icon> folder(const Id& source) {
        const ns::Dictionary& d = *objc::cast<ns::Dictionary>(source);
        Lists pages;
        folderApps(d.objectForKey("iconLists"), pages);
        if (pages.lists.empty()) return nullptr;
        Ref<Folder> f = Folder::make(objc::cast<ns::String>(d.objectForKey("displayName"))
                                         ? d.stringForKey("displayName")
                                         : std::string("Folder"));
        f->setLists(std::move(pages.lists));
        f->setKeptItems(std::move(pages.kept));
        f->setKeptLists(std::move(pages.keptLists));
        f->setSource(keysNotWritten(d));
        f->normalize();
        return f->folderIcon();
    }

    Ref<Icon> widget(const ns::Dictionary& d, const Id& source, bool stack, std::string size) {
        std::string id = d.stringForKey("widgetIdentifier");
        if (id.empty() || !seenWidgets.insert(id).second) return nullptr;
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

// The kept items of a folder (or the home screen) in the order lists are written with them:
// by list, then by index, items of one place in the order they were kept.
class KeptItems {
public:
    using Span = std::span<const Folder::KeptItem* const>;

    explicit KeptItems(const std::vector<Folder::KeptItem>& kept) {
        sorted_.reserve(kept.size());
        for (const Folder::KeptItem& k : kept) sorted_.push_back(&k);
        std::stable_sort(sorted_.begin(), sorted_.end(), [](const Folder::KeptItem* a, const Folder::KeptItem* b) {
            return a->list != b->list ? a->list < b->list : a->index < b->index;
        });
    }
    // Those of the list, and for the last list those of lists that no longer exist (not the
    // dock's, which sort after every page's).
    Span of(size_t listIndex, bool last) const {
        auto first = std::lower_bound(sorted_.begin(), sorted_.end(), listIndex,
                                      [](const Folder::KeptItem* k, size_t list) { return k->list < list; });
        auto end = first;
        while (end != sorted_.end() && ((*end)->list == listIndex || (last && (*end)->list != RootFolder::dockList)))
            ++end;
        return {first, end};
    }

private:
    std::vector<const Folder::KeptItem*> sorted_;
};

// A list's items as the file holds them: the icons in order, with the kept items of that list
// back at their indexes (and, for the last list, those of lists that no longer exist).
// `icon` writes an icon and says whether it wrote anything; `kept` writes a kept item.
template <class WriteKept, class WriteIcon>
void placeItems(const Folder::List& list, KeptItems::Span mine, size_t listIndex, WriteKept kept, WriteIcon icon) {
    size_t next = 0, placed = 0;
    auto keptUpTo = [&](bool all) {
        while (next < mine.size() && (all || (mine[next]->list == listIndex && mine[next]->index <= placed))) {
            kept(mine[next++]->item);
            ++placed;
        }
    };
    for (const Ref<Icon>& i : list) {
        keptUpTo(false);
        if (icon(i)) ++placed;
    }
    keptUpTo(true);
}

// What an icon is written as. The home screen's own classes are told by their exact type,
// cheaper than a cast on every icon of a large layout; anything else by the casts.
enum class IconKind { App, Folder, Widget, Other };
IconKind kindOf(const Icon& icon) {
    const std::type_info& type = typeid(icon);
    if (type == typeid(ApplicationIcon)) return IconKind::App;
    if (type == typeid(FolderIcon)) return IconKind::Folder;
    if (type == typeid(WidgetIcon)) return IconKind::Widget;
    if (dynamic_cast<const ApplicationIcon*>(&icon)) return IconKind::App;
    if (dynamic_cast<const WidgetIcon*>(&icon)) return IconKind::Widget;
    if (dynamic_cast<const FolderIcon*>(&icon)) return IconKind::Folder;
    return IconKind::Other;
}

Id widgetDictionary(const WidgetIcon& w) {
    if (w.source()) return w.source();
    return ns::dictionary({{"elementType", ns::str("widget")},
                           {"gridSize", ns::str(w.gridSize())},
                           {"widgetIdentifier", ns::str(w.identifier())},
                           {"containerBundleIdentifier", ns::str(w.containerBundleId())}});
}

// The layout as Foundation objects.
Id encodeList(const Folder::List& list, KeptItems::Span mine, size_t listIndex);

// A folder's lists (the root's: its pages) as the file holds them, the kept lists among them.
// `list(k)` writes list k; `keptList(items)` a kept list; `onlyKept()` the kept items of a
// folder whose lists are all gone.
template <class WriteList, class WriteKeptList, class WriteOnlyKept>
void placeLists(const Folder& f, WriteList list, WriteKeptList keptList, WriteOnlyKept onlyKept) {
    const std::vector<Folder::KeptList>& keptLists = f.keptLists();
    size_t next = 0;
    auto keptListsBefore = [&](size_t k) {
        while (next < keptLists.size() && keptLists[next].before <= k) keptList(keptLists[next++].items);
    };
    for (size_t k = 0; k < f.lists().size(); ++k) {
        keptListsBefore(k);
        list(k);
    }
    if (f.lists().empty()) onlyKept();
    keptListsBefore(SIZE_MAX);
}

Id encodeLists(const Folder& f) {
    auto out = ns::mutableArray();
    const KeptItems kept(f.keptItems());
    placeLists(
        f, [&](size_t k) { out->add(encodeList(f.lists()[k], kept.of(k, k + 1 == f.lists().size()), k)); },
        [&](const Id& items) { out->add(items); },
        [&] {
            Id onlyKept = encodeList({}, kept.of(0, true), 0);
            if (objc::cast<ns::Array>(onlyKept)->count()) out->add(onlyKept);
        });
    return out;
}

Id encodeIcon(const Ref<Icon>& icon) {
    switch (kindOf(*icon)) {
    case IconKind::App: return ns::str(static_cast<const ApplicationIcon&>(*icon).bundleId());
    case IconKind::Widget: return widgetDictionary(static_cast<const WidgetIcon&>(*icon));
    case IconKind::Folder: {
        const Ref<Folder>& folder = static_cast<const FolderIcon&>(*icon).folder();
        if (!folder) return nullptr;
        const Folder& f = *folder;
        Id lists = encodeLists(f);
        auto out = ns::mutableDictionary();
        if (auto source = objc::cast<ns::Dictionary>(f.source()))
            for (const auto& [key, value] : source->entries()) out->set(key, value);
        out->set("listType", ns::str("folder"));
        out->set("displayName", ns::str(f.name()));
        out->set("iconLists", lists);
        return out;
    }
    case IconKind::Other: break;
    }
    return nullptr;
}

Id encodeList(const Folder::List& list, KeptItems::Span mine, size_t listIndex) {
    auto out = ns::mutableArray();
    placeItems(
        list, mine, listIndex, [&](const Id& item) { out->add(item); },
        [&](const Ref<Icon>& i) {
            Id e = encodeIcon(i);
            if (e) out->add(e);
            return bool(e);
        });
    return out;
}

// The layout straight into the binary form, object for object as the writer lays out the
// objects encode() makes, so that the bytes are the same.
class BinaryLayout {
public:
    using ObjectRef = ns::BinaryPropertyListEncoder::ObjectRef;
    using Piece = ns::BinaryPropertyListEncoder::Piece;
    static constexpr ObjectRef none = ns::BinaryPropertyListEncoder::none;

    BinaryLayout(ns::BinaryPropertyListEncoder& encoder, IconStateWriter::Written& last) : e_(encoder), last_(last) {}

    std::string write(const RootFolder& root, std::string& error) {
        const KeptItems kept(root.keptItems());
        const Key keys[] = {{"buttonBar", &keys_.buttonBar}, {"iconLists", &keys_.iconLists}};
        e_.beginDictionary();
        dictionaryWith(objc::cast<ns::Dictionary>(root.source()), keys, [&](size_t k) {
            return k == 0 ? cachedList(root.dock(), kept.of(RootFolder::dockList, false), RootFolder::dockList, last_.dock)
                          : pages(root, kept);
        });
        e_.end();
        std::string bytes = e_.finish();
        if (bytes.empty()) error = e_.error();
        return bytes;
    }

private:
    using WrittenList = IconStateWriter::WrittenList;

    // A key the home screen writes itself, in place of the file's own value for it, with the
    // memo of its text.
    struct Key {
        std::string_view text;
        ObjectRef* memo;
    };

    // The entries of the dictionary the file held with the keys the home screen writes put in
    // (all in key order, as a dictionary keeps them), into the dictionary open. value(k) makes
    // the value of keys[k].
    template <size_t N, class Value>
    void dictionaryWith(const Ref<ns::Dictionary>& source, const Key (&keys)[N], Value value) {
        size_t next = 0;
        auto addOwn = [&] {
            const ObjectRef v = value(next);
            e_.add(keys[next].text, *keys[next].memo, v);
            ++next;
        };
        if (source)
            for (const auto& [key, item] : source->entries()) {
                while (next < N && keys[next].text < key) addOwn();
                if (next < N && keys[next].text == key) {
                    addOwn();
                    continue;
                }
                const ObjectRef v = e_.value(item);
                e_.add(key, v);
            }
        while (next < N) addOwn();
    }

    // The pages, each written as the last save wrote it while nothing of it has changed.
    ObjectRef pages(const RootFolder& root, const KeptItems& kept) {
        std::vector<WrittenList>& encoded = last_.pages;
        encoded.resize(root.lists().size());
        e_.beginArray();
        placeLists(
            root,
            [&](size_t k) {
                e_.add(cachedList(root.lists()[k], kept.of(k, k + 1 == root.lists().size()), k, encoded[k]));
            },
            [&](const Id& items) { e_.add(e_.value(items)); },
            [&] {
                if (KeptItems::Span onlyKept = kept.of(0, true); !onlyKept.empty()) e_.add(list({}, onlyKept, 0));
            });
        return e_.end();
    }

    // A folder's lists.
    ObjectRef lists(const Folder& f) {
        const KeptItems kept(f.keptItems());
        e_.beginArray();
        placeLists(
            f, [&](size_t k) { e_.add(list(f.lists()[k], kept.of(k, k + 1 == f.lists().size()), k)); },
            [&](const Id& items) { e_.add(e_.value(items)); },
            [&] {
                if (KeptItems::Span onlyKept = kept.of(0, true); !onlyKept.empty()) e_.add(list({}, onlyKept, 0));
            });
        return e_.end();
    }

    static bool sameKept(const std::vector<Folder::KeptItem>& last, KeptItems::Span now) {
        if (last.size() != now.size()) return false;
        for (size_t i = 0; i < now.size(); ++i)
            if (last[i].list != now[i]->list || last[i].index != now[i]->index || last[i].item.get() != now[i]->item.get())
                return false;
        return true;
    }

    static bool unchanged(const WrittenList& last, const Folder::List& items, KeptItems::Span mine) {
        if (last.icons.size() != items.size()) return false;
        for (size_t i = 0; i < items.size(); ++i)
            if (last.icons[i].get() != items[i].get()) return false;
        for (const auto& [folder, version] : last.folders)
            if (folder->version() != version) return false;
        return sameKept(last.kept, mine);
    }

    // Whether what is written of the folder changes only with its version: a folder of apps.
    // Anything else it held could change without it.
    static bool changesWithVersion(const Folder& f) {
        for (const Folder::List& l : f.lists())
            for (const Ref<Icon>& i : l)
                if (const Icon& icon = *i; typeid(icon) != typeid(ApplicationIcon)) return false;
        return true;
    }

    // A page or the dock, as the last save wrote it if nothing of it has changed since; written
    // and kept for the next save otherwise.
    ObjectRef cachedList(const Folder::List& items, KeptItems::Span mine, size_t listIndex, WrittenList& last) {
        if (last.piece && e_.canReuse(*last.piece) && unchanged(last, items, mine)) return e_.reuse(*last.piece);
        last = {};
        bool keep = true;
        std::vector<std::pair<const Folder*, uint64_t>> folders;
        for (const Ref<Icon>& i : items)
            if (kindOf(*i) == IconKind::Folder)
                if (const Folder* f = static_cast<const FolderIcon&>(*i).folder().get()) {
                    keep = keep && changesWithVersion(*f);
                    folders.emplace_back(f, f->version());
                }
        if (!keep) return list(items, mine, listIndex);
        e_.beginPiece();
        list(items, mine, listIndex);
        std::shared_ptr<const Piece> piece;
        const ObjectRef made = e_.endPiece(piece);
        if (piece) {
            last.icons.assign(items.begin(), items.end());
            last.folders = std::move(folders);
            for (const Folder::KeptItem* k : mine) last.kept.push_back(*k);
            last.piece = std::move(piece);
        }
        return made;
    }

    ObjectRef list(const Folder::List& items, KeptItems::Span mine, size_t listIndex) {
        e_.beginArray();
        placeItems(
            items, mine, listIndex, [&](const Id& item) { e_.add(e_.value(item)); },
            [&](const Ref<Icon>& i) {
                bool written = false;
                const ObjectRef ref = icon(i, written);
                e_.add(ref);
                return written;
            });
        return e_.end();
    }

    // `written`: whether encode() would have made an object for the icon.
    ObjectRef icon(const Ref<Icon>& icon, bool& written) {
        written = true;
        switch (kindOf(*icon)) {
        case IconKind::App: return e_.string(static_cast<const ApplicationIcon&>(*icon).bundleId());
        case IconKind::Widget: return e_.value(widgetDictionary(static_cast<const WidgetIcon&>(*icon)));
        case IconKind::Folder:
            if (const Ref<Folder>& f = static_cast<const FolderIcon&>(*icon).folder()) return folder(*f);
            break;
        case IconKind::Other: break;
        }
        written = false;
        return none;
    }

    ObjectRef folder(const Folder& f) {
        const Key keys[] = {{"displayName", &keys_.displayName}, {"iconLists", &keys_.iconLists}, {"listType", &keys_.listType}};
        e_.beginDictionary();
        dictionaryWith(objc::cast<ns::Dictionary>(f.source()), keys, [&](size_t k) {
            if (k == 0) return e_.string(f.name());
            if (k == 2) return e_.string("folder", keys_.folder);
            return lists(f);
        });
        return e_.end();
    }

    ns::BinaryPropertyListEncoder& e_;
    IconStateWriter::Written& last_;
    // Text written in every folder, encoded once (memos for this list of the encoder).
    struct {
        ObjectRef buttonBar = none, iconLists = none, displayName = none, listType = none, folder = none;
    } keys_;
};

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
    Decoder dec{catalog, widgets, {}, {}};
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
            if (auto id = objc::cast<ns::String>(e)) dec.seen.insert(id->utf8());
    for (const std::string& id : catalog.installedBundleIds()) {
        if (dec.seen.count(id)) continue;
        Ref<Icon> icon = dec.app(id);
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
    out->set("buttonBar", encodeList(root.dock(), KeptItems(root.keptItems()).of(RootFolder::dockList, false), RootFolder::dockList));
    out->set("iconLists", pages);
    return out;
}

std::string IconState::encodeBinary(const RootFolder& root, ns::BinaryPropertyListEncoder& encoder,
                                    IconStateWriter::Written& last, std::string& error) {
    return BinaryLayout(encoder, last).write(root, error);
}

} // namespace springboard
