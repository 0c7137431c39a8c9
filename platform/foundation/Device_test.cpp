/*
 * Holds Device to its path rules: absolute paths land under the root with "." and empty components
 * dropped, while relative paths and those with a ".." component give an empty result. The second
 * test covers the order of the root's sources: explicit first, then the environment, then none.
 */
#include "foundation/Device.h"

#include <gtest/gtest.h>

#include <cstdlib>

using ns::Device;

namespace {
// Resets the root in its destructor, so a test's own root doesn't outlast it.
struct RootGuard {
    ~RootGuard() { Device::setRoot(""); }
};
} // namespace

TEST(Device, ResolvesDevicePathsUnderTheRootAndRefusesEscapes) {
    RootGuard guard;
    Device::setRoot("/tmp/dev/");
    EXPECT_EQ(Device::root(), "/tmp/dev");
    struct Case { const char* path; const char* host; } cases[] = {
        {"/var/x", "/tmp/dev/var/x"},
        {"/Library//MobileSubstrate/./DynamicLibraries/", "/tmp/dev/Library/MobileSubstrate/DynamicLibraries"},
        {"/", "/tmp/dev"},
        {"/a/..b/c..", "/tmp/dev/a/..b/c.."}, // dots inside names are ordinary names
        {"/var/../etc/passwd", ""},
        {"/..", ""},
        {"/var/mobile/..", ""},
        {"var/x", ""},
        {"./x", ""},
        {"", ""},
    };
    for (auto& c : cases) EXPECT_EQ(Device::resolve(c.path), c.host) << c.path;
    // The explicit length, 12, carries the NUL and the "/../y" behind it into the string, which
    // must be refused as a whole.
    EXPECT_EQ(Device::resolve(std::string("/var/x\0/../y", 12)), "");
}

TEST(Device, RootComesFromTheEnvironmentUnlessSet) {
    RootGuard guard;
    ::setenv("SIMDEVICE_ROOT", "/srv/device//", 1);
    EXPECT_EQ(Device::resolve("/usr/bin/killall"), "/srv/device/usr/bin/killall");
    Device::setRoot("/tmp/explicit");
    EXPECT_EQ(Device::resolve("/usr/bin/killall"), "/tmp/explicit/usr/bin/killall");
    Device::setRoot("");
    // The variable is still "/srv/device//"; the root is expected without the trailing slashes.
    EXPECT_EQ(Device::root(), "/srv/device");
    ::unsetenv("SIMDEVICE_ROOT");
    EXPECT_EQ(Device::resolve("/usr/bin/killall"), "/usr/bin/killall"); // no root at all
}
