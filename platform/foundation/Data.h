#pragma once
// NSData: an immutable run of bytes, as property lists hold them.
#include "objc/objc.h"

#include <string>

namespace ns {

using objc::Id;
using objc::Ref;

class Data : public objc::Object {
public:
    static void registerClass();
    Data() = default;
    explicit Data(std::string bytes) : bytes_(std::move(bytes)) {}

    const std::string& bytes() const noexcept { return bytes_; }
    uint64_t length() const noexcept { return bytes_.size(); }
    // "{length = 3, bytes = 0x000102}", as the platform describes short data.
    std::string description() const override;
    bool isEqual(const Object* other) const override;
    size_t hash() const override { return std::hash<std::string>{}(bytes_); }

private:
    std::string bytes_;
};

Ref<Data> data(std::string bytes);

} // namespace ns
