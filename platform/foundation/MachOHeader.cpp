#include "MachOHeader.h"

#include <cstdint>
#include <fstream>

namespace ns {

namespace {

constexpr uint32_t cpuArch64 = 0x01000000;
constexpr uint32_t cpuArm = 12, cpuX86 = 7, cpuPowerPC = 18;
// A universal table names at most this many architectures (real ones hold two or three). Java
// class files share the universal magic; their next word, the class version, is 45 or more.
constexpr uint32_t maxArchitectures = 16;
constexpr size_t universalEntry = 20, universalEntry64 = 32;
constexpr size_t headerBytes = 8 + maxArchitectures * universalEntry64;

std::string archName(uint32_t cpu, uint32_t sub) {
    sub &= 0x00ffffff; // the high byte holds capability bits
    if (cpu == (cpuArm | cpuArch64)) return sub == 2 ? "arm64e" : "arm64";
    if (cpu == cpuArm) return sub == 9 ? "armv7" : sub == 11 ? "armv7s" : "arm";
    if (cpu == (cpuX86 | cpuArch64)) return "x86_64";
    if (cpu == cpuX86) return "i386";
    if ((cpu & ~cpuArch64) == cpuPowerPC) return "ppc";
    return "cpu type " + std::to_string(cpu);
}

uint32_t little(const unsigned char* p) { return p[0] | p[1] << 8 | p[2] << 16 | uint32_t(p[3]) << 24; }
uint32_t big(const unsigned char* p) { return uint32_t(p[0]) << 24 | p[1] << 16 | p[2] << 8 | p[3]; }

} // namespace

std::string MachOHeader::describe(const unsigned char* h, size_t size) {
    if (size < 12) return {};
    const uint32_t magic = big(h);
    // Thin files in either byte order, 32 or 64 bits: the CPU type and subtype follow the magic.
    if (magic == 0xcffaedfe || magic == 0xcefaedfe || magic == 0xfeedfacf || magic == 0xfeedface) {
        const bool bigEndian = magic == 0xfeedfacf || magic == 0xfeedface;
        return "Mach-O " + archName(bigEndian ? big(h + 4) : little(h + 4), bigEndian ? big(h + 8) : little(h + 8));
    }
    // Universal files (big-endian tables, 64-bit offsets in the 0xcafebabf form).
    if (magic == 0xcafebabe || magic == 0xcafebabf) {
        const uint32_t count = big(h + 4);
        const size_t entry = magic == 0xcafebabf ? universalEntry64 : universalEntry;
        if (count == 0 || count > maxArchitectures || size < 8 + count * entry) return {};
        std::string archs;
        for (uint32_t i = 0; i < count; ++i) {
            const unsigned char* a = h + 8 + i * entry;
            archs += (i ? ", " : "") + archName(big(a), big(a + 4));
        }
        return "Mach-O universal (" + archs + ")";
    }
    return {};
}

std::string MachOHeader::describe(const std::string& hostPath) {
    std::ifstream in(hostPath, std::ios::binary);
    unsigned char bytes[headerBytes];
    in.read(reinterpret_cast<char*>(bytes), sizeof bytes);
    return describe(bytes, static_cast<size_t>(in.gcount()));
}

bool MachOHeader::isForThePhone(const std::string& description) {
    return description.find("arm") != std::string::npos;
}

std::string MachOHeader::whyNotLoadable(const std::string& hostPath) {
    const std::string kind = describe(hostPath);
    if (kind.empty()) return {};
    return std::string(isForThePhone(kind) ? "built for the phone" : "built for another system") + " (" + kind +
           "), not for this device";
}

} // namespace ns
