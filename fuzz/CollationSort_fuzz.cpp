// libFuzzer entry point: a list of thousands of strings made from any bytes, sorted by NSArray's
// localizedCaseInsensitiveCompare: sort in place, comes out in the comparison's own order, equal
// strings in the list's order, none lost or doubled. The lines of the input are the pieces: each
// string joins two of them, so that many strings share first bytes and long runs.
#include "foundation/Array.h"
#include "foundation/Collation.h"
#include "foundation/String.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    std::vector<std::string_view> pieces;
    for (size_t at = 0;;) {
        const size_t end = bytes.find('\n', at);
        pieces.push_back(bytes.substr(at, end == std::string_view::npos ? std::string_view::npos : end - at));
        if (end == std::string_view::npos) break;
        at = end + 1;
    }
    // Long enough that the sort places elements by their keys' bytes, not only by comparison.
    const size_t count = 4096 + size % 512;
    std::vector<objc::Id> strings;
    std::unordered_map<const objc::Object*, size_t> listIndex;
    uint64_t z = size * 0x9E3779B97F4A7C15ULL;
    for (size_t k = 0; k < count; ++k) {
        z = z * 6364136223846793005ULL + 1442695040888963407ULL;
        const std::string text = std::string(pieces[(z >> 33) % pieces.size()]) + std::string(pieces[(z >> 17) % pieces.size()]);
        strings.push_back(ns::str(text));
        listIndex[strings.back().get()] = k;
    }
    auto list = ns::mutableArray(strings);
    objc::send<void>(list, "sortUsingSelector:", objc::sel("localizedCaseInsensitiveCompare:"));

    const auto& out = list->items();
    if (out.size() != count) __builtin_trap();
    std::vector<bool> seen(count);
    for (size_t i = 0; i < out.size(); ++i) {
        auto found = listIndex.find(out[i].get());
        if (found == listIndex.end() || seen[found->second]) __builtin_trap(); // lost, doubled or foreign
        seen[found->second] = true;
        if (i == 0) continue;
        const int order = ns::Collation::compare(ns::text(out[i - 1]), ns::text(out[i]));
        if (order > 0) __builtin_trap();
        if (order == 0 && listIndex[out[i - 1].get()] > found->second) __builtin_trap(); // not stable
    }
    return 0;
}
