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

class String : public objc::Object {
public:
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

    // The text's collation key as one collator made it (see Collation::keptSortKeys). The text
    // never changes, so a key once made stays right for as long as the string lives: sorting the
    // same strings again compares kept keys. Keys of collators replaced since stay behind the
    // newest one until the string goes, so a reader never holds a freed key.
    class CollationKey {
    public:
        // One allocation holding the bytes; freed with the string that keeps it, or by destroy().
        static CollationKey* make(uint64_t collator, const CollationKey* older, std::string_view bytes);
        static void destroy(const CollationKey* key) noexcept;

        uint64_t collator() const noexcept { return collator_; }
        std::string_view bytes() const noexcept { return {reinterpret_cast<const char*>(this + 1), size_}; }
        const CollationKey* older() const noexcept { return older_; }

    private:
        friend class String;
        CollationKey(uint64_t collator, const CollationKey* older, size_t size)
            : collator_(collator), older_(older), size_(size) {}
        uint64_t collator_;
        const CollationKey* older_;
        size_t size_;
    };
    const CollationKey* collationKey() const noexcept { return collationKey_.load(std::memory_order_acquire); }
    // Keeps `key` (made with the current key as its older one) unless another thread kept a key
    // of the same collator first; answers the key kept, and owns or frees `key`.
    const CollationKey* keepCollationKey(CollationKey* key) const noexcept;

    static void* operator new(size_t size);
    static void operator delete(void* block, size_t size) noexcept;

private:
    std::string text_;
    mutable std::atomic<const CollationKey*> collationKey_{nullptr};
};

// A new string object holding the text.
Ref<String> str(std::string text);
// The text of a string object; empty when o is none or not a string.
std::string text(const Id& o);
// True when o is a string equal to the text.
bool equals(const Id& o, std::string_view text);

} // namespace ns
