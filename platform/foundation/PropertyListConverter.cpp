#include "PropertyListConverter.h"

#include "Array.h"
#include "Data.h"
#include "Date.h"
#include "Dictionary.h"
#include "KeyedArchiverUID.h"
#include "LibplistWalk.h"
#include "Number.h"
#include "PropertyList.h"
#include "String.h"
#include "Utf8.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace ns {

namespace {

using Node = PropertyListConverter::Node;

// libplist 2.2 hands dates out and takes them in as 32-bit seconds, which ends in 1933 and 2069
// from 2001; inside it keeps the platform's double. The double crosses over through the binary
// form, where a date is the marker 0x33 and the double, big-endian.
constexpr size_t binaryHeader = 8; // "bplist00"

double dateSeconds(plist_t node) {
    Node copy(plist_copy(node));
    char* bin = nullptr;
    uint32_t len = 0;
    plist_to_bin(static_cast<plist_t>(copy.get()), &bin, &len);
    double seconds = 0;
    if (bin && len >= binaryHeader + 9 && static_cast<unsigned char>(bin[binaryHeader]) == 0x33) {
        uint64_t bits = 0;
        for (size_t k = 0; k < 8; ++k) bits = (bits << 8) | static_cast<unsigned char>(bin[binaryHeader + 1 + k]);
        std::memcpy(&seconds, &bits, sizeof seconds);
    }
    plist_to_bin_free(bin);
    return seconds;
}

plist_t dateNode(double seconds) {
    uint64_t bits = 0;
    std::memcpy(&bits, &seconds, sizeof bits);
    std::string bin = "bplist00\x33";
    for (int k = 7; k >= 0; --k) bin.push_back(static_cast<char>((bits >> (8 * k)) & 0xFF));
    bin.push_back(static_cast<char>(binaryHeader)); // the offset table: one object at 8
    // Trailer: six unused bytes, offset and reference sizes of one byte, one object, top object
    // 0, offset table at 17.
    bin.append(6, '\0');
    bin.push_back(1);
    bin.push_back(1);
    const uint64_t fields[] = {1, 0, binaryHeader + 9};
    for (uint64_t v : fields)
        for (int k = 7; k >= 0; --k) bin.push_back(static_cast<char>((v >> (8 * k)) & 0xFF));
    plist_t node = nullptr;
    plist_from_bin(bin.data(), static_cast<uint32_t>(bin.size()), &node);
    return node;
}

// In XML an archive's UID is a dictionary of the one key CF$UID holding an integer; the
// platform reads it back as a UID, so a domain written in binary keeps the archive's type.
Id archiverUID(const Dictionary::Map& m) {
    if (m.size() != 1) return {};
    auto it = m.find("CF$UID");
    if (it == m.end()) return {};
    auto n = objc::cast<Number>(it->second);
    if (!n || n->isBool() || n->kind() == Number::Kind::Double || n->integerValue() < 0) return {};
    return keyedArchiverUID(n->unsignedValue());
}

// libplist keeps one integer type; whether a value with the top bit set was written as an
// unsigned number only shows in the text it writes for it.
bool isUnsignedInteger(plist_t node) {
    Node copy(plist_copy(node));
    char* xml = nullptr;
    uint32_t len = 0;
    plist_to_xml(static_cast<plist_t>(copy.get()), &xml, &len);
    if (!xml) return false;
    std::string text(xml, len);
    plist_to_xml_free(xml);
    return text.find("<integer>-") == std::string::npos;
}

Id objectFor(plist_t node) {
    switch (plist_get_node_type(node)) {
    case PLIST_BOOLEAN: {
        uint8_t b = 0;
        plist_get_bool_val(node, &b);
        return boolean(b != 0);
    }
    case PLIST_UINT: {
        uint64_t v = 0;
        plist_get_uint_val(node, &v);
        if (v > static_cast<uint64_t>(INT64_MAX) && isUnsignedInteger(node)) return unsignedInteger(v);
        return integer(static_cast<int64_t>(v));
    }
    case PLIST_REAL: {
        double d = 0;
        plist_get_real_val(node, &d);
        return real(d);
    }
    case PLIST_STRING:
    case PLIST_KEY: {
        char* text = nullptr;
        plist_get_string_val(node, &text);
        if (!text) return str("");
        Id s = str(Utf8::valid(text));
        std::free(text);
        return s;
    }
    case PLIST_DATE: return date(dateSeconds(node));
    case PLIST_DATA: {
        char* bytes = nullptr;
        uint64_t length = 0;
        plist_get_data_val(node, &bytes, &length);
        Id d = data(bytes ? std::string(bytes, length) : std::string());
        std::free(bytes);
        return d;
    }
    case PLIST_UID: {
        uint64_t v = 0;
        plist_get_uid_val(node, &v);
        return keyedArchiverUID(v);
    }
    case PLIST_ARRAY: {
        std::vector<Id> items;
        items.reserve(plist_array_get_size(node));
        libplist::forEachItem(node, [&items](plist_t item) {
            if (Id o = objectFor(item)) items.push_back(std::move(o));
            return true;
        });
        return array(std::move(items));
    }
    case PLIST_DICT: {
        Dictionary::Map m;
        libplist::forEachEntry(node, [&m](const char* key, plist_t value) {
            if (Id o = objectFor(value); o && key) m[Utf8::valid(key)] = std::move(o);
            return true;
        });
        if (Id uid = archiverUID(m)) return uid;
        return dictionary(std::move(m));
    }
    default: // nulls (only libplist has them) and keys outside a dictionary: not read
        return {};
    }
}

plist_t unsignedNode(uint64_t v) {
    // The one way libplist 2.2 makes an integer it will write as unsigned: reading it from text.
    const std::string xml = "<plist version=\"1.0\"><integer>" + std::to_string(v) + "</integer></plist>";
    plist_t node = nullptr;
    plist_from_xml(xml.data(), static_cast<uint32_t>(xml.size()), &node);
    return node;
}

// None for objects of other classes; nullopt when the value cannot be written at all (nesting
// beyond maxDepth, which also catches a collection that contains itself).
std::optional<Node> nodeFor(const Id& o, int level) {
    if (auto s = objc::cast<String>(o)) return Node(plist_new_string(Utf8::valid(s->utf8()).c_str()));
    if (auto d = objc::cast<Data>(o)) return Node(plist_new_data(d->bytes().data(), d->bytes().size()));
    if (auto d = objc::cast<Date>(o)) return Node(dateNode(d->timeIntervalSinceReferenceDate()));
    if (auto u = objc::cast<KeyedArchiverUID>(o)) return Node(plist_new_uid(u->value()));
    if (auto num = objc::cast<Number>(o)) {
        switch (num->kind()) {
        case Number::Kind::Bool: return Node(plist_new_bool(num->boolValue()));
        case Number::Kind::Int: return Node(plist_new_uint(static_cast<uint64_t>(num->integerValue())));
        case Number::Kind::UInt:
            if (num->unsignedValue() > static_cast<uint64_t>(INT64_MAX)) return Node(unsignedNode(num->unsignedValue()));
            return Node(plist_new_uint(num->unsignedValue()));
        case Number::Kind::Double: return Node(plist_new_real(num->doubleValue()));
        }
    }
    const bool isArray = objc::cast<Array>(o) != nullptr, isDict = objc::cast<Dictionary>(o) != nullptr;
    if ((isArray || isDict) && level >= PropertyList::maxDepth) return std::nullopt;
    if (auto a = objc::cast<Array>(o)) {
        Node node(plist_new_array());
        for (const Id& e : a->items()) {
            auto child = nodeFor(e, level + 1);
            if (!child) return std::nullopt;
            if (*child) plist_array_append_item(static_cast<plist_t>(node.get()), child->release());
        }
        return node;
    }
    if (auto d = objc::cast<Dictionary>(o)) {
        Node node(plist_new_dict());
        for (const auto& [k, v] : d->entries()) {
            auto child = nodeFor(v, level + 1);
            if (!child) return std::nullopt;
            if (*child) plist_dict_set_item(static_cast<plist_t>(node.get()), Utf8::valid(k).c_str(), child->release());
        }
        return node;
    }
    return Node();
}

} // namespace

Id PropertyListConverter::toObject(plist_t node) { return objectFor(node); }

std::optional<PropertyListConverter::Node> PropertyListConverter::toNode(const Id& value) { return nodeFor(value, 0); }

} // namespace ns
