#include "ArraySorting.h"

#include "Collation.h"
#include "String.h"

#include <algorithm>
#include <cstring>
#include <limits>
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
    // Positions in the sort are 32-bit; a list longer than that is sorted by sending.
    if (items.size() > std::numeric_limits<uint32_t>::max()) return false;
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

// One element to sort: the first sixteen bytes of its key as one number, so that most
// comparisons stay within the array being sorted and take one compare, and where the rest of
// its key lies in one run of all the keys' rests, so that the others reach nearby bytes instead
// of each key where its string keeps it (names that share a first word differ only there).
struct KeyedElement {
    unsigned __int128 head;
    uint64_t restAt; // in the run of rests
    uint32_t length; // of the whole key (a key is at most 2^31 bytes)
    uint32_t index;  // in the list
};
constexpr size_t headBytes = sizeof(KeyedElement::head);

// The key's first bytes, most significant first, padded with zeros.
unsigned __int128 headOf(std::string_view key) {
    unsigned char bytes[headBytes] = {};
    std::memcpy(bytes, key.data(), std::min(key.size(), headBytes));
    unsigned __int128 n = 0;
    for (unsigned char b : bytes) n = n << 8 | b;
    return n;
}

// The keys' byte order, and the list's order between equal keys: the order a stable sort by the
// comparison gives. Equal heads mean equal first bytes, up to the shorter key's end when one is
// shorter than the head: then the shorter key is a prefix of the other.
struct KeyedBefore {
    const char* rests;
    bool operator()(const KeyedElement& a, const KeyedElement& b) const {
        if (a.head != b.head) return a.head < b.head;
        const std::string_view restA(rests + a.restAt, a.length > headBytes ? a.length - headBytes : 0);
        const std::string_view restB(rests + b.restAt, b.length > headBytes ? b.length - headBytes : 0);
        if (int c = restA.compare(restB)) return c < 0;
        if (a.length != b.length) return a.length < b.length;
        return a.index < b.index;
    }
};

// Byte `at` of a head, 0 the most significant.
unsigned headByte(unsigned __int128 head, size_t at) { return static_cast<unsigned>(head >> (8 * (headBytes - 1 - at))) & 0xff; }

// How many leading bytes two heads share (headBytes when they are equal).
size_t sharedHeadBytes(unsigned __int128 a, unsigned __int128 b) {
    const unsigned __int128 differ = a ^ b;
    const auto high = static_cast<uint64_t>(differ >> 64), low = static_cast<uint64_t>(differ);
    if (high) return static_cast<size_t>(__builtin_clzll(high)) / 8;
    if (low) return 8 + static_cast<size_t>(__builtin_clzll(low)) / 8;
    return headBytes;
}

// Below this many elements a comparison sort beats another pass over them; a whole list below
// radixFrom sorts faster by comparison alone (1,000 names: 78.5 against 80.6 µs).
constexpr size_t radixCutoff = 64;
constexpr size_t radixFrom = 4096;

// Sorts [first, last), whose heads share their first `shared` bytes, by the heads' bytes from
// the most significant on (one pass places every element by one byte, with no comparison and so
// no mispredicted branch), and small runs and runs of equal heads by the whole comparison.
// Names share long runs of bytes (a first word, a space), so the bytes every head of a run shares
// are found in one pass and skipped together.
void sortByHeads(KeyedElement* first, KeyedElement* last, size_t shared, const KeyedBefore& before) {
    const size_t n = static_cast<size_t>(last - first);
    if (n < radixCutoff) {
        std::sort(first, last, before);
        return;
    }
    size_t common = headBytes;
    for (const KeyedElement* e = first + 1; e != last && common > shared; ++e)
        common = std::min(common, sharedHeadBytes(first->head, e->head));
    if (common == headBytes) { // every head the same: the rests decide
        std::sort(first, last, before);
        return;
    }
    // Only the byte values between the lowest and the highest are walked: most runs take a few
    // (digits, letters), and a run of a hundred names should not pay for all 256.
    uint32_t sizes[256] = {};
    unsigned lowest = 255, highest = 0;
    for (const KeyedElement* e = first; e != last; ++e) {
        const unsigned b = headByte(e->head, common);
        ++sizes[b];
        lowest = std::min(lowest, b);
        highest = std::max(highest, b);
    }
    uint32_t next[256], end[256]; // where each byte's run fills next, and where it ends
    for (unsigned b = lowest, sum = 0; b <= highest; ++b) {
        next[b] = sum;
        sum += sizes[b];
        end[b] = sum;
    }
    // Each element is moved straight into its byte's run, following the cycle of places it
    // starts, in place: a second buffer would be megabytes for a long list, which the heap gives
    // back to the system after each sort and faults in again for the next.
    for (unsigned b = lowest; b <= highest; ++b) {
        while (next[b] < end[b]) {
            KeyedElement moving = first[next[b]];
            for (unsigned d = headByte(moving.head, common); d != b; d = headByte(moving.head, common))
                std::swap(moving, first[next[d]++]);
            first[next[b]++] = moving;
        }
    }
    KeyedElement* run = first;
    for (unsigned b = lowest; b <= highest; run += sizes[b], ++b)
        if (sizes[b] > 1) sortByHeads(run, run + sizes[b], common + 1, before);
}

// The elements sorted by their collation keys. Every element is reached in the list's order,
// mostly the order the strings lie in memory: in the sorted order each would be a jump to
// another place.
std::vector<KeyedElement> collationOrder(const std::vector<Id>& items) {
    std::vector<const String*> strings;
    strings.reserve(items.size());
    for (const Id& e : items) strings.push_back(static_cast<const String*>(e.get()));
    std::vector<KeyedElement> keyed;
    keyed.reserve(items.size());
    // The rests' run grows as the keys come (most keys are short: a word or two beyond the head).
    std::string rests;
    rests.reserve(items.size() * headBytes);
    Collation::withKeptSortKeys(strings, [&](size_t i, std::string_view key) {
        keyed.push_back({headOf(key), rests.size(), static_cast<uint32_t>(key.size()), static_cast<uint32_t>(i)});
        if (key.size() > headBytes) rests.append(key.substr(headBytes));
    });
    if (keyed.size() < radixFrom) {
        std::sort(keyed.begin(), keyed.end(), KeyedBefore{rests.data()});
        return keyed;
    }
    sortByHeads(keyed.data(), keyed.data() + keyed.size(), 0, KeyedBefore{rests.data()});
    return keyed;
}

// The elements moved into that order: no element is counted or even reached.
std::vector<Id> permuted(std::vector<Id> items, const std::vector<KeyedElement>& order) {
    std::vector<Id> out;
    out.reserve(items.size());
    for (const KeyedElement& k : order) out.push_back(std::move(items[k.index]));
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
        const std::vector<KeyedElement> order = collationOrder(items);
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
