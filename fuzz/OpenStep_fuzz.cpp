// libFuzzer entry point: any text handed to the OpenStep reader gives a value or an error with a
// line, never a crash, a hang or a leak; what it reads is written and read back unchanged.
#include "foundation/OpenStepReader.h"
#include "foundation/PropertyList.h"
#include "foundation/Utf8.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    std::string error;
    objc::Id value = ns::OpenStepReader::read(ns::Utf8::decodeText(bytes), error);
    if (!value) {
        if (error.find(" on line ") == std::string::npos) __builtin_trap();
        return 0;
    }
    for (bool xml : {false, true}) {
        auto again = ns::PropertyList::parse(ns::PropertyList::serialize(value, xml));
        if (!again.value || !again.value->isEqual(value.get())) __builtin_trap();
    }
    return 0;
}
