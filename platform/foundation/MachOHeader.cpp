#include "MachOHeader.h"

#include <cstdint>
#include <fstream>

namespace ns {

namespace {

constexpr uint32_t cpuArch64 = 0x01000000;
constexpr uint32_t cpuArm = 12, cpuX86 = 7, cpuPowerPC = 18;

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

std::string MachOHeader::describe(const std::string& hostPath) {
    std::ifstream in(hostPath, std::ios::binary);
    unsigned char h[8];
    if (!in.read(reinterpret_cast<char*>(h), sizeof h)) return {};
    const uint32_t magic = big(h);
    // Thin files in either byte order, 32 or 64 bits: the CPU type follows the magic.
    if (magic == 0xcffaedfe || magic == 0xcefaedfe || magic == 0xfeedfacf || magic == 0xfeedface) {
        const bool swapped = magic == 0xfeedfacf || magic == 0xfeedface; // big-endian file
        unsigned char sub[4];
        if (!in.read(reinterpret_cast<char*>(sub), sizeof sub)) return {};
        const uint32_t cpu = swapped ? big(h + 4) : little(h + 4);
        return "Mach-O " + archName(cpu, swapped ? big(sub) : little(sub));
    }
    // Universal files (big-endian tables). 0xcafebabe also starts Java class files, whose next
    // word is a version far above any count of architectures.
    if (magic == 0xcafebabe || magic == 0xcafebabf) {
        const uint32_t count = big(h + 4);
        if (count == 0 || count > 32) return {};
        const size_t entry = magic == 0xcafebabf ? 32 : 20;
        std::string archs;
        for (uint32_t i = 0; i < count; ++i) {
            unsigned char a[32];
            if (!in.read(reinterpret_cast<char*>(a), static_cast<std::streamsize>(entry))) return {};
            archs += (i ? ", " : "") + archName(big(a), big(a + 4));
        }
        return "Mach-O universal (" + archs + ")";
    }
    return {};
}

bool MachOHeader::isForThePhone(const std::string& description) {
    return description.find("arm") != std::string::npos;
}

} // namespace ns
