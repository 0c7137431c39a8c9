// libFuzzer entry point: any bytes handed to the strings-table reader give a whole table or an
// error, never a crash, a hang or a leak; every key and value read is valid UTF-8.
#include "foundation/StringsFile.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace {

bool validUtf8(const std::string& s) {
    for (size_t i = 0; i < s.size();) {
        auto b = static_cast<unsigned char>(s[i]);
        size_t n = b < 0x80 ? 1 : (b >> 5) == 0x6 ? 2 : (b >> 4) == 0xE ? 3 : (b >> 3) == 0x1E ? 4 : 0;
        if (n == 0 || i + n > s.size()) return false;
        char32_t c = n == 1 ? b : b & (0xFF >> (n + 1));
        for (size_t k = 1; k < n; ++k) {
            auto t = static_cast<unsigned char>(s[i + k]);
            if ((t & 0xC0) != 0x80) return false;
            c = (c << 6) | (t & 0x3F);
        }
        static constexpr char32_t minimum[] = {0, 0, 0x80, 0x800, 0x10000};
        if (c < minimum[n] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return false;
        i += n;
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    ns::StringsFile::Result r = ns::StringsFile::parse(bytes);
    if (r.table.has_value() == !r.error.empty()) __builtin_trap(); // a table or an error, never both or neither
    if (r.table)
        for (const auto& [key, value] : *r.table)
            if (!validUtf8(key) || !validUtf8(value)) __builtin_trap();
    return 0;
}
