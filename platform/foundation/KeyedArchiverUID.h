#pragma once
// The platform's keyed-archiver UID (__NSCFKeyedArchiverUID): an object reference inside an
// archive, a type of its own in binary property lists and a { CF$UID = n; } dictionary in XML.
// Kept so that an archive stored in a domain survives a rewrite of the domain.
#include "objc/objc.h"

#include <cstdint>
#include <string>

namespace ns {

using objc::Id;
using objc::Ref;

class KeyedArchiverUID : public objc::Object {
public:
    static void registerClass();
    KeyedArchiverUID() = default;
    explicit KeyedArchiverUID(uint64_t value) : value_(value) {}

    uint64_t value() const noexcept { return value_; }
    std::string description() const override;
    bool isEqual(const Object* other) const override;
    size_t hash() const override { return std::hash<uint64_t>{}(value_); }

private:
    uint64_t value_ = 0;
};

Ref<KeyedArchiverUID> keyedArchiverUID(uint64_t value);

} // namespace ns
