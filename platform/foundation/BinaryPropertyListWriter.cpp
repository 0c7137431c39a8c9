#include "BinaryPropertyListWriter.h"

#include "Array.h"
#include "Dictionary.h"
#include "Number.h"
#include "PropertyList.h"
#include "PropertyListConverter.h"
#include "String.h"
#include "Utf8.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <vector>

namespace ns {

namespace {

// Object markers of the format: the high nibble is the type, the low one a size or a count.
enum Marker : uint8_t {
    False = 0x08,
    True = 0x09,
    Int = 0x10,
    Real = 0x20,
    Date = 0x33,
    Data = 0x40,
    Ascii = 0x50,
    Utf16 = 0x60,
    Uid = 0x80,
    ArrayOf = 0xA0,
    DictOf = 0xD0,
};

void appendBigEndian(std::string& out, uint64_t v, unsigned bytes) {
    for (unsigned i = bytes; i-- > 0;) out.push_back(static_cast<char>(v >> (8 * i)));
}

unsigned bytesFor(uint64_t v) { return v <= 0xFF ? 1 : v <= 0xFFFF ? 2 : v <= 0xFFFFFFFF ? 4 : 8; }

// A marker with its count: counts from 15 on follow the marker as an integer object.
void appendMarker(std::string& out, uint8_t marker, uint64_t count) {
    if (count < 15) {
        out.push_back(static_cast<char>(marker | count));
        return;
    }
    out.push_back(static_cast<char>(marker | 0x0F));
    const unsigned n = bytesFor(count);
    out.push_back(static_cast<char>(Int | std::countr_zero(n)));
    appendBigEndian(out, count, n);
}

// libplist keeps one integer type; whether a value with the top bit set is unsigned (it was read
// or made as such) only shows in the text libplist writes for it.
bool isUnsignedInteger(plist_t node) {
    plist_t copy = plist_copy(node);
    char* xml = nullptr;
    uint32_t len = 0;
    plist_to_xml(copy, &xml, &len);
    plist_free(copy);
    if (!xml) return false;
    const bool negative = std::string_view(xml, len).find("<integer>-") != std::string_view::npos;
    plist_to_xml_free(xml);
    return !negative;
}

// Seconds since 2001 of a date node, exactly: libplist keeps a double but hands out only whole
// 32-bit seconds and microseconds; its own writer, given the node alone, writes the double
// right after the header.
double dateSeconds(plist_t node) {
    plist_t copy = plist_copy(node);
    char* bin = nullptr;
    uint32_t len = 0;
    plist_to_bin(copy, &bin, &len);
    plist_free(copy);
    constexpr size_t header = 8; // "bplist00"
    double seconds = 0;
    if (bin && len >= header + 9 && static_cast<uint8_t>(bin[header]) == Date) {
        uint64_t bits = 0;
        for (size_t k = 0; k < 8; ++k) bits = bits << 8 | static_cast<uint8_t>(bin[header + 1 + k]);
        seconds = std::bit_cast<double>(bits);
    } else {
        int32_t sec = 0, usec = 0;
        plist_get_date_val(node, &sec, &usec);
        seconds = sec + usec / 1e6;
    }
    plist_to_bin_free(bin);
    return seconds;
}

void appendInteger(std::string& out, uint64_t v, bool isUnsigned) {
    if (isUnsigned && v > static_cast<uint64_t>(INT64_MAX)) {
        out.push_back(static_cast<char>(Int | 4)); // 16 bytes, big endian: the high half is zero
        appendBigEndian(out, 0, 8);
        appendBigEndian(out, v, 8);
        return;
    }
    // Negative values take all eight bytes; others the fewest of 1, 2, 4 or 8.
    const unsigned n = static_cast<int64_t>(v) < 0 ? 8 : bytesFor(v);
    out.push_back(static_cast<char>(Int | std::countr_zero(n)));
    appendBigEndian(out, v, n);
}

void appendReal(std::string& out, double d) {
    out.push_back(static_cast<char>(Real | 3));
    appendBigEndian(out, std::bit_cast<uint64_t>(d), 8);
}

void appendText(std::string& out, std::string_view text) {
    const bool ascii = std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
    if (ascii) {
        appendMarker(out, Ascii, text.size());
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
    appendMarker(out, Utf16, units.size());
    for (char16_t u : units) appendBigEndian(out, u, 2);
}

class Writer {
public:
    // False when the tree nests too deeply or the top is nothing that can be written.
    template <class Value> bool add(const Value& root) {
        const uint64_t top = visit(root, 0);
        return top != none && top != tooDeep;
    }

    std::string finish() const {
        const uint64_t count = objects_.size();
        const unsigned refSize = bytesFor(count - 1);
        std::string out = "bplist00";
        out.reserve(8 + scalars_.size() + refs_.size() * refSize + count * (2 + 4) + 32);
        std::vector<uint64_t> offsets;
        offsets.reserve(count);
        for (const Object& o : objects_) {
            offsets.push_back(out.size());
            if (o.kind == Object::Scalar) {
                out.append(scalars_, o.first, o.count);
                continue;
            }
            const bool dict = o.kind == Object::Dict;
            appendMarker(out, dict ? DictOf : ArrayOf, dict ? o.count / 2 : o.count);
            for (uint64_t i = o.first; i < o.first + o.count; ++i) appendBigEndian(out, refs_[i], refSize);
        }
        const uint64_t tableAt = out.size();
        const unsigned offsetSize = bytesFor(tableAt);
        for (uint64_t at : offsets) appendBigEndian(out, at, offsetSize);
        out.append(6, '\0'); // five unused bytes and the sort version
        out.push_back(static_cast<char>(offsetSize));
        out.push_back(static_cast<char>(refSize));
        appendBigEndian(out, count, 8);
        appendBigEndian(out, 0, 8); // the top object is the first
        appendBigEndian(out, tableAt, 8);
        return out;
    }

private:
    static constexpr uint64_t none = UINT64_MAX; // nothing written for the value
    static constexpr uint64_t tooDeep = UINT64_MAX - 1;

    struct Object {
        enum Kind : uint8_t { Scalar, Array, Dict } kind = Scalar;
        // A scalar's encoded bytes in scalars_, or a collection's references in refs_ (a
        // dictionary's keys, then its values).
        uint64_t first = 0, count = 0;
    };

    // Foundation's objects. Strings, numbers, arrays and dictionaries are written directly; any
    // other object as the converter makes it a node, so that every class it knows is written and
    // others are left out alike.
    uint64_t visit(const Id& o, int level) {
        objc::Object* p = o.get();
        if (auto* s = objc::as<String>(p)) {
            const size_t mark = scalars_.size();
            appendText(scalars_, s->utf8());
            return unique(mark);
        }
        if (auto* n = objc::as<Number>(p)) {
            const size_t mark = scalars_.size();
            switch (n->kind()) {
            case Number::Kind::Bool: scalars_.push_back(static_cast<char>(n->boolValue() ? True : False)); break;
            case Number::Kind::Int: appendInteger(scalars_, static_cast<uint64_t>(n->integerValue()), false); break;
            case Number::Kind::UInt: appendInteger(scalars_, n->unsignedValue(), true); break;
            case Number::Kind::Double: appendReal(scalars_, n->doubleValue()); break;
            }
            return unique(mark);
        }
        if (auto* a = objc::as<Array>(p)) {
            if (level >= PropertyList::maxDepth) return tooDeep;
            const uint64_t index = open(Object::Array);
            const size_t mark = scratch_.size();
            for (const Id& e : a->items()) {
                const uint64_t ref = visit(e, level + 1);
                if (ref == tooDeep) return tooDeep;
                if (ref != none) scratch_.push_back(ref);
            }
            close(index, mark);
            return index;
        }
        if (auto* d = objc::as<Dictionary>(p)) {
            if (level >= PropertyList::maxDepth) return tooDeep;
            const uint64_t index = open(Object::Dict);
            const size_t mark = scratch_.size();
            const size_t valuesAt = values_.size();
            for (const auto& [key, value] : d->entries()) {
                const uint64_t ref = visit(value, level + 1);
                if (ref == tooDeep) return tooDeep;
                if (ref == none) continue;
                values_.push_back(ref);
                const size_t keyMark = scalars_.size();
                appendText(scalars_, key);
                scratch_.push_back(unique(keyMark));
            }
            moveValues(valuesAt);
            close(index, mark);
            return index;
        }
        if (!p) return none;
        auto node = PropertyListConverter::toNode(o);
        if (!node) return tooDeep;
        return *node ? visit(static_cast<plist_t>(node->get()), level) : none;
    }

    // libplist's nodes.
    uint64_t visit(plist_t node, int level) {
        const size_t mark = scalars_.size();
        switch (plist_get_node_type(node)) {
        case PLIST_ARRAY: {
            if (level >= PropertyList::maxDepth) return tooDeep;
            const uint64_t index = open(Object::Array);
            const size_t refsMark = scratch_.size();
            plist_array_iter it = nullptr;
            plist_array_new_iter(node, &it);
            uint64_t result = index;
            for (plist_t item = nullptr;;) {
                plist_array_next_item(node, it, &item);
                if (!item) break;
                const uint64_t ref = visit(item, level + 1);
                if (ref == tooDeep) {
                    result = tooDeep;
                    break;
                }
                if (ref != none) scratch_.push_back(ref);
            }
            std::free(it);
            close(index, refsMark);
            return result;
        }
        case PLIST_DICT: {
            if (level >= PropertyList::maxDepth) return tooDeep;
            const uint64_t index = open(Object::Dict);
            const size_t refsMark = scratch_.size();
            const size_t valuesAt = values_.size();
            plist_dict_iter it = nullptr;
            plist_dict_new_iter(node, &it);
            uint64_t result = index;
            for (plist_t value = nullptr;;) {
                plist_dict_next_item(node, it, nullptr, &value);
                if (!value) break;
                const uint64_t ref = visit(value, level + 1);
                if (ref == tooDeep) {
                    result = tooDeep;
                    break;
                }
                if (ref == none) continue;
                values_.push_back(ref);
                scratch_.push_back(visit(plist_dict_item_get_key(value), level + 1));
            }
            std::free(it);
            moveValues(valuesAt);
            close(index, refsMark);
            return result;
        }
        case PLIST_BOOLEAN: {
            uint8_t b = 0;
            plist_get_bool_val(node, &b);
            scalars_.push_back(static_cast<char>(b ? True : False));
            break;
        }
        case PLIST_UINT: {
            uint64_t v = 0;
            plist_get_uint_val(node, &v);
            appendInteger(scalars_, v, v > static_cast<uint64_t>(INT64_MAX) && isUnsignedInteger(node));
            break;
        }
        case PLIST_REAL: {
            double d = 0;
            plist_get_real_val(node, &d);
            appendReal(scalars_, d);
            break;
        }
        case PLIST_DATE: {
            scalars_.push_back(static_cast<char>(Date));
            appendBigEndian(scalars_, std::bit_cast<uint64_t>(dateSeconds(node)), 8);
            break;
        }
        case PLIST_DATA: {
            uint64_t len = 0;
            const char* p = plist_get_data_ptr(node, &len);
            appendMarker(scalars_, Data, len);
            if (p) scalars_.append(p, len);
            break;
        }
        case PLIST_STRING: {
            uint64_t len = 0;
            const char* p = plist_get_string_ptr(node, &len);
            appendText(scalars_, p ? std::string_view(p, len) : std::string_view());
            break;
        }
        case PLIST_KEY: {
            char* key = nullptr;
            plist_get_key_val(node, &key);
            appendText(scalars_, key ? key : "");
            std::free(key);
            break;
        }
        case PLIST_UID: {
            uint64_t v = 0;
            plist_get_uid_val(node, &v);
            const unsigned n = bytesFor(v);
            scalars_.push_back(static_cast<char>(Uid | (n - 1)));
            appendBigEndian(scalars_, v, n);
            break;
        }
        default: return none;
        }
        return unique(mark);
    }

    // The scalar just encoded at scalars_[mark, end). Equal scalars have equal encodings, so the
    // encoding is what they are shared by: a repeated one is taken back and its first copy used.
    uint64_t unique(size_t mark) {
        const std::string_view bytes(scalars_.data() + mark, scalars_.size() - mark);
        const uint64_t hash = std::hash<std::string_view>{}(bytes);
        if (2 * (shared_ + 1) > slots_.size()) grow();
        const size_t mask = slots_.size() - 1;
        for (size_t at = hash & mask;; at = (at + 1) & mask) {
            Slot& slot = slots_[at];
            if (slot.object == empty) {
                slot = {hash, objects_.size()};
                ++shared_;
                objects_.push_back({Object::Scalar, mark, bytes.size()});
                return slot.object;
            }
            if (slot.hash == hash && bytesOf(slot.object) == bytes) {
                scalars_.resize(mark);
                return slot.object;
            }
        }
    }
    std::string_view bytesOf(uint64_t object) const {
        const Object& o = objects_[object];
        return {scalars_.data() + o.first, o.count};
    }
    void grow() {
        std::vector<Slot> old(std::max<size_t>(64, 2 * slots_.size()), Slot{});
        old.swap(slots_);
        const size_t mask = slots_.size() - 1;
        for (const Slot& s : old) {
            if (s.object == empty) continue;
            size_t at = s.hash & mask;
            while (slots_[at].object != empty) at = (at + 1) & mask;
            slots_[at] = s;
        }
    }

    // A collection's index comes before its members' (the top object is the first). Its
    // references gather on the scratch stack above those of the collections it is in, and move
    // to refs_ when it is complete.
    uint64_t open(Object::Kind kind) {
        objects_.push_back({kind, 0, 0});
        return objects_.size() - 1;
    }
    void close(uint64_t index, size_t mark) {
        Object& o = objects_[index];
        o.first = refs_.size();
        o.count = scratch_.size() - mark;
        refs_.insert(refs_.end(), scratch_.begin() + static_cast<ptrdiff_t>(mark), scratch_.end());
        scratch_.resize(mark);
    }
    // A dictionary's value references, gathered apart while its keys went onto the scratch
    // stack, follow the keys.
    void moveValues(size_t from) {
        scratch_.insert(scratch_.end(), values_.begin() + static_cast<ptrdiff_t>(from), values_.end());
        values_.resize(from);
    }

    // The index of shared scalars: open addressing over their objects, with each one's hash kept.
    static constexpr uint64_t empty = UINT64_MAX;
    struct Slot {
        uint64_t hash = 0;
        uint64_t object = empty;
    };

    std::vector<Object> objects_;
    std::string scalars_;
    std::vector<Slot> slots_;
    size_t shared_ = 0;
    std::vector<uint64_t> refs_, scratch_, values_;
};

} // namespace

std::string BinaryPropertyListWriter::write(plist_t root) {
    if (!root) return {};
    Writer w;
    return w.add(root) ? w.finish() : std::string();
}

std::string BinaryPropertyListWriter::write(const Id& root) {
    Writer w;
    return w.add(root) ? w.finish() : std::string();
}

} // namespace ns
