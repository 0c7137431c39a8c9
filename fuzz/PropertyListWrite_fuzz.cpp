// libFuzzer entry point: a value built from the input is either refused by the property-list
// writer with a reason, or written in both forms and read back as the same value (text with its
// malformed UTF-8 replaced, as the writer stores it). The builder reaches every limit the writer
// checks: deep nesting, shared objects that expand past the object limit, text larger than a
// file may be, NUL characters and keys that are the same once repaired.
#include "foundation/Array.h"
#include "foundation/Dictionary.h"
#include "foundation/Number.h"
#include "foundation/PropertyList.h"
#include "foundation/String.h"
#include "foundation/Utf8.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace {

using objc::Id;

class ValueBuilder {
public:
    explicit ValueBuilder(FuzzedDataProvider& in) : in_(in) {}

    Id build(int level) {
        if (in_.remaining_bytes() == 0 || level > 80) return ns::integer(0);
        Id v = one(level);
        built_.push_back(v);
        return v;
    }

private:
    Id one(int level) {
        switch (in_.ConsumeIntegralInRange<int>(0, 11)) {
        case 0: return ns::boolean(in_.ConsumeBool());
        case 1: return ns::integer(in_.ConsumeIntegral<int64_t>());
        case 2: return ns::unsignedInteger(in_.ConsumeIntegral<uint64_t>());
        case 3: {
            uint64_t bits = in_.ConsumeIntegral<uint64_t>();
            double d;
            std::memcpy(&d, &bits, sizeof d);
            return ns::real(d);
        }
        case 4: return ns::str(in_.ConsumeRandomLengthString(64)); // any bytes: malformed UTF-8, NULs
        case 5: { // text near the file's size limit, distinct so the writer cannot share it
            const size_t n = in_.ConsumeIntegralInRange<size_t>(0, ns::PropertyList::maxFileSize + 64);
            return ns::str(std::string(n, static_cast<char>(in_.ConsumeIntegralInRange<int>('a', 'z'))));
        }
        case 6: case 7: {
            std::vector<Id> items;
            const size_t n = in_.ConsumeIntegralInRange<size_t>(0, 8);
            for (size_t k = 0; k < n && in_.remaining_bytes(); ++k) items.push_back(build(level + 1));
            return ns::array(std::move(items));
        }
        case 8: case 9: {
            ns::Dictionary::Map m;
            const size_t n = in_.ConsumeIntegralInRange<size_t>(0, 8);
            for (size_t k = 0; k < n && in_.remaining_bytes(); ++k) {
                std::string key = in_.ConsumeRandomLengthString(16);
                m[key] = build(level + 1);
            }
            return ns::dictionary(std::move(m));
        }
        case 10: { // one object referred to many times
            if (built_.empty()) return ns::array();
            const Id shared = built_[in_.ConsumeIntegralInRange<size_t>(0, built_.size() - 1)];
            return ns::array(std::vector<Id>(in_.ConsumeIntegralInRange<size_t>(1, 600), shared));
        }
        default: { // nesting around the depth limit
            Id v = build(level + 1);
            const int wraps = in_.ConsumeIntegralInRange<int>(0, ns::PropertyList::maxDepth + 2);
            for (int k = 0; k < wraps; ++k) v = ns::array({v});
            return v;
        }
        }
    }

    FuzzedDataProvider& in_;
    std::vector<Id> built_;
};

bool isInteger(const ns::Number& n) { return n.kind() == ns::Number::Kind::Int || n.kind() == ns::Number::Kind::UInt; }

// The value the writer was given, against what its reader gave back.
bool sameAsWritten(const Id& written, const Id& read) {
    if (auto s = objc::cast<ns::String>(written)) {
        auto r = objc::cast<ns::String>(read);
        return r && r->utf8() == ns::Utf8::valid(s->utf8());
    }
    if (auto n = objc::cast<ns::Number>(written)) {
        auto r = objc::cast<ns::Number>(read);
        if (!r) return false;
        if (n->kind() == ns::Number::Kind::Bool) return r->kind() == ns::Number::Kind::Bool && r->boolValue() == n->boolValue();
        if (isInteger(*n)) {
            if (!isInteger(*r)) return false;
            const bool negative = n->kind() == ns::Number::Kind::Int && n->integerValue() < 0;
            const bool readNegative = r->kind() == ns::Number::Kind::Int && r->integerValue() < 0;
            return negative == readNegative && n->unsignedValue() == r->unsignedValue();
        }
        if (r->kind() != ns::Number::Kind::Double) return false;
        const double a = n->doubleValue(), b = r->doubleValue();
        return (std::isnan(a) && std::isnan(b)) || std::memcmp(&a, &b, sizeof a) == 0;
    }
    if (auto a = objc::cast<ns::Array>(written)) {
        auto r = objc::cast<ns::Array>(read);
        if (!r || r->count() != a->count()) return false;
        for (size_t k = 0; k < a->count(); ++k)
            if (!sameAsWritten(a->items()[k], r->items()[k])) return false;
        return true;
    }
    if (auto d = objc::cast<ns::Dictionary>(written)) {
        auto r = objc::cast<ns::Dictionary>(read);
        if (!r || r->count() != d->count()) return false;
        for (const auto& [key, value] : d->entries())
            if (!sameAsWritten(value, r->objectForKey(ns::Utf8::valid(key)))) return false;
        return true;
    }
    return false;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzedDataProvider in(data, size);
    const bool xmlFirst = in.ConsumeBool();
    const Id value = ValueBuilder(in).build(0);
    for (bool xml : {xmlFirst, !xmlFirst}) {
        std::string error;
        const std::string bytes = ns::PropertyList::serialize(value, xml, &error);
        if (bytes.empty()) {
            if (error.empty()) __builtin_trap(); // a refusal always says why
            continue;
        }
        const auto back = ns::PropertyList::parse(bytes);
        if (!back.value) __builtin_trap();                       // written, but unreadable
        if (!sameAsWritten(value, back.value)) __builtin_trap(); // read back, but changed
    }
    return 0;
}
