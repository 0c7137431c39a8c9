/*
 * Loads a real library through a temporary device root, then checks that it stays usable after
 * dlclose and that absent or refused paths fail with a reason. The second test writes small
 * handmade headers to a file, compares MachOHeader's description of each with the expected text,
 * and checks that a failed load reports that description to the caller.
 */
#include "foundation/DynamicLoader.h"
#include "foundation/MachOHeader.h"
#include "foundation/testing/TemporaryDeviceRoot.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <filesystem>

using namespace ns;
namespace fs = std::filesystem;

#ifndef PROBE_LIBRARY
#error "PROBE_LIBRARY names the test library to load"
#endif

TEST(DynamicLoader, LoadsByDevicePathUnderTheRootOnly) {
    const test::TemporaryDeviceRoot device("dynamicloader_test");
    ASSERT_TRUE(device.makeDirectories("/usr/lib"));
    fs::copy_file(PROBE_LIBRARY, device.path("/usr/lib/Probe.dylib"));

    void* handle = DynamicLoader::open("/usr/lib/Probe.dylib", RTLD_LAZY | RTLD_GLOBAL);
    ASSERT_NE(handle, nullptr) << DynamicLoader::lastError();
    EXPECT_EQ(DynamicLoader::lastError(), "");
    auto probe = reinterpret_cast<int (*)()>(::dlsym(handle, "corbelleProbe"));
    ASSERT_NE(probe, nullptr);
    EXPECT_EQ(probe(), 42);
    // Never unloaded, even when someone closes it.
    ::dlclose(handle);
    // RTLD_NODELETE keeps the code mapped after the handle is closed, so the function pointer
    // taken earlier can still be called.
    EXPECT_EQ(probe(), 42);

    // The first path has no file. The second would reach the real library if ".." were followed,
    // and the third lacks its leading slash; resolve refuses both, so dlopen isn't reached.
    for (const char* p : {"/usr/lib/Absent.dylib", "/usr/lib/../lib/Probe.dylib", "usr/lib/Probe.dylib"}) {
        EXPECT_EQ(DynamicLoader::open(p, RTLD_LAZY), nullptr) << p;
        EXPECT_NE(DynamicLoader::lastError(), "") << p;
    }
}

// The phone's binaries, thin and universal, in either byte order, named by what they were built
// for; look-alikes (a Java class shares the universal magic) and cut files are no Mach-O. A load
// names a phone's binary instead of the ELF loader's words.
TEST(DynamicLoader, APhonesBinaryIsNamedAsOne) {
    const test::TemporaryDeviceRoot device("dynamicloader_macho");
    // These write a 32-bit value as four bytes, lowest first (le) or highest first (be):
    // le(0xfeedfacf) gives cf fa ed fe.
    auto le = [](uint32_t v) { return std::string{char(v), char(v >> 8), char(v >> 16), char(v >> 24)}; };
    auto be = [](uint32_t v) { return std::string{char(v >> 24), char(v >> 16), char(v >> 8), char(v)}; };
    // Three words and this padding make a thin case 36 bytes long, enough for the 32 bytes of a
    // 64-bit Mach-O header.
    const std::string pad(24, '\0');
    // One universal table entry: CPU type and subtype, then offset, size and alignment.
    auto arch = [&](uint32_t cpu, uint32_t sub) { return be(cpu) + be(sub) + be(0x4000) + be(0) + be(14); };
    // An entry of the 64-bit table takes 32 bytes instead of 20: offset and size have 8 each, and
    // alignment and a reserved word 4 each, all zero here.
    auto arch64 = [&](uint32_t cpu, uint32_t sub) { return be(cpu) + be(sub) + std::string(24, '\0'); };
    // Order matters: the loads at the end pick cases[0] (arm64) and cases[8] (x86_64) by index, so
    // a row added before them shifts both. The universal case cut to 40 of its 48 bytes keeps its
    // first entry whole and 12 bytes of the second, and must still be described as nothing.
    const struct {
        const char* name;
        std::string bytes;
        const char* described;
    } cases[] = {
        {"arm64", le(0xfeedfacf) + le(0x0100000c) + le(0) + pad, "Mach-O arm64"},
        {"arm64e (capability bits in the subtype)", le(0xfeedfacf) + le(0x0100000c) + le(0x80000002) + pad, "Mach-O arm64e"},
        {"armv7", le(0xfeedface) + le(12) + le(9) + pad, "Mach-O armv7"},
        {"big-endian ppc", be(0xfeedface) + be(18) + be(0) + pad, "Mach-O ppc"},
        {"big-endian arm64", be(0xfeedfacf) + be(0x0100000c) + be(0) + pad, "Mach-O arm64"},
        {"universal", be(0xcafebabe) + be(2) + arch(12, 9) + arch(0x0100000c, 0), "Mach-O universal (armv7, arm64)"},
        {"universal arm64 + arm64e", be(0xcafebabe) + be(2) + arch(0x0100000c, 0) + arch(0x0100000c, 2),
         "Mach-O universal (arm64, arm64e)"},
        {"universal, 64-bit table", be(0xcafebabf) + be(1) + arch64(0x0100000c, 2), "Mach-O universal (arm64e)"},
        {"x86_64", le(0xfeedfacf) + le(0x01000007) + le(3) + pad, "Mach-O x86_64"},
        {"a Java class", be(0xcafebabe) + be(0x00000034) + pad, ""},
        {"universal, cut inside its first entry", be(0xcafebabe) + be(2) + be(12) + be(9), ""},
        {"universal, cut before its second entry", (be(0xcafebabe) + be(2) + arch(12, 9) + arch(0x0100000c, 0)).substr(0, 40),
         ""},
        {"thin, only the magic", le(0xfeedfacf), ""},
        {"ELF", std::string("\x7f" "ELF\x02\x01\x01", 7) + pad, ""},
        {"empty", "", ""},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(device.write("/usr/lib/bin", c.bytes));
        // An empty description means "not a Mach-O file", which the ELF, Java, cut and empty cases
        // expect.
        EXPECT_EQ(MachOHeader::describe(device.path("/usr/lib/bin")), c.described) << c.name;
    }
    EXPECT_TRUE(MachOHeader::isForThePhone("Mach-O universal (armv7, arm64)"));
    EXPECT_FALSE(MachOHeader::isForThePhone("Mach-O x86_64"));

    ASSERT_TRUE(device.write("/usr/lib/Phone.dylib", cases[0].bytes));
    EXPECT_EQ(DynamicLoader::open("/usr/lib/Phone.dylib", RTLD_NOW), nullptr);
    // The message names the device path that the caller passed, not the host path under the
    // temporary root.
    EXPECT_EQ(DynamicLoader::lastError(), "/usr/lib/Phone.dylib is built for the phone (Mach-O arm64), not for this device");
    ASSERT_TRUE(device.write("/usr/lib/Mac.dylib", cases[8].bytes));
    EXPECT_EQ(DynamicLoader::open("/usr/lib/Mac.dylib", RTLD_NOW), nullptr);
    // A Mach-O file that isForThePhone rejects gets the other wording, "another system".
    EXPECT_EQ(DynamicLoader::lastError(), "/usr/lib/Mac.dylib is built for another system (Mach-O x86_64), not for this device");
}
