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

// Whether every element is a string that answers the selector with Foundation's own collation.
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
        if (!m || m->imp.load(std::memory_order_acquire) != stock || !dynamic_cast<const String*>(e.get())) return false;
        checked = cls;
    }
    return true;
}

// One element to sort: the first sixteen bytes of its key as two numbers, so that most
// comparisons stay within the array being sorted instead of reaching for each key where it lies
// (names that share a first word still differ there).
struct KeyedElement {
    uint64_t head[2];
    std::string_view key;
    size_t index;
};

uint64_t bigEndianAt(std::string_view key, size_t from) {
    uint64_t n = 0;
    for (size_t i = from; i < from + sizeof n; ++i) n = n << 8 | (i < key.size() ? static_cast<unsigned char>(key[i]) : 0u);
    return n;
}

// The keys' byte order, and the list's order between equal keys: the order a stable sort by the
// comparison gives.
bool keyedBefore(const KeyedElement& a, const KeyedElement& b) {
    if (a.head[0] != b.head[0]) return a.head[0] < b.head[0];
    if (a.head[1] != b.head[1]) return a.head[1] < b.head[1];
    if (int c = a.key.compare(b.key)) return c < 0;
    return a.index < b.index;
}

// The elements' indices in the order of their collation keys. Every element is reached in the
// list's order, mostly the order the strings lie in memory: in the sorted order each would be a
// jump to another place.
std::vector<size_t> collationOrder(const std::vector<Id>& items) {
    std::vector<const String*> strings;
    strings.reserve(items.size());
    for (const Id& e : items) strings.push_back(static_cast<const String*>(e.get()));
    const std::vector<std::string_view> keys = Collation::keptSortKeys(strings);
    std::vector<KeyedElement> keyed;
    keyed.reserve(items.size());
    for (size_t i = 0; i < keys.size(); ++i) keyed.push_back({{bigEndianAt(keys[i], 0), bigEndianAt(keys[i], 8)}, keys[i], i});
    std::sort(keyed.begin(), keyed.end(), keyedBefore);
    std::vector<size_t> order;
    order.reserve(keyed.size());
    for (const KeyedElement& k : keyed) order.push_back(k.index);
    return order;
}

// The elements moved into that order: no element is counted or even reached.
std::vector<Id> permuted(std::vector<Id> items, const std::vector<size_t>& order) {
    std::vector<Id> out;
    out.reserve(items.size());
    for (size_t i : order) out.push_back(std::move(items[i]));
    return out;
}

// The comparison sent, on a copy: what it raises, or does to the array, leaves the order unharmed.
std::vector<Id> sortedBySending(std::vector<Id> items, Sel comparator) {
    std::stable_sort(items.begin(), items.end(), [comparator](const Id& a, const Id& b) {
        return objc::send<int64_t>(a, comparator, b) == orderedAscending;
    });
    return items;
}

Id sortedArrayUsingSelectorMethod(Object* o, Sel, Sel comparator) {
    return ArraySorting::sortedUsingSelector(*objc::self<Array>(o), comparator);
}
void sortUsingSelectorMethod(Object* o, Sel, Sel comparator) {
    ArraySorting::sortUsingSelector(*objc::self<MutableArray>(o), comparator);
}
} // namespace

Ref<Array> ArraySorting::sortedUsingSelector(const Array& array, objc::Sel comparator) {
    const std::vector<Id>& items = array.items();
    // The copy counts each element in the list's order; the sorted order only moves them.
    if (allRunStockCollation(items, comparator)) return ns::array(permuted(items, collationOrder(items)));
    return ns::array(sortedBySending(items, comparator));
}

void ArraySorting::sortUsingSelector(MutableArray& array, objc::Sel comparator) {
    std::vector<Id>& items = array.mutableItems();
    if (allRunStockCollation(items, comparator)) {
        std::vector<size_t> order = collationOrder(items);
        items = permuted(std::move(items), order);
        return;
    }
    items = sortedBySending(items, comparator);
}

void ArraySorting::registerMethods() {
    objc::ClassBuilder(objc::getClass("NSArray")).method("sortedArrayUsingSelector:", &sortedArrayUsingSelectorMethod);
    objc::ClassBuilder(objc::getClass("NSMutableArray")).method("sortUsingSelector:", &sortUsingSelectorMethod);
}

} // namespace ns
