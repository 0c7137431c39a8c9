/*
 * Reads a stored number back as signed, unsigned, floating or text, branching on its kind, and
 * registers the class with the Objective-C runtime. Integer kinds are returned from their 64 bits
 * directly, while doubles are clamped first.
 */
#include "Number.h"

#include "String.h"

#include <cmath>
#include <cstdio>

namespace ns {

int64_t Number::integerValue() const noexcept {
    if (kind_ != Kind::Double) return i_;
    if (std::isnan(d_)) return 0;
    // Casting an out-of-range double to an integer is undefined, so both ends are clamped first.
    // The bound is 2^63, one above INT64_MAX, which a double cannot hold exactly; 1e19 gives
    // INT64_MAX.
    if (d_ >= 9.2233720368547758e18) return INT64_MAX;
    if (d_ <= -9.2233720368547758e18) return INT64_MIN;
    return static_cast<int64_t>(d_);
}

uint64_t Number::unsignedValue() const noexcept {
    if (kind_ != Kind::Double) return static_cast<uint64_t>(i_);
    // The zero test comes first, so -1.5 and NaN both give 0 and the cast sees only values between
    // 0 and 2^64.
    return d_ <= 0 || std::isnan(d_) ? 0 : d_ >= 1.8446744073709552e19 ? UINT64_MAX : static_cast<uint64_t>(d_);
}

double Number::doubleValue() const noexcept {
    switch (kind_) {
    case Kind::Double: return d_;
    case Kind::UInt: return static_cast<double>(static_cast<uint64_t>(i_));
    default: return static_cast<double>(i_);
    }
}

std::string Number::stringValue() const {
    char buf[64];
    switch (kind_) {
    case Kind::Bool:
    case Kind::Int: std::snprintf(buf, sizeof buf, "%lld", static_cast<long long>(i_)); break;
    case Kind::UInt: std::snprintf(buf, sizeof buf, "%llu", static_cast<unsigned long long>(i_)); break;
    // Seventeen significant digits are enough to read the same double back; 0.1 is written as
    // 0.10000000000000001.
    case Kind::Double: std::snprintf(buf, sizeof buf, "%.17g", d_); break;
    }
    return buf;
}

bool Number::isEqual(const Object* other) const {
    auto* n = dynamic_cast<const Number*>(other);
    if (!n) return false;
    if (kind_ != Kind::Double && n->kind_ != Kind::Double) return i_ == n->i_;
    // With a double on either side both are compared as doubles, so integer 1 equals real 1.0.
    return doubleValue() == n->doubleValue();
}

Ref<Number> boolean(bool b) { return objc::make<Number>(b); }
Ref<Number> integer(int64_t i) { return objc::make<Number>(i); }
Ref<Number> unsignedInteger(uint64_t u) { return objc::make<Number>(u); }
Ref<Number> real(double d) { return objc::make<Number>(d); }

void Number::registerClass() {
    using objc::Object;
    using objc::Sel;
    objc::define<Number>("NSNumber", "NSObject")
        .method<&Number::boolValue>("boolValue")
        .method<&Number::integerValue>("integerValue")
        .method<&Number::unsignedValue>("unsignedIntegerValue")
        .method<&Number::doubleValue>("doubleValue")
        .method("stringValue", +[](Object* o, Sel) -> Id { return str(objc::self<Number>(o)->stringValue()); })
        .classMethod<&boolean>("numberWithBool:")
        .classMethod<&integer>("numberWithInteger:");
}

} // namespace ns
