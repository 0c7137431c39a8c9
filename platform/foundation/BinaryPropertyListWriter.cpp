#include "BinaryPropertyListWriter.h"

#include "BinaryPropertyListEncoder.h"
#include "LibplistWalk.h"

#include <bit>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string_view>

namespace ns {

namespace {

using ObjectRef = BinaryPropertyListEncoder::ObjectRef;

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
    constexpr uint8_t dateMarker = 0x33;
    double seconds = 0;
    if (bin && len >= header + 9 && static_cast<uint8_t>(bin[header]) == dateMarker) {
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

ObjectRef visit(BinaryPropertyListEncoder& e, plist_t node) {
    switch (plist_get_node_type(node)) {
    case PLIST_ARRAY: {
        e.beginArray();
        if (!e.refused()) libplist::forEachItem(node, [&e](plist_t item) {
            e.add(visit(e, item));
            return !e.refused();
        });
        return e.end();
    }
    case PLIST_DICT: {
        e.beginDictionary();
        if (!e.refused()) libplist::forEachEntry(node, [&e](const char* key, plist_t value) {
            const ObjectRef ref = visit(e, value);
            e.add(key ? std::string_view(key) : std::string_view(), ref);
            return !e.refused();
        });
        return e.end();
    }
    case PLIST_BOOLEAN: {
        uint8_t b = 0;
        plist_get_bool_val(node, &b);
        return e.boolean(b != 0);
    }
    case PLIST_UINT: {
        uint64_t v = 0;
        plist_get_uint_val(node, &v);
        if (v > static_cast<uint64_t>(INT64_MAX) && isUnsignedInteger(node)) return e.unsignedInteger(v);
        return e.integer(static_cast<int64_t>(v));
    }
    case PLIST_REAL: {
        double d = 0;
        plist_get_real_val(node, &d);
        return e.real(d);
    }
    case PLIST_DATE: return e.date(dateSeconds(node));
    case PLIST_DATA: {
        uint64_t len = 0;
        const char* p = plist_get_data_ptr(node, &len);
        return e.data(p ? std::string_view(p, len) : std::string_view());
    }
    case PLIST_STRING: {
        uint64_t len = 0;
        const char* p = plist_get_string_ptr(node, &len);
        return e.string(p ? std::string_view(p, len) : std::string_view());
    }
    case PLIST_KEY: {
        char* key = nullptr;
        plist_get_key_val(node, &key);
        const ObjectRef ref = e.string(key ? key : "");
        std::free(key);
        return ref;
    }
    case PLIST_UID: {
        uint64_t v = 0;
        plist_get_uid_val(node, &v);
        return e.uid(v);
    }
    default: return BinaryPropertyListEncoder::none;
    }
}

std::string finished(BinaryPropertyListEncoder& e, ObjectRef top, std::string* error) {
    std::string out;
    if (top != BinaryPropertyListEncoder::none) out = e.finish();
    if (out.empty() && error) *error = e.refused() ? e.error() : "the value is not a property-list object";
    return out;
}

} // namespace

std::string BinaryPropertyListWriter::write(plist_t root, std::string* error) {
    if (!root) {
        if (error) *error = "there is no value";
        return {};
    }
    BinaryPropertyListEncoder e;
    const ObjectRef top = visit(e, root);
    return finished(e, top, error);
}

std::string BinaryPropertyListWriter::write(const Id& root, std::string* error) {
    if (!root) {
        if (error) *error = "there is no value";
        return {};
    }
    // The encoder's memory is kept for the thread's next list unless it grew large: a domain
    // written again and again then touches no fresh pages.
    constexpr size_t keptAtMost = size_t(16) << 20;
    thread_local std::unique_ptr<BinaryPropertyListEncoder> kept;
    std::unique_ptr<BinaryPropertyListEncoder> e = kept ? std::move(kept) : std::make_unique<BinaryPropertyListEncoder>();
    e->clear();
    const ObjectRef top = e->value(root);
    std::string out = finished(*e, top, error);
    if (e->memoryHeld() <= keptAtMost) kept = std::move(e);
    return out;
}

} // namespace ns
