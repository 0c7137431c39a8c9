#include "foundation/DeviceRoot.h"
#include "foundation/FileManager.h"
#include "foundation/String.h"
#include "foundation/testing/TemporaryDeviceRoot.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

using namespace ns;
namespace fs = std::filesystem;

TEST(FileManager, FileExistsOnlyUnderTheDeviceRoot) {
    // The root is a directory inside the temporary one, so that something stands just outside it.
    const test::TemporaryDeviceRoot temporary("filemanager_test", test::TemporaryDeviceRoot::ProcessRoot::Leave);
    const fs::path base = temporary.root();
    const fs::path root = base / "root";
    fs::create_directories(root / "Library/MobileSubstrate/DynamicLibraries");
    std::ofstream(root / "Library/MobileSubstrate/DynamicLibraries/VLDebugServer.dylib") << "x";
    std::ofstream(base / "outside") << "x";
    fs::create_symlink(root / "nowhere", root / "dangling");
    DeviceRoot::setRoot(root.string());

    Id fm = objc::send<Id>(objc::getClass("NSFileManager"), "defaultManager");
    ASSERT_TRUE(fm);
    struct Case { const char* path; bool exists; } cases[] = {
        {"/Library/MobileSubstrate/DynamicLibraries/VLDebugServer.dylib", true},
        {"/Library/MobileSubstrate/DynamicLibraries", true},
        {"/Library/MobileSubstrate/DynamicLibraries/Other.dylib", false},
        {"/../outside", false},
        {"/Library/../../outside", false},
        {"outside", false},
        {"/dangling", false},
    };
    for (auto& c : cases) EXPECT_EQ(objc::send<bool>(fm, "fileExistsAtPath:", str(c.path)), c.exists) << c.path;
    EXPECT_FALSE(objc::send<bool>(fm, "fileExistsAtPath:", Id()));
    EXPECT_FALSE(objc::send<bool>(fm, "fileExistsAtPath:", Id(objc::getClass("NSObject")->createInstance())));

    DeviceRoot::setRoot("");
}
