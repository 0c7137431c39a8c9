// Registers the Foundation value classes with the runtime under the platform's names, so kind
// tests, class look-ups and messages work on them as on the platform.
#include "Array.h"
#include "ArraySorting.h"
#include "CharacterSet.h"
#include "Collation.h"
#include "Dictionary.h"
#include "Number.h"
#include "Set.h"
#include "String.h"
#include "StringCompare.h"
#include "StringReplacing.h"

namespace ns {

namespace {
using objc::Object;
using objc::Sel;

using objc::self;

Id description(Object* o, Sel) { return str(o->description()); }

Id arrayValueForKey(Object* o, Sel, Id key) {
    // Sends the key as a message to every element; a none result becomes the platform's null, here skipped.
    auto out = mutableArray();
    objc::Sel s = objc::sel(text(key));
    const std::vector<Id>& items = self<Array>(o)->items();
    out->mutableItems().reserve(items.size());
    for (const Id& item : items)
        if (Id v = objc::send<Id>(item, s)) out->add(std::move(v));
    return out;
}

[[noreturn]] void raiseNil(Object* o, const char* selector, const std::string& what) {
    objc::Exception::raise(objc::NSInvalidArgumentException,
                           "*** -[" + o->isa()->name() + " " + selector + "]: " + what);
}

Id arrayMutableCopy(Object* o, Sel) { return mutableArray(Array::retainedCopy(self<Array>(o)->items())); }
Id arrayCopy(Object* o, Sel) { return array(Array::retainedCopy(self<Array>(o)->items())); }

[[maybe_unused]] const bool registered = [] {
    using objc::define;
    objc::extend("NSObject").method("description", &description);

    define<String>("NSString", "NSObject")
        .method<&String::isEqualToString>("isEqualToString:")
        .method<&String::length>("length")
        .method<&String::integerValue>("integerValue")
        .method<&String::intValue>("intValue")
        .method<&String::floatValue>("floatValue")
        .method<&String::doubleValue>("doubleValue")
        .method<&String::boolValue>("boolValue")
        .method<&String::containsString>("containsString:")
        .method("localizedCaseInsensitiveCompare:", &localizedCaseInsensitiveCompare)
        .method("compare:", &compareStrings)
        .method("compare:options:", &compareOptions)
        .method("stringByReplacingOccurrencesOfString:withString:", &stringByReplacingOccurrences);

    define<Number>("NSNumber", "NSObject")
        .method<&Number::boolValue>("boolValue")
        .method<&Number::integerValue>("integerValue")
        .method<&Number::unsignedValue>("unsignedIntegerValue")
        .method<&Number::doubleValue>("doubleValue")
        .method("stringValue", +[](Object* o, Sel) -> Id { return str(self<Number>(o)->stringValue()); })
        .classMethod<&boolean>("numberWithBool:")
        .classMethod<&integer>("numberWithInteger:");

    define<Array>("NSArray", "NSObject")
        .method<&Array::count>("count")
        .method("objectAtIndex:", +[](Object* o, Sel, uint64_t i) -> Id { return self<Array>(o)->objectAt(i); })
        .method<&Array::firstObject>("firstObject")
        .method<&Array::lastObject>("lastObject")
        .method<&Array::containsObject>("containsObject:")
        .method("valueForKey:", &arrayValueForKey)
        .method("mutableCopy", &arrayMutableCopy)
        .method("copy", &arrayCopy);
    define<MutableArray>("NSMutableArray", "NSArray")
        .method<&MutableArray::add>("addObject:")
        .method<&MutableArray::insert>("insertObject:atIndex:")
        .method<&MutableArray::removeAt>("removeObjectAtIndex:")
        .method<&MutableArray::remove>("removeObject:");

    define<Dictionary>("NSDictionary", "NSObject")
        .method<&Dictionary::count>("count")
        .method("objectForKey:", +[](Object* o, Sel, Id k) -> Id { return self<Dictionary>(o)->objectForKey(text(k)); })
        .method("allKeys", +[](Object* o, Sel) -> Id {
            auto keys = mutableArray();
            for (auto& [k, v] : self<Dictionary>(o)->entries()) keys->add(str(k));
            return keys;
        });
    // The messages take none for neither key nor object: that is removeObjectForKey:'s work.
    define<MutableDictionary>("NSMutableDictionary", "NSDictionary")
        .method("setObject:forKey:", +[](Object* o, Sel, Id v, Id k) {
            if (!k) raiseNil(o, "setObject:forKey:", "key cannot be nil");
            if (!v) raiseNil(o, "setObject:forKey:", "object cannot be nil (key: " + k->description() + ")");
            self<MutableDictionary>(o)->set(text(k), v);
        })
        .method("removeObjectForKey:", +[](Object* o, Sel, Id k) {
            if (!k) raiseNil(o, "removeObjectForKey:", "key cannot be nil");
            self<MutableDictionary>(o)->remove(text(k));
        });

    define<Set>("NSSet", "NSObject")
        .method<&Set::count>("count")
        .method("allObjects", +[](Object* o, Sel) -> Id { return array(self<Set>(o)->allObjects()); })
        .method<&Set::containsObject>("containsObject:");
    define<MutableSet>("NSMutableSet", "NSSet")
        .method<&MutableSet::add>("addObject:")
        .method<&MutableSet::remove>("removeObject:");
    ArraySorting::registerMethods();
    CharacterSet::registerClass();
    return true;
}();
} // namespace

} // namespace ns
