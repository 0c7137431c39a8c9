/*
 * Checks how device paths map to host paths under a root, which paths are refused with an empty
 * result, and whether the explicit root or the environment's wins. Both tests change state of the
 * whole process, so they put it back before they end.
 */
#include "foundation/DeviceRoot.h"

#include <gtest/gtest.h>

#include <cstdlib>

using ns::DeviceRoot;

namespace {
// Clears the explicit root however the test ends, so that it can't leak into the next one.
struct RootGuard {
    ~RootGuard() { DeviceRoot::setRoot(""); }
};
} // namespace

TEST(Device, ResolvesDevicePathsUnderTheRootAndRefusesEscapes) {
    RootGuard guard;
    DeviceRoot::setRoot("/tmp/dev/");
    EXPECT_EQ(DeviceRoot::root(), "/tmp/dev");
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
    for (auto& c : cases) EXPECT_EQ(DeviceRoot::resolve(c.path), c.host) << c.path;
    // The length of 12 keeps the NUL and the five characters after it; without it the string would
    // end at "/var/x" and resolve.
    EXPECT_EQ(DeviceRoot::resolve(std::string("/var/x\0/../y", 12)), "");
}

TEST(Device, RootComesFromTheEnvironmentUnlessSet) {
    RootGuard guard;
    ::setenv("SIMDEVICE_ROOT", "/srv/device//", 1);
    EXPECT_EQ(DeviceRoot::resolve("/usr/bin/killall"), "/srv/device/usr/bin/killall");
    DeviceRoot::setRoot("/tmp/explicit");
    EXPECT_EQ(DeviceRoot::resolve("/usr/bin/killall"), "/tmp/explicit/usr/bin/killall");
    // Clearing the explicit root brings the environment's back, here without its two trailing
    // slashes.
    DeviceRoot::setRoot("");
    EXPECT_EQ(DeviceRoot::root(), "/srv/device");
    ::unsetenv("SIMDEVICE_ROOT");
    EXPECT_EQ(DeviceRoot::resolve("/usr/bin/killall"), "/usr/bin/killall"); // no root at all
}
