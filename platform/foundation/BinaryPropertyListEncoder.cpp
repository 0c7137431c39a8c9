#include "BinaryPropertyListEncoder.h"

#include "Array.h"
#include "Data.h"
#include "Date.h"
#include "Dictionary.h"
#include "KeyedArchiverUID.h"
#include "Number.h"
#include "PropertyList.h"
#include "String.h"
#include "Utf8.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <functional>
#include <typeinfo>

namespace ns {

namespace {

// Object markers of the format: the high nibble is the type, the low one a size or a count.
enum Marker : uint8_t {
    FalseMarker = 0x08,
    TrueMarker = 0x09,
    IntMarker = 0x10,
    RealMarker = 0x20,
    DateMarker = 0x33,
    DataMarker = 0x40,
    AsciiMarker = 0x50,
    Utf16Marker = 0x60,
    UidMarker = 0x80,
    ArrayOfMarker = 0xA0,
    DictOfMarker = 0xD0,
};

unsigned bytesFor(uint64_t v) { return v <= 0xFF ? 1 : v <= 0xFFFF ? 2 : v <= 0xFFFFFFFF ? 4 : 8; }

void appendBigEndian(std::string& out, uint64_t v, unsigned bytes) {
    char b[8];
    for (unsigned i = 0; i < bytes; ++i) b[i] = static_cast<char>(v >> (8 * (bytes - 1 - i)));
    out.append(b, bytes);
}

// `bytes` is 1, 2, 4 or 8 (see bytesFor).
char* putBigEndian(char* at, uint64_t v, unsigned bytes) {
    switch (bytes) {
    case 1: at[0] = static_cast<char>(v); break;
    case 2: {
        const uint16_t be = __builtin_bswap16(static_cast<uint16_t>(v));
        std::memcpy(at, &be, 2);
        break;
    }
    case 4: {
        const uint32_t be = __builtin_bswap32(static_cast<uint32_t>(v));
        std::memcpy(at, &be, 4);
        break;
    }
    default: {
        const uint64_t be = __builtin_bswap64(v);
        std::memcpy(at, &be, 8);
    }
    }
    return at + bytes;
}

// A marker with its count: counts from 15 on follow the marker as an integer object.
void appendMarker(std::string& out, uint8_t marker, uint64_t count) {
    if (count < 15) {
        out.push_back(static_cast<char>(marker | count));
        return;
    }
    out.push_back(static_cast<char>(marker | 0x0F));
    const unsigned n = bytesFor(count);
    out.push_back(static_cast<char>(IntMarker | std::countr_zero(n)));
    appendBigEndian(out, count, n);
}
size_t markerSize(uint64_t count) { return count < 15 ? 1 : 2 + bytesFor(count); }
char* putMarker(char* at, uint8_t marker, uint64_t count) {
    if (count < 15) {
        *at = static_cast<char>(marker | count);
        return at + 1;
    }
    at[0] = static_cast<char>(marker | 0x0F);
    const unsigned n = bytesFor(count);
    at[1] = static_cast<char>(IntMarker | std::countr_zero(n));
    return putBigEndian(at + 2, count, n);
}

void appendInteger(std::string& out, uint64_t v, bool isUnsigned) {
    if (isUnsigned && v > static_cast<uint64_t>(INT64_MAX)) {
        out.push_back(static_cast<char>(IntMarker | 4)); // 16 bytes, big endian: the high half is zero
        appendBigEndian(out, 0, 8);
        appendBigEndian(out, v, 8);
        return;
    }
    // Negative values take all eight bytes; others the fewest of 1, 2, 4 or 8.
    const unsigned n = static_cast<int64_t>(v) < 0 ? 8 : bytesFor(v);
    out.push_back(static_cast<char>(IntMarker | std::countr_zero(n)));
    appendBigEndian(out, v, n);
}

bool isAscii(std::string_view text) {
    unsigned char any = 0;
    for (char c : text) any |= static_cast<unsigned char>(c);
    return any < 0x80;
}

void appendText(std::string& out, std::string_view text) {
    if (isAscii(text)) {
        appendMarker(out, AsciiMarker, text.size());
        out.append(text);
        return;
    }
    std::u16string units;
    units.reserve(text.size());
    for (size_t at = 0; at < text.size();) {
        char32_t c = Utf8::next(text, at);
        if (c >= 0x10000) {
            c -= 0x10000;
            units.push_back(static_cast<char16_t>(0xD800 + (c >> 10)));
            units.push_back(static_cast<char16_t>(0xDC00 + (c & 0x3FF)));
        } else {
            units.push_back(static_cast<char16_t>(c));
        }
    }
    appendMarker(out, Utf16Marker, units.size());
    for (char16_t u : units) appendBigEndian(out, u, 2);
}

// Which property-list class an object is of. The classes Foundation makes are told by their
// exact type, which is much cheaper than a cast; subclasses made elsewhere by the casts.
enum class ValueKind { String, Number, Array, Dictionary, Data, Date, Uid, Other };

ValueKind kindOf(objc::Object& o) {
    const std::type_info& type = typeid(o);
    if (type == typeid(String)) return ValueKind::String;
    if (type == typeid(Dictionary) || type == typeid(MutableDictionary)) return ValueKind::Dictionary;
    if (type == typeid(Array) || type == typeid(MutableArray)) return ValueKind::Array;
    if (type == typeid(Number)) return ValueKind::Number;
    if (objc::as<String>(&o)) return ValueKind::String;
    if (objc::as<Number>(&o)) return ValueKind::Number;
    if (objc::as<Array>(&o)) return ValueKind::Array;
    if (objc::as<Dictionary>(&o)) return ValueKind::Dictionary;
    if (objc::as<Data>(&o)) return ValueKind::Data;
    if (objc::as<Date>(&o)) return ValueKind::Date;
    if (objc::as<KeyedArchiverUID>(&o)) return ValueKind::Uid;
    return ValueKind::Other;
}

} // namespace

bool BinaryPropertyListEncoder::fail(std::string why) {
    if (error_.empty()) error_ = std::move(why);
    return false;
}

bool BinaryPropertyListEncoder::counted() {
    if (++objectsExpanded_ <= PropertyList::maxObjects) return true;
    return fail("it holds more than " + std::to_string(PropertyList::maxObjects) + " objects");
}

BinaryPropertyListEncoder::ObjectRef BinaryPropertyListEncoder::text(std::string_view utf8, const char* what) {
    // One pass tells a NUL and whether the text is ASCII (written as it is).
    unsigned char any = 0;
    bool nul = false;
    for (char c : utf8) {
        any |= static_cast<unsigned char>(c);
        nul |= c == '\0';
    }
    if (nul) {
        fail(std::string(what) + " holds a NUL character");
        return none;
    }
    const size_t mark = scalars_.size();
    if (any < 0x80) {
        appendMarker(scalars_, AsciiMarker, utf8.size());
        scalars_.append(utf8);
    } else {
        appendText(scalars_, utf8);
    }
    return unique(mark);
}

BinaryPropertyListEncoder::ObjectRef BinaryPropertyListEncoder::string(std::string_view utf8) {
    if (refused() || !counted()) return none;
    return text(utf8, "a string");
}

BinaryPropertyListEncoder::ObjectRef BinaryPropertyListEncoder::string(std::string_view utf8, ObjectRef& memo) {
    if (refused() || !counted()) return none;
    if (memo == none) memo = text(utf8, "a string");
    return memo;
}

BinaryPropertyListEncoder::ObjectRef BinaryPropertyListEncoder::boolean(bool value) {
    if (refused() || !counted()) return none;
    const size_t mark = scalars_.size();
    scalars_.push_back(static_cast<char>(value ? TrueMarker : FalseMarker));
    return unique(mark);
}

BinaryPropertyListEncoder::ObjectRef BinaryPropertyListEncoder::integer(int64_t value) {
    if (refused() || !counted()) return none;
    const size_t mark = scalars_.size();
    appendInteger(scalars_, static_cast<uint64_t>(value), false);
    return unique(mark);
}

BinaryPropertyListEncoder::ObjectRef BinaryPropertyListEncoder::unsignedInteger(uint64_t value) {
    if (refused() || !counted()) return none;
    const size_t mark = scalars_.size();
    appendInteger(scalars_, value, true);
    return unique(mark);
}

BinaryPropertyListEncoder::ObjectRef BinaryPropertyListEncoder::real(double value) {
    if (refused() || !counted()) return none;
    const size_t mark = scalars_.size();
    scalars_.push_back(static_cast<char>(RealMarker | 3));
    appendBigEndian(scalars_, std::bit_cast<uint64_t>(value), 8);
    return unique(mark);
}

BinaryPropertyListEncoder::ObjectRef BinaryPropertyListEncoder::date(double secondsSince2001) {
    if (refused() || !counted()) return none;
    const size_t mark = scalars_.size();
    scalars_.push_back(static_cast<char>(DateMarker));
    appendBigEndian(scalars_, std::bit_cast<uint64_t>(secondsSince2001), 8);
    return unique(mark);
}

BinaryPropertyListEncoder::ObjectRef BinaryPropertyListEncoder::data(std::string_view bytes) {
    if (refused() || !counted()) return none;
    const size_t mark = scalars_.size();
    appendMarker(scalars_, DataMarker, bytes.size());
    scalars_.append(bytes);
    return unique(mark);
}

BinaryPropertyListEncoder::ObjectRef BinaryPropertyListEncoder::uid(uint64_t value) {
    if (refused() || !counted()) return none;
    const size_t mark = scalars_.size();
    const unsigned n = bytesFor(value);
    scalars_.push_back(static_cast<char>(UidMarker | (n - 1)));
    appendBigEndian(scalars_, value, n);
    return unique(mark);
}

BinaryPropertyListEncoder::ObjectRef BinaryPropertyListEncoder::value(const Id& object) {
    objc::Object* p = object.get();
    if (!p || refused()) return none;
    switch (kindOf(*p)) {
    case ValueKind::String: return string(static_cast<String*>(p)->utf8());
    case ValueKind::Number: {
        const auto* n = static_cast<Number*>(p);
        switch (n->kind()) {
        case Number::Kind::Bool: return boolean(n->boolValue());
        case Number::Kind::Int: return integer(n->integerValue());
        case Number::Kind::UInt: return unsignedInteger(n->unsignedValue());
        case Number::Kind::Double: return real(n->doubleValue());
        }
        return none;
    }
    case ValueKind::Array:
        beginArray();
        for (const Id& e : static_cast<ns::Array*>(p)->items()) {
            if (refused()) break;
            add(value(e));
        }
        return end();
    case ValueKind::Dictionary:
        beginDictionary();
        for (const auto& [key, item] : static_cast<ns::Dictionary*>(p)->entries()) {
            if (refused()) break;
            add(key, value(item));
        }
        return end();
    case ValueKind::Data: return data(static_cast<ns::Data*>(p)->bytes());
    case ValueKind::Date: return date(static_cast<ns::Date*>(p)->timeIntervalSinceReferenceDate());
    case ValueKind::Uid: return uid(static_cast<KeyedArchiverUID*>(p)->value());
    case ValueKind::Other: break;
    }
    return none;
}

void BinaryPropertyListEncoder::begin(bool dictionary) {
    // The frame is pushed even after a refusal, so that every end() finds the begin it closes.
    if (!refused()) {
        if (frames_.size() >= static_cast<size_t>(PropertyList::maxDepth))
            fail("it nests deeper than " + std::to_string(PropertyList::maxDepth) +
                 " levels (a collection that holds itself does)");
        else
            counted();
    }
    const uint64_t index = objects_.size();
    if (!refused()) objects_.push_back({dictionary ? Object::Dictionary : Object::Array, 0, 0});
    frames_.push_back({index, scratch_.size(), values_.size(), dictionary});
}

void BinaryPropertyListEncoder::beginArray() { begin(false); }
void BinaryPropertyListEncoder::beginDictionary() { begin(true); }

BinaryPropertyListEncoder::Frame* BinaryPropertyListEncoder::innermost(bool dictionary) {
    if (refused()) return nullptr;
    if (frames_.empty() || frames_.back().dictionary != dictionary) {
        fail(dictionary ? "a key and value were added where no dictionary was open"
                        : "an item was added where no array was open");
        return nullptr;
    }
    return &frames_.back();
}

void BinaryPropertyListEncoder::add(ObjectRef item) {
    if (item == none || !innermost(false)) return;
    scratch_.push_back(item);
}

void BinaryPropertyListEncoder::add(std::string_view key, ObjectRef value) {
    if (value == none || !innermost(true) || !counted()) return;
    const ObjectRef k = text(key, "a key");
    if (k == none) return;
    values_.push_back(value);
    scratch_.push_back(k);
}

void BinaryPropertyListEncoder::add(std::string_view key, ObjectRef& keyMemo, ObjectRef value) {
    if (value == none || !innermost(true) || !counted()) return;
    if (keyMemo == none) keyMemo = text(key, "a key");
    if (keyMemo == none) return;
    values_.push_back(value);
    scratch_.push_back(keyMemo);
}

BinaryPropertyListEncoder::ObjectRef BinaryPropertyListEncoder::end() {
    if (frames_.empty()) {
        fail("a collection was ended that was never begun");
        return none;
    }
    const Frame f = frames_.back();
    frames_.pop_back();
    if (refused()) {
        scratch_.resize(std::min(scratch_.size(), f.scratchMark));
        values_.resize(std::min(values_.size(), f.valuesMark));
        return none;
    }
    if (f.dictionary) {
        // Keys that are the same text once repaired have the same encoding, and so one object.
        const auto keys = scratch_.begin() + static_cast<ptrdiff_t>(f.scratchMark);
        const size_t n = scratch_.size() - f.scratchMark;
        bool repeated = false;
        if (n <= 16) {
            for (size_t i = 1; i < n && !repeated; ++i)
                repeated = std::find(keys, keys + static_cast<ptrdiff_t>(i), keys[static_cast<ptrdiff_t>(i)]) !=
                           keys + static_cast<ptrdiff_t>(i);
        } else {
            std::vector<uint64_t> sorted(keys, scratch_.end());
            std::sort(sorted.begin(), sorted.end());
            repeated = std::adjacent_find(sorted.begin(), sorted.end()) != sorted.end();
        }
        if (repeated) {
            fail("two keys of a dictionary are the same text once their malformed UTF-8 is replaced");
            scratch_.resize(f.scratchMark);
            values_.resize(f.valuesMark);
            return none;
        }
        // The values follow the keys.
        scratch_.insert(scratch_.end(), values_.begin() + static_cast<ptrdiff_t>(f.valuesMark), values_.end());
        values_.resize(f.valuesMark);
    }
    Object& o = objects_[f.object];
    o.first = refs_.size();
    o.count = scratch_.size() - f.scratchMark;
    refs_.insert(refs_.end(), scratch_.begin() + static_cast<ptrdiff_t>(f.scratchMark), scratch_.end());
    scratch_.resize(f.scratchMark);
    return f.object;
}

// The scalar just encoded at scalars_[mark, end). A repeated one is taken back and its first
// copy used.
BinaryPropertyListEncoder::ObjectRef BinaryPropertyListEncoder::unique(size_t mark) {
    const std::string_view bytes(scalars_.data() + mark, scalars_.size() - mark);
    const auto hash = static_cast<uint32_t>(std::hash<std::string_view>{}(bytes));
    if (2 * (shared_ + 1) > slots_.size()) grow();
    const size_t mask = slots_.size() - 1;
    for (size_t at = hash & mask;; at = (at + 1) & mask) {
        Slot& slot = slots_[at];
        if (slot.objectPlusOne == 0) {
            const uint64_t object = objects_.size();
            slot = {hash, static_cast<uint32_t>(object + 1)};
            ++shared_;
            objects_.push_back({Object::Scalar, mark, bytes.size()});
            return object;
        }
        if (slot.hash == hash) {
            const uint64_t object = slot.objectPlusOne - 1;
            const Object& o = objects_[object];
            if (o.count == bytes.size() && std::memcmp(scalars_.data() + o.first, bytes.data(), bytes.size()) == 0) {
                scalars_.resize(mark);
                return object;
            }
        }
    }
}

void BinaryPropertyListEncoder::grow() {
    std::vector<Slot> old(std::max<size_t>(1024, 2 * slots_.size()), Slot{});
    old.swap(slots_);
    const size_t mask = slots_.size() - 1;
    for (const Slot& s : old) {
        if (s.objectPlusOne == 0) continue;
        size_t at = s.hash & mask;
        while (slots_[at].objectPlusOne != 0) at = (at + 1) & mask;
        slots_[at] = s;
    }
}

std::string BinaryPropertyListEncoder::finish() {
    if (!refused() && !frames_.empty()) fail("a collection was never ended");
    if (!refused() && objects_.empty()) fail("there is no value");
    if (refused()) return {};
    const uint64_t count = objects_.size();
    const unsigned refSize = bytesFor(count - 1);
    constexpr size_t headerSize = 8, trailerSize = 32;
    uint64_t tableAt = headerSize;
    for (const Object& o : objects_)
        tableAt += o.kind == Object::Scalar ? o.count : markerSize(o.kind == Object::Dictionary ? o.count / 2 : o.count) + o.count * refSize;
    const unsigned offsetSize = bytesFor(tableAt);
    const uint64_t total = tableAt + count * offsetSize + trailerSize;
    if (total > PropertyList::maxFileSize) {
        fail("it would take " + std::to_string(total) + " bytes, more than the " +
             std::to_string(PropertyList::maxFileSize) + " a reader accepts");
        return {};
    }

    std::string out(total, '\0');
    char* const base = out.data();
    std::memcpy(base, "bplist00", headerSize);
    char* at = base + headerSize;
    char* table = base + tableAt;
    for (const Object& o : objects_) {
        table = putBigEndian(table, static_cast<uint64_t>(at - base), offsetSize);
        if (o.kind == Object::Scalar) {
            std::memcpy(at, scalars_.data() + o.first, o.count);
            at += o.count;
            continue;
        }
        const bool dictionary = o.kind == Object::Dictionary;
        at = putMarker(at, dictionary ? DictOfMarker : ArrayOfMarker, dictionary ? o.count / 2 : o.count);
        for (uint64_t i = o.first; i < o.first + o.count; ++i) at = putBigEndian(at, refs_[i], refSize);
    }
    // Trailer: five unused bytes and the sort version (zero), the sizes, the object count, the
    // top object (the first) and where the offset table starts.
    char* trailer = base + total - trailerSize;
    trailer[6] = static_cast<char>(offsetSize);
    trailer[7] = static_cast<char>(refSize);
    putBigEndian(trailer + 8, count, 8);
    putBigEndian(trailer + 16, 0, 8);
    putBigEndian(trailer + 24, tableAt, 8);
    return out;
}

size_t BinaryPropertyListEncoder::memoryHeld() const noexcept {
    return objects_.capacity() * sizeof(Object) + scalars_.capacity() + slots_.capacity() * sizeof(Slot) +
           (refs_.capacity() + scratch_.capacity() + values_.capacity()) * sizeof(uint64_t) +
           frames_.capacity() * sizeof(Frame);
}

void BinaryPropertyListEncoder::clear() {
    objects_.clear();
    scalars_.clear();
    std::fill(slots_.begin(), slots_.end(), Slot{});
    shared_ = 0;
    refs_.clear();
    scratch_.clear();
    values_.clear();
    frames_.clear();
    objectsExpanded_ = 0;
    error_.clear();
}

} // namespace ns
