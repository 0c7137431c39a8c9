#include "MachOFile.h"

#include <cstdint>
#include <fstream>

namespace loader {

namespace {

constexpr uint32_t magic32 = 0xfeedface, magic64 = 0xfeedfacf, fatMagic = 0xcafebabe, fatMagic64 = 0xcafebabf;
constexpr uint32_t abi64 = 0x01000000;
// A fat header names at most this many architectures; real ones hold two or three.
constexpr uint32_t maxFatArchitectures = 16;
constexpr size_t headerBytes = 8 + maxFatArchitectures * 32;

uint32_t bigEndian(const unsigned char* p) { return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3]; }
uint32_t littleEndian(const unsigned char* p) { return uint32_t(p[3]) << 24 | uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0]; }

std::string cpuName(uint32_t cpu, uint32_t subtype) {
    switch (cpu) {
    case 12: return subtype == 9 ? "armv7" : subtype == 11 ? "armv7s" : "arm";
    case 12 | abi64: return (subtype & 0xff) == 2 ? "arm64e" : "arm64";
    case 7: return "i386";
    case 7 | abi64: return "x86_64";
    default: return "cpu type " + std::to_string(cpu);
    }
}

} // namespace

std::optional<std::string> MachOFile::architectures(const unsigned char* bytes, size_t size) {
    if (size < 12) return std::nullopt;
    const uint32_t be = bigEndian(bytes), le = littleEndian(bytes);
    // A thin file is written in its machine's byte order: little-endian for every phone.
    if (le == magic32 || le == magic64) return cpuName(littleEndian(bytes + 4), littleEndian(bytes + 8));
    if (be == magic32 || be == magic64) return cpuName(bigEndian(bytes + 4), bigEndian(bytes + 8));
    if (be != fatMagic && be != fatMagic64) return std::nullopt;
    // Java class files share the fat magic; their next word (the version) is far above any count.
    const uint32_t count = bigEndian(bytes + 4);
    const size_t entry = be == fatMagic ? 20 : 32;
    if (count == 0 || count > maxFatArchitectures || size < 8 + count * entry) return std::nullopt;
    std::string names;
    for (uint32_t i = 0; i < count; ++i) {
        const unsigned char* arch = bytes + 8 + i * entry;
        names += (names.empty() ? "" : ", ") + cpuName(bigEndian(arch), bigEndian(arch + 4));
    }
    return names;
}

std::optional<std::string> MachOFile::architectures(const std::string& hostPath) {
    std::ifstream in(hostPath, std::ios::binary);
    unsigned char bytes[headerBytes];
    in.read(reinterpret_cast<char*>(bytes), sizeof bytes);
    return architectures(bytes, static_cast<size_t>(in.gcount()));
}

} // namespace loader
