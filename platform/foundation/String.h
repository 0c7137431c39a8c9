#pragma once
// NSString: immutable UTF-8 text. A none string (an absent Id) and an empty string are different values.
//
// Strings lie in a slab pool (ns::SlabPool), beside the strings made before them: the names a
// layout load gives its folders then share a few pages, and a walk over them in any order (a
// sorted sheet of every folder) reaches few pages instead of one per name.
#include "objc/objc.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace ns {

using objc::Id;
using objc::Ref;

class CollationKey;

class String : public objc::Object {
public:
    static void registerClass();
    String() = default;
    explicit String(std::string text) : text_(std::move(text)) {}
    ~String() override;

    const std::string& utf8() const noexcept { return text_; }
    std::string description() const override { return text_; }
    bool isEqual(const Object* other) const override;
    size_t hash() const override { return std::hash<std::string>{}(text_); }

    bool isEqualToString(const Id& other) const;
    // Length in UTF-16 code units, as the platform counts; an NSUInteger, as the platform's.
    uint64_t length() const;
    // The platform's number readings of the text's start (see Foundation values in the notes).
    int64_t integerValue() const;
    // integerValue within 32 bits: beyond them, the nearest limit.
    int32_t intValue() const;
    float floatValue() const;
    double doubleValue() const;
    bool boolValue() const;
    bool containsString(const Id& other) const;

    static void* operator new(size_t size);
    static void operator delete(void* block, size_t size) noexcept;

private:
    friend class CollationKeys; // the keys sorts made of the text: Foundation's own (CollationKeys.h)
    std::string text_;
    mutable std::atomic<const CollationKey*> collationKeys_{nullptr};
};

// A new string object holding the text.
Ref<String> str(std::string text);
// The text of a string object; empty when o is none or not a string.
std::string text(const Id& o);
// True when o is a string equal to the text.
bool equals(const Id& o, std::string_view text);

} // namespace ns
