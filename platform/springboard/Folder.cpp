#include "Folder.h"

#include "FolderIcon.h"

#include "foundation/Array.h"
#include "foundation/String.h"

namespace springboard {

void Folder::registerClass() {
    objc::define<Folder>("SBFolder", "NSObject")
        .property<&Folder::displayName, &Folder::setDisplayName>("displayName")
        .method<&Folder::icon>("icon")
        .method<&Folder::listsObject>("lists")
        .method<&Folder::iconCount>("iconCount");
}

Ref<Folder> Folder::make(std::string name) {
    auto f = objc::make<Folder>();
    f->name_ = std::move(name);
    f->icon_ = objc::make<FolderIcon>(f);
    return f;
}

Id Folder::displayName() const { return ns::str(name_); }
void Folder::setDisplayName(Id name) { name_ = ns::text(name); }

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
                l.erase(it);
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
    for (List& l : lists_)
        if (slotsOf(l) + icon->slots() <= static_cast<int>(listCapacity())) {
            l.push_back(std::move(icon));
            return;
        }
    lists_.push_back({std::move(icon)});
}

void Folder::normalize() {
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
        if (end == head) return;
        out.emplace_back(std::make_move_iterator(queue.begin() + static_cast<long>(head)),
                         std::make_move_iterator(queue.begin() + static_cast<long>(end)));
        head = end;
    };
    for (List& l : lists_) {
        if (head == queue.size()) {
            queue.clear();
            head = 0;
        }
        queue.insert(queue.end(), std::make_move_iterator(l.begin()), std::make_move_iterator(l.end()));
        takeFitting();
    }
    while (head < queue.size()) takeFitting();
    lists_ = std::move(out);
}

} // namespace springboard
