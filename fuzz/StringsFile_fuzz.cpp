// libFuzzer entry point: any bytes handed to the strings-table reader give a whole table or an
// error, never a crash, a hang or a leak; every key and value read is valid UTF-8.
#include "foundation/StringsFile.h"
#include "foundation/Utf8.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    ns::StringsFile::Result r = ns::StringsFile::parse(bytes);
    if (r.table.has_value() == !r.error.empty()) __builtin_trap(); // a table or an error, never both or neither
    if (r.table)
        for (const auto& [key, value] : *r.table)
            if (!ns::Utf8::isValid(key) || !ns::Utf8::isValid(value)) __builtin_trap();
    return 0;
}
