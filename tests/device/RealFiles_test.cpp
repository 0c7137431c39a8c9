// Files as real phones and other packages have them, on a device: a loader filter in the OpenStep
// text form, a domain holding data and dates far from 2001 (checked with Python's plistlib, an
// independent reader), an iOS 14 layout with a widget stack, and another package's Settings entry.
#include "SimDeviceRunner.h"
#include "TempDevice.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

using devicetest::CommandResult;
using devicetest::SimDeviceRunner;
using devicetest::TempDevice;
using nlohmann::json;

namespace {

// Puts property lists straight into a device's folder, has the device read or rewrite them, and
// compares the result with what was there before. The fixture creates a new device for each test
// but leaves it off, so files the home screen needs at start are written before boot. Domain and
// layout files are read through the same Python description before and after, so a difference
// between the two comes from the device's writes and not from the conversion. The other tests
// judge by the JSON that the device's commands answer.
const std::string domainFile = "/var/mobile/Library/Preferences/com.velmaro.corbelle.plist";
const std::string layoutFile = "/var/mobile/Library/SpringBoard/IconState.plist";

// Runs a Python program with plistlib; its standard output is JSON.
json python(const std::string& program, const std::vector<std::string>& args = {}) {
    // With -c, the arguments after the program start at sys.argv[1]. The imports are put in front
    // so that each program can begin with its own work.
    std::vector<std::string> all = {"python3", "-c", "import json, plistlib, sys, datetime\n" + program};
    all.insert(all.end(), args.begin(), args.end());
    CommandResult r = SimDeviceRunner::run("/usr/bin/env", all);
    if (r.status != 0) {
        // Recorded without stopping the test, as ASSERT cannot be used in a function that returns
        // a value; the caller gets null.
        ADD_FAILURE() << r.describe();
        return json();
    }
    // With exceptions off, output that is not JSON gives a discarded value, which then fails the
    // caller's checks.
    return json::parse(r.out, nullptr, false);
}

// The domain's values as plistlib reads them: data as hex, dates as seconds since 2001.
const char* const describeDomain = R"(
def value(v):
    if isinstance(v, bytes): return {'data': v.hex()}
    if isinstance(v, datetime.datetime): return {'date': (v - datetime.datetime(2001, 1, 1)).total_seconds()}
    if isinstance(v, list): return [value(e) for e in v]
    if isinstance(v, dict): return {k: value(e) for k, e in v.items()}
    return v
with open(sys.argv[1], 'rb') as f: print(json.dumps(value(plistlib.load(f))))
)";

class RealFiles : public ::testing::Test {
protected:
    // A fatal failure here keeps the test body from running on a device that was not created.
    void SetUp() override { ASSERT_TRUE(device.create()); }
    // Replaces the whole file, byte for byte. The folder must already exist, since a stream does
    // not create one.
    void write(const std::string& devicePath, const std::string& contents) {
        std::ofstream(device.root() + devicePath, std::ios::binary | std::ios::trunc) << contents;
    }
    TempDevice device;
};

TEST_F(RealFiles, AFilterInTheTextFormInjectsTheLibrary) {
    // Replaces the filter that came with the package, and does so before boot because injection
    // happens as SpringBoard starts. The text has a comment, bare words and a quoted string, which
    // an XML or binary reader would reject.
    write("/Library/MobileSubstrate/DynamicLibraries/Corbelle.plist",
          "// as most packages ship it\n{ Filter = { Bundles = ( \"com.apple.springboard\" ); }; }\n");
    ASSERT_TRUE(device.boot());
    json status = device.json({"status"});
    ASSERT_EQ(TempDevice::processIn(status, "SpringBoard")["injected"].size(), 1u) << status.dump();
    // The menu item shows that the injected library is at work and not merely loaded.
    json menu = device.json({"long-press", "com.apple.Maps"});
    ASSERT_FALSE(menu["items"].empty());
    EXPECT_EQ(menu["items"].back()["title"], "Corbelle");
}

// The values sit at the edges of their types: each byte value, empty data, the largest unsigned
// and the smallest signed 64-bit integer, and a fraction with no exact binary form. Two different
// writers, defaults and the Settings pane, then each change one other key.
TEST_F(RealFiles, DataAndDatesOfAnyYearSurviveWritesOfOtherKeys) {
    // Written by plistlib in the binary form, as the platform writes domains.
    python(R"(
d = {'blob': bytes(range(256)), 'nested': [b'', {'inner': b'\x00\xff'}],
     'future': datetime.datetime(2199, 1, 1, 12, 30, 15), 'past': datetime.datetime(1869, 1, 1),
     'big': 18446744073709551615, 'small': -9223372036854775808, 'ratio': 0.1, 'enabled': True}
with open(sys.argv[1], 'wb') as f: plistlib.dump(d, f, fmt=plistlib.FMT_BINARY)
print('{}')
)", {device.root() + domainFile});
    const json before = python(describeDomain, {device.root() + domainFile});
    // Must stop the test here, because indexing a const object with a key it lacks is undefined.
    ASSERT_TRUE(before.contains("past")) << before.dump();
    // From 1869 to 2001 is 132 years with 32 leap days, as 1900 was not one: 48212 days of 86400
    // seconds, negative because it lies before 2001.
    EXPECT_EQ(before["past"]["date"], -4165516800.0);

    ASSERT_TRUE(device.boot());
    ASSERT_EQ(device.run({"defaults", "write", "com.velmaro.corbelle", "other", "-string", "x"}).status, 0);
    json after = python(describeDomain, {device.root() + domainFile});
    EXPECT_EQ(after["other"], "x");
    // With the one new key taken out, the rest must equal the domain as it was, so a lost, added
    // or altered value shows up.
    after.erase("other");
    EXPECT_EQ(after, before) << "after defaults write";

    ASSERT_EQ(device.run({"settings", "open"}).status, 0);
    ASSERT_EQ(device.run({"settings", "set", "corbelleLocalizedTitle", "Into folder"}).status, 0);
    after = python(describeDomain, {device.root() + domainFile});
    EXPECT_EQ(after["corbelleLocalizedTitle"], "Into folder");
    // The key from the defaults write is still in the file, so both additions have to go before
    // comparing.
    for (const char* key : {"other", "corbelleLocalizedTitle"}) after.erase(key);
    EXPECT_EQ(after, before) << "after settings set";
}

TEST_F(RealFiles, AnIos14LayoutWithAWidgetStackKeepsAllItsKeysThroughTenMoves) {
    python(R"(
stack = {'iconType': 'custom', 'gridSize': 'medium', 'uniqueIdentifier': 'STACK-1', 'allowsSuggestions': True,
         'elements': [{'elementType': 'widget', 'gridSize': 'medium', 'widgetIdentifier': 'com.apple.weather.widget',
                       'containerBundleIdentifier': 'com.apple.weather', 'uniqueIdentifier': 'W-1'},
                      {'elementType': 'widget', 'gridSize': 'medium', 'widgetIdentifier': 'com.apple.mobilecal.widget',
                       'containerBundleIdentifier': 'com.apple.mobilecal', 'uniqueIdentifier': 'W-2'}]}
folder = {'listType': 'folder', 'displayName': 'Utilities', 'defaultDisplayName': 'Utilities',
          'uniqueIdentifier': 'FOLDER-1', 'listUniqueIdentifiers': ['LIST-1'],
          'iconLists': [['com.apple.calculator', 'com.apple.compass']]}
apps = ['com.apple.Maps', 'com.apple.camera', 'com.apple.mobilenotes', 'com.apple.Preferences']
d = {'buttonBar': ['com.apple.mobilephone', 'com.apple.mobilesafari'],
     'iconLists': [[stack, folder] + apps],
     'ignored': ['com.apple.stocks'], 'today': [{'elementType': 'widget', 'widgetIdentifier': 'com.apple.today'}],
     'displayName': 'Home', 'listUniqueIdentifiers': ['PAGE-1']}
with open(sys.argv[1], 'wb') as f: plistlib.dump(d, f, fmt=plistlib.FMT_BINARY)
print(json.dumps(d))
)", {device.root() + layoutFile});
    // The reference is read back from the file, not taken from the program's output, so it passes
    // through the same reader as the result.
    const json original = python(describeDomain, {device.root() + layoutFile});
    ASSERT_TRUE(device.boot());
    json screen = device.json({"screen"});
    ASSERT_FALSE(screen["pages"].empty()) << screen.dump();
    // The first page holds the stack, then the folder, then four apps, so [0][0] is the stack,
    // shown as a widget.
    EXPECT_EQ(screen["pages"][0][0]["kind"], "widget") << screen.dump();
    EXPECT_EQ(screen["pages"][0][0]["gridSize"], "medium");

    // Even turns put Maps into Utilities and odd turns take it out, so ten turns are five round
    // trips and end with Maps outside. An odd number of turns would leave it in the folder and
    // fail the comparison below. The three commands build on each other: the menu, the item, then
    // the button.
    for (int k = 0; k < 10; ++k) {
        ASSERT_EQ(device.run({"long-press", "com.apple.Maps"}).status, 0);
        ASSERT_EQ(device.run({"tap-menu", "Corbelle"}).status, 0);
        CommandResult moved = device.run({"press", k % 2 == 0 ? "Utilities" : "➖ Remove from folder"});
        ASSERT_EQ(moved.status, 0) << moved.describe();
    }
    const json after = python(describeDomain, {device.root() + layoutFile});
    for (const char* key : {"ignored", "today", "displayName", "listUniqueIdentifiers"})
        EXPECT_EQ(after[key], original[key]) << key;
    // Only the stack and the folder are compared by position; where Maps lands among the apps is
    // left open.
    const json& page = after["iconLists"][0];
    EXPECT_EQ(page[0], original["iconLists"][0][0]) << "the stack, whole";
    json folder = page[1];
    // Checked ahead of the whole folder so that a failure to move Maps out is told apart from a
    // lost name or identifier.
    EXPECT_EQ(folder["iconLists"], original["iconLists"][0][1]["iconLists"]) << "Maps is back out";
    EXPECT_EQ(folder, original["iconLists"][0][1]);
}

TEST_F(RealFiles, SettingsOpenTakesAnyEntryOfTheSettingsAppsList) {
    ASSERT_TRUE(device.boot());
    // Made after boot and in a subfolder, so the entry must be found without a respring and below
    // the top level.
    std::filesystem::create_directories(device.root() + "/Library/PreferenceLoader/Preferences/Other");
    write("/Library/PreferenceLoader/Preferences/Other/Other.plist",
          "{ entry = { cell = PSLinkCell; label = \"Other Package\"; }; title = Other;\n"
          "  items = ( { cell = PSGroupCell; label = General; }, { cell = PSStaticTextCell; label = \"Made elsewhere\"; } ); }");
    // Opened by the label inside entry, "Other Package", which differs from the pane's title,
    // "Other".
    json pane = device.json({"settings", "open", "Other Package"});
    std::vector<std::string> labels;
    // Rows without a label count as an empty one instead of throwing.
    for (const auto& r : pane["rows"]) labels.push_back(r.value("label", ""));
    EXPECT_NE(std::find(labels.begin(), labels.end(), "Made elsewhere"), labels.end()) << pane.dump();
    pane = device.json({"settings", "open"});
    EXPECT_EQ(pane["pane"], "CRBPrefsListController") << "without a label: the Corbelle pane";
}

} // namespace
