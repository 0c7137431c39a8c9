#include "ScreenAddress.h"
#include "ScreenConfig.h"

#include "foundation/testing/TemporaryDeviceRoot.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;
using screen::ConfigError;
using screen::ScreenAddress;
using screen::ScreenConfig;

namespace {

TEST(ScreenConfig, BootArguments) {
    ScreenConfig c = ScreenConfig::fromArguments({});
    EXPECT_EQ(c.host, "127.0.0.1");
    EXPECT_EQ(c.port, ScreenConfig::defaultPort);
    c = ScreenConfig::fromArguments({"--port", "0", "--host=::1"});
    EXPECT_EQ(c.port, 0);
    EXPECT_EQ(c.urlHost(), "[::1]");
    EXPECT_EQ(ScreenConfig::fromArguments({"--port=9000"}).port, 9000);

    for (const std::vector<std::string>& bad :
         std::vector<std::vector<std::string>>{{"--port"}, {"--port", "70000"}, {"--port", "-1"}, {"--port", "80x"},
                                               {"--port", ""}, {"--host", "example.com"}, {"--host", "127.0.0.1; rm -rf /"},
                                               {"--verbose"}})
        EXPECT_THROW(ScreenConfig::fromArguments(bad), ConfigError) << bad[0] << (bad.size() > 1 ? " " + bad[1] : "");
}

TEST(ScreenConfig, SavedOnTheDeviceAndReadBackSafely) {
    const ns::test::TemporaryDeviceRoot device("screen-config", ns::test::TemporaryDeviceRoot::ProcessRoot::Leave);
    const fs::path root = device.root();
    fs::create_directories(root / "var/run");
    sim::DeviceLayout layout(root.string());

    EXPECT_EQ(ScreenConfig::read(layout).port, ScreenConfig::defaultPort) << "nothing saved: the defaults";
    ScreenConfig c;
    c.port = 9123;
    c.write(layout);
    EXPECT_EQ(ScreenConfig::read(layout).port, 9123);

    for (const char* corrupt : {"", "{", "[]", R"({"host":"evil.example","port":1})", R"({"port":"9"})", R"({"port":123456})"}) {
        std::ofstream(ScreenConfig::file(layout)) << corrupt;
        ScreenConfig read = ScreenConfig::read(layout);
        EXPECT_EQ(read.host, "127.0.0.1") << corrupt;
        EXPECT_EQ(read.port, ScreenConfig::defaultPort) << corrupt;
    }

    ScreenAddress::announce(layout, {42, "http://127.0.0.1:9123/", ""});
    ASSERT_TRUE(ScreenAddress::of(layout, 42));
    EXPECT_EQ(ScreenAddress::of(layout, 42)->url, "http://127.0.0.1:9123/");
    EXPECT_FALSE(ScreenAddress::of(layout, 43)) << "another backboardd's announcement is stale";
    ScreenAddress::announce(layout, {44, "", "cannot listen"});
    EXPECT_EQ(ScreenAddress::of(layout, 44)->error, "cannot listen");
}

} // namespace
