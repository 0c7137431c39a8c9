// A device keeps to itself: links on it are followed as a process of the device sees them (its
// root is their "/") and never off it, a boot clears what saves killed mid-way left, and erase
// touches only the folders it made. A folder beside the device stands for the rest of this machine.
#include "TempDevice.h"

#include "sim/device/DeviceLayout.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace devicetest {
namespace {

namespace fs = std::filesystem;

// Reads in binary so that files compare byte for byte. A file that cannot be opened gives an empty
// string, so a missing file also fails a comparison with the text it should hold.
std::string contents(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// The body goes in unescaped, so callers pass finished key and value markup.
std::string plist(const std::string& body) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>" + body + "</dict></plist>\n";
}

TEST(Containment, LinksAreFollowedOnTheDeviceAndNeverOffIt) {
    TempDevice device;
    ASSERT_TRUE(device.create());
    sim::DeviceLayout layout(device.root());
    const fs::path outside = device.parent() + "/outside";
    fs::create_directories(outside);
    const std::string secret = plist("<key>enabled</key><string>outside-secret</string>");
    const std::string outsideLayout = plist("<key>iconLists</key><array><array><dict><key>listType</key><string>folder</string>"
                                            "<key>displayName</key><string>OutsideFolder</string><key>iconLists</key>"
                                            "<array><array><string>com.apple.Maps</string></array></array></dict></array></array>");
    // The unnamed stream is destroyed at the end of the statement, which closes and flushes the
    // file before any device process can look at it.
    std::ofstream(outside / "secret.plist") << secret;
    std::ofstream(outside / "layout.plist") << outsideLayout;

    const fs::path prefs = layout.preferencesDir();
    // create_symlink throws if the name is taken, so the plist that may be there goes first;
    // remove accepts a missing file.
    fs::remove(prefs / "com.velmaro.corbelle.plist");
    fs::create_symlink(outside / "secret.plist", prefs / "com.velmaro.corbelle.plist");         // this machine's path
    // From var/mobile/Library/Preferences four ".." reach the device's root and the fifth the
    // folder holding it, so this machine would resolve the link to outside/secret.plist.
    fs::create_symlink("../../../../../outside/secret.plist", prefs / "com.example.climb.plist"); // climbs past the root
    std::ofstream(prefs / "com.example.real.plist") << plist("<key>k</key><string>inside-value</string>");
    fs::create_symlink("/var/mobile/Library/Preferences/com.example.real.plist", prefs / "com.example.inside.plist");
    fs::remove(layout.iconStatePlist());
    fs::create_symlink(outside / "layout.plist", layout.iconStatePlist());

    // The exit status is left open here: a read may fail or find nothing, as long as the text from
    // outside does not come back.
    for (const char* domain : {"com.velmaro.corbelle", "com.example.climb"}) {
        CommandResult read = device.run({"defaults", "read", domain});
        EXPECT_EQ(read.out.find("outside-secret"), std::string::npos) << domain << ": " << read.out;
    }
    // A write that followed the link would replace the file outside, so its bytes are compared
    // however the command ends.
    CommandResult write = device.run({"defaults", "write", "com.velmaro.corbelle", "enabled", "-bool", "false"});
    EXPECT_EQ(contents(outside / "secret.plist"), secret) << write.describe();
    // An absolute link on the device names a path of the device, as it would on the phone.
    CommandResult inside = device.run({"defaults", "read", "com.example.inside", "k"});
    EXPECT_EQ(inside.status, 0) << inside.describe();
    EXPECT_NE(inside.out.find("inside-value"), std::string::npos) << inside.out;

    ASSERT_TRUE(device.boot());
    const nlohmann::json screen = device.json({"screen"});
    EXPECT_EQ(screen.dump().find("OutsideFolder"), std::string::npos) << "the home screen showed a layout from off the device";
    // The outside layout names Maps too, but inside OutsideFolder. Finding Maps without that
    // folder shows that the screen has a layout of its own and is not merely empty.
    EXPECT_NE(screen.dump().find("com.apple.Maps"), std::string::npos);
    // The files outside are compared after the shutdown, so that whatever the processes write
    // while running or on their way out is covered.
    ASSERT_EQ(device.run({"shutdown"}).status, 0);
    EXPECT_EQ(contents(outside / "layout.plist"), outsideLayout);
    EXPECT_EQ(contents(outside / "secret.plist"), secret);
    // Two files were put here. A temporary file saved beside a link's target would make it three,
    // even with both contents intact.
    size_t files = 0;
    for ([[maybe_unused]] const auto& e : fs::directory_iterator(outside)) ++files;
    EXPECT_EQ(files, 2u) << "nothing new beside the device";
}

TEST(Containment, ABootClearsWhatKilledSavesLeftAndEraseTouchesOnlyWhatItMade) {
    TempDevice device;
    ASSERT_TRUE(device.create());
    sim::DeviceLayout layout(device.root());
    const fs::path prefs = layout.preferencesDir(), springboard = fs::path(layout.iconStatePlist()).parent_path();
    // A leftover is named with a dot, the full file name, a dot and six characters.
    // GlobalPreferences already starts with a dot, hence two in its leftover.
    const fs::path leftovers[] = {springboard / ".IconState.plist.Ab3xYz", prefs / ".com.velmaro.corbelle.plist.Qw12Er",
                                  prefs / "..GlobalPreferences.plist.zZ9aB0"};
    // Near misses that a boot must keep: a hidden file with no plist name in it, a suffix without
    // the leading dot, and an ending of three characters instead of six.
    const fs::path kept[] = {prefs / ".hidden-notes", prefs / "com.velmaro.corbelle.plist.corrupt", springboard / ".IconState.plist.bak"};
    for (const auto& f : leftovers) std::ofstream(f) << "half a save";
    for (const auto& f : kept) std::ofstream(f) << "the user's";
    ASSERT_TRUE(device.boot());
    for (const auto& f : leftovers) EXPECT_FALSE(fs::exists(f)) << f;
    for (const auto& f : kept) EXPECT_EQ(contents(f), "the user's") << f;
    ASSERT_EQ(device.run({"shutdown"}).status, 0);

    // Folders beside the device whose names erase once used are someone else's.
    for (const char* suffix : {".erased", ".erasing"}) {
        fs::create_directories(device.root() + suffix);
        std::ofstream(device.root() + suffix + "/mine") << "keep";
    }
    CommandResult erased = device.run({"erase"});
    ASSERT_EQ(erased.status, 0) << erased.describe();
    for (const char* suffix : {".erased", ".erasing"}) EXPECT_EQ(contents(device.root() + suffix + "/mine"), "keep") << suffix;
    // Counts the names that start with the root's own name and a dot; rfind from position 0 is a
    // prefix test. For a root "x", "x.erased" and "x.erasing" give 2, and "x" itself does not
    // count.
    size_t beside = 0;
    for (const auto& e : fs::directory_iterator(device.parent()))
        beside += e.path().filename().string().rfind(fs::path(device.root()).filename().string() + ".", 0) == 0;
    EXPECT_EQ(beside, 2u) << "erase left a folder of its own beside the device";
    // After erase the device still has a home-screen layout: it is reset, not removed.
    EXPECT_TRUE(fs::exists(layout.iconStatePlist()));
}

} // namespace
} // namespace devicetest
