#pragma once
// The binary property-list form ("bplist00") built object by object, for a caller that holds
// its data in a shape of its own (the home screen's model) and need not first make it Foundation
// objects; BinaryPropertyListWriter writes whole trees with it. Time and memory are linear in
// what is written, and each object costs no allocation of its own.
//
// Equal scalars are written once and referred to from every place that holds them, as the
// platform's writer does: scalars are equal when their encodings are. Collections are never
// shared. The first object made is the top object. Text is ASCII as bytes, anything else UTF-16
// big endian, each malformed UTF-8 byte becoming U+FFFD.
//
// As it goes, the encoder refuses what its reader (PropertyList::parse) would refuse, so that
// whatever finish() returns reads back whole: nesting deeper than PropertyList::maxDepth, more
// than PropertyList::maxObjects objects (every dictionary key and every reference to a shared
// object counted, as the reader expands them), a NUL character in a string or key, two keys of
// one dictionary that are the same text once malformed UTF-8 is replaced, a result larger than
// PropertyList::maxFileSize. After the first refusal every call does nothing and makes none.
// One encoder per list, used on one thread.
#include "objc/objc.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace ns {

using objc::Id;

class BinaryPropertyListEncoder {
public:
    // An object of the list, for collections to refer to.
    using ObjectRef = uint64_t;
    // No object: a value of a class that is not written (a collection leaves it out, a
    // dictionary its key too), or the encoder has refused.
    static constexpr ObjectRef none = UINT64_MAX;

    ObjectRef string(std::string_view utf8);
    // The same, for text written in many places: `memo` starts as none and is kept by the
    // caller for this encoder alone; it saves encoding and looking up the text again.
    ObjectRef string(std::string_view utf8, ObjectRef& memo);
    ObjectRef boolean(bool value);
    ObjectRef integer(int64_t value);
    // Above the signed range in the 16-byte form the platform writes for such values.
    ObjectRef unsignedInteger(uint64_t value);
    ObjectRef real(double value);
    ObjectRef date(double secondsSince2001);
    ObjectRef data(std::string_view bytes);
    // In 1, 2, 4 or 8 bytes (the platform's own are 32-bit; libplist 2.2 reads no wider ones).
    ObjectRef uid(uint64_t value);
    // Foundation's property-list objects (see PropertyList.h), nested in the collections open;
    // none for an object of another class, and inside a collection such objects are left out.
    ObjectRef value(const Id& object);

    // Collections are filled between begin and end, the innermost open one only; end() makes it
    // an object. A collection's own object comes before its members'.
    void beginArray();
    void beginDictionary();
    void add(ObjectRef item);                        // to an array; none adds nothing
    void add(std::string_view key, ObjectRef value); // to a dictionary; none leaves the key out
    void add(std::string_view key, ObjectRef& keyMemo, ObjectRef value); // keyMemo: as string's memo
    ObjectRef end();

    bool refused() const noexcept { return !error_.empty(); }
    // Why the encoder refused; empty while it has not.
    const std::string& error() const noexcept { return error_; }
    // The list, with every object made since the first; empty, with error() saying why, when
    // the encoder refused, nothing was made or a collection is still open.
    std::string finish();
    // Starts a new list, keeping the memory of the last one: a caller that writes the same large
    // list again and again spares itself the fresh pages.
    void clear();
    // The bytes of memory the encoder holds, to decide whether to keep it for the next list.
    size_t memoryHeld() const noexcept;

private:
    struct Object {
        enum Kind : uint8_t { Scalar, Array, Dictionary } kind = Scalar;
        // A scalar's encoded bytes in scalars_, or a collection's references in refs_ (a
        // dictionary's keys, then its values).
        uint64_t first = 0, count = 0;
    };
    // An open collection: where its references start on the scratch stack, and for a
    // dictionary where its values start on theirs.
    struct Frame {
        uint64_t object;
        size_t scratchMark, valuesMark;
        bool dictionary;
    };
    // The low half of the scalar's hash (where it goes in the table, and enough of the rest to
    // tell most other scalars apart without reading them), and its object plus one (zero for
    // an empty slot): objects are fewer than PropertyList::maxObjects.
    struct Slot {
        uint32_t hash = 0;
        uint32_t objectPlusOne = 0;
    };

    bool counted();
    ObjectRef text(std::string_view utf8, const char* what);
    ObjectRef unique(size_t mark);
    void grow();
    void begin(bool dictionary);
    bool fail(std::string why);
    Frame* innermost(bool dictionary);

    std::vector<Object> objects_;
    std::string scalars_;
    // The index of shared scalars: open addressing over their objects, with each one's hash kept.
    std::vector<Slot> slots_;
    size_t shared_ = 0;
    // refs_ holds closed collections' references; open ones gather theirs on scratch_ (a
    // dictionary's keys) and values_ (its values), above those of the collections around them.
    std::vector<uint64_t> refs_, scratch_, values_;
    std::vector<Frame> frames_;
    size_t objectsExpanded_ = 0;
    std::string error_;
};

} // namespace ns
