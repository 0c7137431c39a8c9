/*
 * Keeps an ordered list of objects and answers the Objective-C messages for it. The constructor
 * and insert() refuse none, which is why comparing and describing can call straight into the
 * elements. Code that changes the vector through mutableItems() passes no such check and must keep
 * the rule itself. The free functions at the end adapt messages to the C++ methods, and the
 * registerClass() pair ties both to their selectors.
 */
#include "Array.h"

#include "String.h"

#include <algorithm>

namespace ns {

namespace {
// A count of 3 gives "[0 .. 2]"; zero has its own text because count - 1 would wrap to a huge
// number.
std::string bounds(size_t count) {
    return count ? "[0 .. " + std::to_string(count - 1) + "]" : "for empty array";
}
} // namespace

Array::Array(std::vector<Id> items) : items_(std::move(items)) {
    // The first none in the list decides the message: {a, none, b} raises for objects[1].
    for (size_t i = 0; i < items_.size(); ++i)
        if (!items_[i])
            objc::Exception::raise(objc::NSInvalidArgumentException,
                                   "*** -[NSArray initWithObjects:count:]: attempt to insert nil object from objects[" +
                                       std::to_string(i) + "]");
}

Array::~Array() {
    // The standard leaves open in which order a vector destroys its elements, so they are let go
    // here by hand.
    for (Id& item : items_) item = nullptr;
}

std::vector<Id> Array::retainedCopy(const std::vector<Id>& items) {
    std::vector<Id> out;
    out.reserve(items.size());
    for (const Id& item : items) out.push_back(item);
    return out;
}

// An object with no class set is named NSArray in messages.
std::string Array::className() const { return isa() ? isa()->name() : "NSArray"; }

void Array::raiseIndexBeyondBounds(std::string_view className, std::string_view selector, uint64_t index,
                                   size_t count) {
    objc::Exception::raise(objc::NSRangeException, "*** -[" + std::string(className) + " " + std::string(selector) +
                                                       "]: index " + std::to_string(index) + " beyond bounds " +
                                                       bounds(count));
}

Id Array::objectAt(size_t i) const {
    // The index is unsigned, so a negative one sent by a message arrives as a huge value and is
    // caught here too.
    if (i >= items_.size()) raiseIndexBeyondBounds(className(), "objectAtIndex:", i, items_.size());
    // The element returned is retained, so a walk by index writes to every element, and those of
    // a sorted list lie anywhere: at every 16th index the next 16 past the 32nd ahead are asked
    // for at once, so that their misses overlap (a sheet of 100,000 folders walks its sorted names
    // so).
    constexpr size_t ahead = 32, batch = 16;
    // At index 16 this asks for elements 48 to 63; the upper bound stops it at the end of the
    // list.
    if (i % batch == 0)
        for (size_t k = i + ahead; k < std::min(items_.size(), i + ahead + batch); ++k) __builtin_prefetch(items_[k].get(), 1);
    return items_[i];
}

bool Array::containsObject(const Id& o) const {
    return std::any_of(items_.begin(), items_.end(), [&](const Id& e) { return e->isEqual(o.get()); });
}

std::string Array::description() const {
    std::string out = "(";
    for (size_t i = 0; i < items_.size(); ++i) out += (i ? ", " : "") + items_[i]->description();
    return out + ")";
}

bool Array::isEqual(const Object* other) const {
    // The cast lets a mutable and an immutable array be equal, and turns a null or foreign object
    // into false.
    auto* a = dynamic_cast<const Array*>(other);
    // Equal counts make every index of the loop good for both lists.
    if (!a || a->items_.size() != items_.size()) return false;
    for (size_t i = 0; i < items_.size(); ++i)
        if (!items_[i]->isEqual(a->items_[i].get())) return false;
    return true;
}

// Since this goes through insert(), a none passed to addObject: is reported under
// insertObject:atIndex:.
void MutableArray::add(Id o) { insert(std::move(o), items_.size()); }

void MutableArray::insert(Id o, size_t index) {
    if (!o)
        objc::Exception::raise(objc::NSInvalidArgumentException,
                               "*** -[" + className() + " insertObject:atIndex:]: object cannot be nil");
    // An index equal to the count is allowed and appends.
    if (index > items_.size()) raiseIndexBeyondBounds(className(), "insertObject:atIndex:", index, items_.size());
    items_.insert(items_.begin() + static_cast<ptrdiff_t>(index), std::move(o));
}

void MutableArray::removeAt(size_t index) {
    // Unlike insert(), the count itself is refused: index 3 of three items reports range {3, 1}.
    if (index >= items_.size())
        objc::Exception::raise(objc::NSRangeException, "*** -[" + className() + " removeObjectsInRange:]: range {" +
                                                           std::to_string(index) + ", 1} extends beyond bounds " +
                                                           bounds(items_.size()));
    items_.erase(items_.begin() + static_cast<ptrdiff_t>(index));
}
void MutableArray::remove(const Id& o) {
    // The elements that stay keep their order; no match leaves the list as it was.
    std::erase_if(items_, [&](const Id& e) { return e->isEqual(o.get()); });
}

Ref<Array> array(std::vector<Id> items) { return objc::make<Array>(std::move(items)); }
Ref<MutableArray> mutableArray(std::vector<Id> items) { return objc::make<MutableArray>(std::move(items)); }

namespace {
using objc::Object;
using objc::Sel;
using objc::self;

Id arrayValueForKey(Object* o, Sel, Id key) {
    // Sends the key as a message to every element; a none result becomes the platform's null, here skipped.
    auto out = mutableArray();
    objc::Sel s = objc::sel(text(key));
    const std::vector<Id>& items = self<Array>(o)->items();
    // An upper bound: skipped results make the answer shorter, so its places need not match the
    // receiver's.
    out->mutableItems().reserve(items.size());
    for (const Id& item : items)
        if (Id v = objc::send<Id>(item, s)) out->add(std::move(v));
    return out;
}

Id arrayMutableCopy(Object* o, Sel) { return mutableArray(Array::retainedCopy(self<Array>(o)->items())); }
Id arrayCopy(Object* o, Sel) { return array(Array::retainedCopy(self<Array>(o)->items())); }
} // namespace

void Array::registerClass() {
    objc::define<Array>("NSArray", "NSObject")
        .method<&Array::count>("count")
        .method("objectAtIndex:", +[](Object* o, Sel, uint64_t i) -> Id { return self<Array>(o)->objectAt(i); })
        .method<&Array::firstObject>("firstObject")
        .method<&Array::lastObject>("lastObject")
        .method<&Array::containsObject>("containsObject:")
        .method("valueForKey:", &arrayValueForKey)
        .method("mutableCopy", &arrayMutableCopy)
        .method("copy", &arrayCopy);
}

void MutableArray::registerClass() {
    // With NSArray as superclass, copy is inherited, and a mutable array's copy is an immutable
    // one.
    objc::define<MutableArray>("NSMutableArray", "NSArray")
        .method<&MutableArray::add>("addObject:")
        .method<&MutableArray::insert>("insertObject:atIndex:")
        .method<&MutableArray::removeAt>("removeObjectAtIndex:")
        .method<&MutableArray::remove>("removeObject:");
}

} // namespace ns
