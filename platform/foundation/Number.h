/*
 * Keeps one value under a kind tag that the constructor chooses; the tag tells every accessor
 * whether i_ or d_ holds the value.
 */
#pragma once
// NSNumber: a boolean, a signed or unsigned 64-bit integer, or a double.
#include "objc/objc.h"

#include <cstdint>
#include <string>

namespace ns {

using objc::Id;
using objc::Ref;

class Number : public objc::Object {
public:
    static void registerClass();
    enum class Kind { Bool, Int, UInt, Double };
    Number() = default;
    explicit Number(bool b) : kind_(Kind::Bool), i_(b) {}
    explicit Number(int64_t i) : kind_(Kind::Int), i_(i) {}
    // The unsigned bits are kept in the signed field, so UINT64_MAX is stored as -1; readers must
    // check the kind and cast back.
    explicit Number(uint64_t u) : kind_(Kind::UInt), i_(static_cast<int64_t>(u)) {}
    explicit Number(double d) : kind_(Kind::Double), d_(d) {}

    Kind kind() const noexcept { return kind_; }
    bool isBool() const noexcept { return kind_ == Kind::Bool; }
    bool boolValue() const noexcept { return kind_ == Kind::Double ? d_ != 0.0 : i_ != 0; }
    int64_t integerValue() const noexcept;
    uint64_t unsignedValue() const noexcept;
    double doubleValue() const noexcept;
    std::string stringValue() const;
    std::string description() const override { return stringValue(); }
    bool isEqual(const Object* other) const override;
    // Hashes the double form because isEqual compares across kinds: integer 1 and real 1.0 are
    // equal and must share a hash.
    size_t hash() const override { return std::hash<double>{}(doubleValue()); }

private:
    Kind kind_ = Kind::Int;
    int64_t i_ = 0;
    double d_ = 0.0;
};

Ref<Number> boolean(bool b);
Ref<Number> integer(int64_t i);
Ref<Number> unsignedInteger(uint64_t u);
Ref<Number> real(double d);

} // namespace ns
