#include "Folder.h"

#include "FolderIcon.h"

#include "foundation/Array.h"
#include "foundation/String.h"

#include <algorithm>
#include <atomic>

namespace springboard {

namespace {
// One sequence for every folder: a version is never given twice, so a folder made where
// another was freed never matches that one's encoding.
std::atomic<uint64_t> lastVersion{0};
uint64_t nextVersion() { return lastVersion.fetch_add(1, std::memory_order_relaxed) + 1; }
} // namespace

uint64_t Folder::latestVersion() { return lastVersion.load(std::memory_order_relaxed); }

Folder::Folder() : version_(nextVersion()) {}

Folder::~Folder() {
    for (const List& l : lists_)
        for (const Ref<Icon>& i : l) release(i);
}

void Folder::changed() { version_ = nextVersion(); }

void Folder::registerClass() {
    objc::define<Folder>("SBFolder", "NSObject")
        .property<&Folder::displayName, &Folder::setDisplayName>("displayName")
        .method<&Folder::icon>("icon")
        .method<&Folder::listsObject>("lists")
        .method<&Folder::iconCount>("iconCount");
}

Ref<Folder> Folder::make(std::string name) {
    auto f = objc::make<Folder>();
    f->name_ = ns::str(std::move(name));
    f->icon_ = objc::make<FolderIcon>(f);
    return f;
}

void Folder::setDisplayName(Id name) {
    // A string is immutable: keeping the object is keeping its text.
    Ref<ns::String> text = objc::cast<ns::String>(name);
    name_ = text ? std::move(text) : ns::str(ns::text(name));
    changed();
}

void Folder::setLists(std::vector<List> lists) {
    for (const List& l : lists_)
        for (const Ref<Icon>& i : l) release(i);
    lists_ = std::move(lists);
    for (const List& l : lists_)
        for (const Ref<Icon>& i : l) adopt(i);
    changed();
}

void Folder::setKeptItems(std::vector<KeptItem> items) {
    kept_ = std::move(items);
    changed();
}

void Folder::setKeptLists(std::vector<KeptList> lists) {
    keptLists_ = std::move(lists);
    changed();
}

void Folder::setSource(Id dictionary) {
    source_ = std::move(dictionary);
    changed();
}

const std::string& Folder::name() const {
    static const std::string none;
    return name_ ? name_->utf8() : none;
}

Ref<FolderIcon> Folder::folderIcon() const { return objc::cast<FolderIcon>(icon_); }

Id Folder::listsObject() const {
    auto out = ns::mutableArray();
    for (const List& l : lists_) out->add(ns::array(std::vector<Id>(l.begin(), l.end())));
    return out;
}

std::vector<Ref<Icon>> Folder::icons() const {
    std::vector<Ref<Icon>> out;
    for (const List& l : lists_) out.insert(out.end(), l.begin(), l.end());
    return out;
}

size_t Folder::iconCount() const {
    size_t n = 0;
    for (const List& l : lists_) n += l.size();
    return n;
}

std::optional<IconPlace> Folder::find(const objc::Object* icon) const {
    for (size_t li = 0; li < lists_.size(); ++li)
        for (size_t i = 0; i < lists_[li].size(); ++i)
            if (lists_[li][i].get() == icon) return IconPlace{const_cast<Folder*>(this), false, li, i};
    return std::nullopt;
}

bool Folder::remove(const objc::Object* icon) {
    for (List& l : lists_)
        for (auto it = l.begin(); it != l.end(); ++it)
            if (it->get() == icon) {
                release(*it);
                l.erase(it);
                changed();
                return true;
            }
    return false;
}

int Folder::slotsOf(const List& list) {
    int n = 0;
    for (const Ref<Icon>& i : list) n += i->slots();
    return n;
}

void Folder::append(Ref<Icon> icon) {
    if (!icon) return;
    changed();
    adopt(icon);
    for (List& l : lists_)
        if (slotsOf(l) + icon->slots() <= static_cast<int>(listCapacity())) {
            l.push_back(std::move(icon));
            return;
        }
    lists_.push_back({std::move(icon)});
}

bool Folder::isNormal() const {
    const int cap = static_cast<int>(listCapacity());
    for (const List& l : lists_)
        if (l.empty() || slotsOf(l) > cap) return false;
    // Kept lists stand in order, each before a list that exists or at the end.
    for (size_t k = 0; k < keptLists_.size(); ++k)
        if (keptLists_[k].before > lists_.size() || (k && keptLists_[k].before < keptLists_[k - 1].before)) return false;
    return true;
}

void Folder::normalize() {
    if (normalizedAt_ == version_) return;
    // Most folders of a layout read are already so (every list fits and none is empty): nothing
    // to move. The version moves all the same, as after any normalize of a changed folder.
    if (isNormal()) {
        changed();
        normalizedAt_ = version_;
        return;
    }
    // The icons pushed past the end of one list open the next; as one queue in list order, each
    // list takes the longest front part of the queue that fits (at least one icon), so every icon
    // is moved once, however overfull the lists are.
    const int cap = static_cast<int>(listCapacity());
    List queue;
    size_t head = 0;
    std::vector<List> out;
    out.reserve(lists_.size());
    auto takeFitting = [&] {
        size_t end = head;
        for (int slots = 0; end < queue.size(); ++end) {
            const int s = queue[end]->slots();
            if (end > head && slots + s > cap) break;
            slots += s;
        }
        if (end == head) return false;
        out.emplace_back(std::make_move_iterator(queue.begin() + static_cast<long>(head)),
                         std::make_move_iterator(queue.begin() + static_cast<long>(end)));
        head = end;
        return true;
    };
    // Each list gives at most one list of the result: its new index, or none when it was dropped;
    // `listsBefore[i]` is how many lists of the result come from lists before i.
    constexpr size_t dropped = SIZE_MAX;
    std::vector<size_t> newIndex(lists_.size(), dropped), listsBefore(lists_.size() + 1, 0);
    for (size_t i = 0; i < lists_.size(); ++i) {
        if (head == queue.size()) {
            queue.clear();
            head = 0;
        }
        queue.insert(queue.end(), std::make_move_iterator(lists_[i].begin()), std::make_move_iterator(lists_[i].end()));
        listsBefore[i] = out.size();
        if (takeFitting()) newIndex[i] = out.size() - 1;
    }
    listsBefore[lists_.size()] = out.size();
    while (head < queue.size()) takeFitting();
    followLists(newIndex, listsBefore);
    lists_ = std::move(out);
    changed();
    normalizedAt_ = version_;
}

void Folder::followLists(const std::vector<size_t>& newIndex, const std::vector<size_t>& listsBefore) {
    const size_t oldCount = newIndex.size();
    // Kept lists in the file's order, keyed by their old place: a kept list standing before old
    // list i has key 2i, the one that list i becomes when it is dropped 2i + 1.
    std::vector<std::pair<size_t, KeptList>> lists;
    for (KeptList& k : keptLists_) {
        const size_t before = std::min(k.before, oldCount);
        lists.push_back({2 * before, {listsBefore[before], std::move(k.items)}});
    }
    // Kept items of a dropped list form a kept list in its place, in their order; items of no
    // list of this folder (the dock's) are left as they are.
    std::vector<KeptItem> stay;
    std::vector<std::pair<size_t, std::vector<KeptItem>>> orphans; // by old list index
    for (KeptItem& k : kept_) {
        if (k.list >= oldCount) {
            stay.push_back(std::move(k));
        } else if (newIndex[k.list] != SIZE_MAX) {
            k.list = newIndex[k.list];
            stay.push_back(std::move(k));
        } else {
            auto it = std::find_if(orphans.begin(), orphans.end(), [&](const auto& o) { return o.first == k.list; });
            if (it == orphans.end()) it = orphans.insert(orphans.end(), {k.list, {}});
            it->second.push_back(std::move(k));
        }
    }
    for (auto& [list, items] : orphans) {
        std::stable_sort(items.begin(), items.end(), [](const KeptItem& a, const KeptItem& b) { return a.index < b.index; });
        std::vector<Id> ids;
        for (KeptItem& k : items) ids.push_back(std::move(k.item));
        lists.push_back({2 * list + 1, {listsBefore[list], ns::array(std::move(ids))}});
    }
    std::stable_sort(lists.begin(), lists.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    keptLists_.clear();
    for (auto& [key, list] : lists) keptLists_.push_back(std::move(list));
    kept_ = std::move(stay);
}

} // namespace springboard
