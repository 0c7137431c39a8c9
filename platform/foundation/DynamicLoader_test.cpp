#include "foundation/DynamicLoader.h"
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
    EXPECT_EQ(probe(), 42);

    for (const char* p : {"/usr/lib/Absent.dylib", "/usr/lib/../lib/Probe.dylib", "usr/lib/Probe.dylib"}) {
        EXPECT_EQ(DynamicLoader::open(p, RTLD_LAZY), nullptr) << p;
        EXPECT_NE(DynamicLoader::lastError(), "") << p;
    }
}
