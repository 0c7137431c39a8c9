#include "ArraySorting.h"

#include "Collation.h"
#include "String.h"

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

namespace ns {

namespace {
using objc::Object;
using objc::Sel;

constexpr int64_t orderedAscending = -1;

// Whether every element answers the selector with Foundation's own string collation.
bool allRunStockCollation(const std::vector<Id>& items, Sel comparator) {
    static const Sel collating = objc::sel("localizedCaseInsensitiveCompare:");
    if (comparator != collating) return false;
    const auto stock = reinterpret_cast<objc::Imp>(&localizedCaseInsensitiveCompare);
    const objc::Class* checked = nullptr; // elements mostly share one class: look it up once
    for (const Id& e : items) {
        if (!e) return false;
        const objc::Class* cls = e->isa();
        if (cls == checked) continue;
        const objc::Method* m = objc::Runtime::findMethod(cls, comparator);
        if (!m || m->imp.load(std::memory_order_acquire) != stock) return false;
        checked = cls;
    }
    return true;
}

std::vector<Id> sortedByCollationKeys(const std::vector<Id>& items) {
    std::vector<std::string_view> texts;
    texts.reserve(items.size());
    for (const Id& e : items) texts.push_back(static_cast<const String*>(e.get())->utf8());
    const std::vector<std::string> keys = Collation::sortKeys(texts);
    std::vector<uint32_t> order(items.size());
    for (uint32_t i = 0; i < order.size(); ++i) order[i] = i;
    std::stable_sort(order.begin(), order.end(), [&keys](uint32_t a, uint32_t b) { return keys[a] < keys[b]; });
    std::vector<Id> out;
    out.reserve(items.size());
    for (uint32_t i : order) out.push_back(items[i]);
    return out;
}

Id sortedArrayUsingSelectorMethod(Object* o, Sel, Sel comparator) {
    return ArraySorting::sortedUsingSelector(*objc::self<Array>(o), comparator);
}
} // namespace

Ref<Array> ArraySorting::sortedUsingSelector(const Array& array, objc::Sel comparator) {
    const std::vector<Id>& items = array.items();
    if (allRunStockCollation(items, comparator)) return ns::array(sortedByCollationKeys(items));
    std::vector<Id> out = items;
    std::stable_sort(out.begin(), out.end(), [comparator](const Id& a, const Id& b) {
        return objc::send<int64_t>(a, comparator, b) == orderedAscending;
    });
    return ns::array(std::move(out));
}

void ArraySorting::registerMethods() {
    objc::ClassBuilder(objc::getClass("NSArray")).method("sortedArrayUsingSelector:", &sortedArrayUsingSelectorMethod);
}

} // namespace ns
