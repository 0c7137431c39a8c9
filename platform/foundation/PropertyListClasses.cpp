// Registers the property-list value classes that are not numbers, strings or collections
// (data, dates, archive UIDs) under the platform's names.
#include "Data.h"
#include "Date.h"
#include "KeyedArchiverUID.h"
#include "String.h"

namespace ns {

namespace {
using objc::Object;
using objc::Sel;
using objc::self;

[[maybe_unused]] const bool registered = [] {
    using objc::define;
    define<Data>("NSData", "NSObject").method<&Data::length>("length");
    define<Date>("NSDate", "NSObject")
        .method<&Date::timeIntervalSinceReferenceDate>("timeIntervalSinceReferenceDate")
        .method<&Date::timeIntervalSince1970>("timeIntervalSince1970")
        .classMethod("dateWithTimeIntervalSinceReferenceDate:", +[](Object*, Sel, double s) -> Id { return date(s); });
    define<KeyedArchiverUID>("__NSCFKeyedArchiverUID", "NSObject")
        .method("value", +[](Object* o, Sel) -> uint64_t { return self<KeyedArchiverUID>(o)->value(); });
    return true;
}();
} // namespace

} // namespace ns
