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
    for (const Id& e : self<Array>(o)->items()) out->add(objc::send<Id>(e, s));
    return out;
}

Id arrayMutableCopy(Object* o, Sel) { return mutableArray(self<Array>(o)->items()); }
Id arrayCopy(Object* o, Sel) { return array(self<Array>(o)->items()); }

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
        .method("objectAtIndex:", +[](Object* o, Sel, uint64_t i) -> Id {
            Array* a = self<Array>(o);
            if (i >= a->count())
                objc::Runtime::fatal("-[NSArray objectAtIndex:]: index " + std::to_string(i) + " beyond bounds");
            return a->objectAt(i);
        })
        .method("firstObject", +[](Object* o, Sel) -> Id { return self<Array>(o)->objectAt(0); })
        .method("lastObject", +[](Object* o, Sel) -> Id {
            Array* a = self<Array>(o);
            return a->count() ? a->objectAt(a->count() - 1) : Id();
        })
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
    define<MutableDictionary>("NSMutableDictionary", "NSDictionary")
        .method("setObject:forKey:", +[](Object* o, Sel, Id v, Id k) { self<MutableDictionary>(o)->set(text(k), v); })
        .method("removeObjectForKey:", +[](Object* o, Sel, Id k) { self<MutableDictionary>(o)->remove(text(k)); });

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
