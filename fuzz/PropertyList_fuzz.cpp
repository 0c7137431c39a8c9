// libFuzzer entry point: any bytes handed to the property-list reader give a value or an error,
// never a crash, a hang or a leak; what it reads it can write and read back.
#include "foundation/PropertyList.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    auto r = ns::PropertyList::parse(bytes);
    if (r.value == nullptr && r.error.empty()) __builtin_trap();
    if (r.value) {
        for (bool xml : {false, true}) {
            const std::string again = ns::PropertyList::serialize(r.value, xml);
            if (again.empty()) continue; // a root of a kind the writer does not produce
            if (!ns::PropertyList::parse(again).value) __builtin_trap();
        }
    }
    return 0;
}
