// libFuzzer entry point: every tree libplist reads from the bytes (binary or XML, after the
// reader's own checks) is written by our binary encoder without a crash, and libplist reads the
// result back as the same tree (text repaired to UTF-8; dates to libplist's microseconds). The
// one exception is a UID wider than 32 bits, which the format allows (and Python's plistlib
// reads) but libplist 2.2 does not read back.
#include "foundation/BinaryPropertyListWriter.h"
#include "foundation/LibplistWalk.h"
#include "foundation/PropertyListGuard.h"
#include "foundation/Utf8.h"

#include <plist/plist.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

std::string xmlOf(plist_t n) {
    char* out = nullptr;
    uint32_t len = 0;
    plist_to_xml(n, &out, &len);
    std::string s = out ? std::string(out, len) : std::string();
    plist_to_xml_free(out);
    return s;
}

bool holdsWideUid(plist_t n) {
    switch (plist_get_node_type(n)) {
    case PLIST_UID: {
        uint64_t v = 0;
        plist_get_uid_val(n, &v);
        return v > UINT32_MAX;
    }
    case PLIST_ARRAY:
    case PLIST_DICT: {
        bool wide = false;
        const auto check = [&wide](plist_t v) { return !(wide = holdsWideUid(v)); };
        if (plist_get_node_type(n) == PLIST_ARRAY) ns::libplist::forEachItem(n, check);
        else ns::libplist::forEachEntry(n, [&check](const char*, plist_t v) { return check(v); });
        return wide;
    }
    default: return false;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    const bool binary = ns::PropertyListGuard::isBinary(bytes);
    std::string xml;
    if (!(binary ? ns::PropertyListGuard::checkBinary(bytes) : ns::PropertyListGuard::prepareXml(bytes, xml)).empty())
        return 0;
    plist_t tree = nullptr;
    if (binary)
        plist_from_bin(bytes.data(), static_cast<uint32_t>(bytes.size()), &tree);
    else
        plist_from_xml(xml.data(), static_cast<uint32_t>(xml.size()), &tree);
    if (!tree) return 0;

    const std::string written = ns::BinaryPropertyListWriter::write(tree);
    if (!written.empty()) {
        plist_t back = nullptr;
        plist_from_bin(written.data(), static_cast<uint32_t>(written.size()), &back);
        if (!back && !holdsWideUid(tree)) __builtin_trap();
        if (back) {
            // Text that is not UTF-8 is written with U+FFFD for each byte that starts no
            // character. Dates come out of libplist to the microsecond only (and its text shows
            // whole seconds), so a tree with dates must come back the same from a second round.
            const std::string original = xmlOf(tree), again = xmlOf(back);
            if (original.find("<date") == std::string::npos) {
                if (again != ns::Utf8::valid(original)) __builtin_trap();
            } else {
                const std::string second = ns::BinaryPropertyListWriter::write(back);
                plist_t twice = nullptr;
                plist_from_bin(second.data(), static_cast<uint32_t>(second.size()), &twice);
                if (!twice || xmlOf(twice) != again) __builtin_trap();
                plist_free(twice);
            }
            plist_free(back);
        }
    }
    plist_free(tree);
    return 0;
}
