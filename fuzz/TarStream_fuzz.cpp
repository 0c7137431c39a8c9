// The package reader's tar stream on any bytes, fed in pieces of any size: it refuses with
// TarError or reads, never crashes; what it writes out reads back as the same members, none
// with a set-ID bit, and within its limits.
#include "sim/packages/TarStream.h"

#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    const size_t piece = 1 + data[0] % 700; // chunk sizes across block boundaries
    const sim::TarStream::Limits limits{1u << 20, 64};
    std::string out;
    sim::TarStream first(limits, [&](const char* d, size_t n) { out.append(d, n); });
    try {
        for (size_t at = 1; at < size; at += piece)
            first.feed(reinterpret_cast<const char*>(data) + at, std::min(piece, size - at));
        first.finish();
    } catch (const sim::TarError&) {
        return 0;
    }
    sim::TarStream again(limits, nullptr);
    again.feed(out.data(), out.size());
    again.finish();
    if (again.members().size() != first.members().size() || first.members().size() > limits.maxMembers) std::abort();
    for (size_t i = 0; i < first.members().size(); ++i) {
        const auto& a = first.members()[i];
        const auto& b = again.members()[i];
        if (a.path != b.path || a.target != b.target || a.type != b.type || a.mode != b.mode || a.size != b.size) std::abort();
        if ((a.mode & 06000) || (a.type == '-' && (a.mode & 01000))) std::abort();
    }
    return 0;
}
