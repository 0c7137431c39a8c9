#include "BinaryPropertyListWriter.h"

#include "PropertyList.h"
#include "Utf8.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <unordered_map>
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

void appendInteger(std::string& out, plist_t node) {
    uint64_t v = 0;
    plist_get_uint_val(node, &v);
    if (v > static_cast<uint64_t>(INT64_MAX) && isUnsignedInteger(node)) {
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
    // False when the tree nests too deeply.
    bool add(plist_t root) {
        const uint64_t top = visit(root, 0);
        return top != none && top != tooDeep;
    }

    std::string finish() const {
        const uint64_t count = objects_.size();
        const unsigned refSize = bytesFor(count - 1);
        std::string out = "bplist00";
        std::vector<uint64_t> offsets;
        offsets.reserve(count);
        for (const Object& o : objects_) {
            offsets.push_back(out.size());
            if (o.scalar) {
                out.append(*o.scalar);
                continue;
            }
            appendMarker(out, o.dict ? DictOf : ArrayOf, o.dict ? o.count / 2 : o.count);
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
    static constexpr uint64_t none = UINT64_MAX; // nothing written for the node
    static constexpr uint64_t tooDeep = UINT64_MAX - 1;

    struct Object {
        const std::string* scalar = nullptr; // the encoded bytes; none for a collection
        bool dict = false;
        uint64_t first = 0, count = 0; // the collection's references in refs_: keys, then values
    };

    uint64_t visit(plist_t node, int level) {
        switch (plist_get_node_type(node)) {
        case PLIST_ARRAY: return array(node, level);
        case PLIST_DICT: return dict(node, level);
        case PLIST_NONE: return none;
        default: return scalar(node);
        }
    }

    uint64_t scalar(plist_t node) {
        std::string bytes;
        switch (plist_get_node_type(node)) {
        case PLIST_BOOLEAN: {
            uint8_t b = 0;
            plist_get_bool_val(node, &b);
            bytes.push_back(static_cast<char>(b ? True : False));
            break;
        }
        case PLIST_UINT: appendInteger(bytes, node); break;
        case PLIST_REAL: {
            double d = 0;
            plist_get_real_val(node, &d);
            bytes.push_back(static_cast<char>(Real | 3));
            appendBigEndian(bytes, std::bit_cast<uint64_t>(d), 8);
            break;
        }
        case PLIST_DATE: {
            int32_t sec = 0, usec = 0;
            plist_get_date_val(node, &sec, &usec);
            bytes.push_back(static_cast<char>(Date));
            appendBigEndian(bytes, std::bit_cast<uint64_t>(sec + usec / 1e6), 8);
            break;
        }
        case PLIST_DATA: {
            uint64_t len = 0;
            const char* p = plist_get_data_ptr(node, &len);
            appendMarker(bytes, Data, len);
            if (p) bytes.append(p, len);
            break;
        }
        case PLIST_STRING: {
            uint64_t len = 0;
            const char* p = plist_get_string_ptr(node, &len);
            appendText(bytes, p ? std::string_view(p, len) : std::string_view());
            break;
        }
        case PLIST_KEY: {
            char* key = nullptr;
            plist_get_key_val(node, &key);
            appendText(bytes, key ? key : "");
            std::free(key);
            break;
        }
        case PLIST_UID: {
            uint64_t v = 0;
            plist_get_uid_val(node, &v);
            const unsigned n = bytesFor(v);
            bytes.push_back(static_cast<char>(Uid | (n - 1)));
            appendBigEndian(bytes, v, n);
            break;
        }
        default: return none;
        }
        return unique(std::move(bytes));
    }

    // Equal scalars have equal encodings, so the encoding is the key they are shared by.
    uint64_t unique(std::string bytes) {
        auto [it, fresh] = scalars_.try_emplace(std::move(bytes), objects_.size());
        if (fresh) objects_.push_back({&it->first});
        return it->second;
    }

    // A collection's index comes before its members' (the top object is the first). Its
    // references are gathered on the scratch stack, above those of the collections it is in, and
    // moved to refs_ when it is complete.
    uint64_t array(plist_t node, int level) {
        if (level >= PropertyList::maxDepth) return tooDeep;
        const uint64_t index = objects_.size();
        objects_.push_back({});
        const size_t mark = scratch_.size();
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
        complete(index, mark, false);
        return result;
    }

    uint64_t dict(plist_t node, int level) {
        if (level >= PropertyList::maxDepth) return tooDeep;
        const uint64_t index = objects_.size();
        objects_.push_back({});
        const size_t mark = scratch_.size();
        std::vector<uint64_t> values;
        values.reserve(plist_dict_get_size(node));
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
            scratch_.push_back(scalar(plist_dict_item_get_key(value)));
            values.push_back(ref);
        }
        std::free(it);
        scratch_.insert(scratch_.end(), values.begin(), values.end());
        complete(index, mark, true);
        return result;
    }

    void complete(uint64_t index, size_t mark, bool isDict) {
        Object& o = objects_[index];
        o.dict = isDict;
        o.first = refs_.size();
        o.count = scratch_.size() - mark;
        refs_.insert(refs_.end(), scratch_.begin() + static_cast<ptrdiff_t>(mark), scratch_.end());
        scratch_.resize(mark);
    }

    std::vector<Object> objects_;
    std::unordered_map<std::string, uint64_t> scalars_;
    std::vector<uint64_t> refs_;
    std::vector<uint64_t> scratch_;
};

} // namespace

std::string BinaryPropertyListWriter::write(plist_t root) {
    if (!root) return {};
    Writer w;
    if (!w.add(root)) return {};
    return w.finish();
}

} // namespace ns
