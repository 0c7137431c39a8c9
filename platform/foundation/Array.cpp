#include "Array.h"

#include <algorithm>

namespace ns {

bool Array::containsObject(const Id& o) const {
    return std::any_of(items_.begin(), items_.end(), [&](const Id& e) { return e->isEqual(o.get()); });
}

std::string Array::description() const {
    std::string out = "(";
    for (size_t i = 0; i < items_.size(); ++i) out += (i ? ", " : "") + items_[i]->description();
    return out + ")";
}

bool Array::isEqual(const Object* other) const {
    auto* a = dynamic_cast<const Array*>(other);
    if (!a || a->items_.size() != items_.size()) return false;
    for (size_t i = 0; i < items_.size(); ++i)
        if (!items_[i]->isEqual(a->items_[i].get())) return false;
    return true;
}

void MutableArray::add(Id o) {
    if (o) items_.push_back(std::move(o));
}
void MutableArray::insert(Id o, size_t index) {
    if (o) items_.insert(items_.begin() + static_cast<ptrdiff_t>(std::min(index, items_.size())), std::move(o));
}
void MutableArray::removeAt(size_t index) {
    if (index < items_.size()) items_.erase(items_.begin() + static_cast<ptrdiff_t>(index));
}
void MutableArray::remove(const Id& o) {
    std::erase_if(items_, [&](const Id& e) { return e->isEqual(o.get()); });
}

Ref<Array> array(std::vector<Id> items) { return objc::make<Array>(std::move(items)); }
Ref<MutableArray> mutableArray(std::vector<Id> items) { return objc::make<MutableArray>(std::move(items)); }

} // namespace ns
