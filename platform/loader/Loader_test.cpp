/*
 * Checks which libraries the loader picks for a process, in what order it loads them and what it
 * records about the rest. The first tests hand filter plists built in memory to readFilter with a
 * hand-made process, so they need no files. The LoaderTest fixture goes the whole way: it fills
 * the injection directory of a temporary device with copies of a probe library and filter files,
 * runs injectInto and compares the loader's lists with the probe's own records. Those records are
 * shared by the whole process and are emptied by reading them, so each test starts by clearing
 * them.
 */
#include "loader/CoreFoundationVersion.h"
#include "loader/Loader.h"

#include "foundation/Array.h"
#include "foundation/Dictionary.h"
#include "foundation/Log.h"
#include "foundation/Number.h"
#include "foundation/String.h"
#include "foundation/testing/TemporaryDeviceRoot.h"
#include "testdata/Probe.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>

using loader::Loader;
namespace fs = std::filesystem;

namespace {

// UIKit is named here by hand because the test program does not link it, so linkedFrameworks would
// not add it.
const std::vector<std::string> springBoardBundles = {"com.apple.springboard", "com.apple.UIKit"};

// Builds the array as a parsed plist would hold it, with each name boxed as a string object.
objc::Id strings(std::vector<std::string> items) {
    std::vector<objc::Id> ids;
    for (auto& s : items) ids.push_back(ns::str(s));
    return ns::array(std::move(ids));
}
// Adds the outer dictionary, so a case below spells out only the filter's keys. Cases about a
// missing or malformed Filter build their plist without it.
objc::Id withFilter(ns::Dictionary::Map filter) { return ns::dictionary({{"Filter", ns::dictionary(std::move(filter))}}); }

objc::Id numbers(std::vector<double> items) {
    std::vector<objc::Id> ids;
    for (double d : items) ids.push_back(ns::real(d));
    return ns::array(std::move(ids));
}

// SpringBoard on 14.4.1 as the filters see it: its own bundle and the frameworks it links.
Loader::Process springBoard() {
    Loader::Process p;
    p.executableName = "SpringBoard";
    p.bundleIds = springBoardBundles;
    // The number that 14.4.1 maps to in the version table further down. It is fixed here, so the
    // filter cases do not depend on a device's files.
    p.coreFoundationVersion = 1774.101;
    p.hasClass = [](const std::string& name) { return name == "SBIconView" || name == "UIView"; };
    return p;
}

// Runs each plist against the same SpringBoard process. `matches` and `problem` are separate
// expectations because a filter can select the process and still contain something unreadable, as
// the Mode Any case with a Bundles string does.
TEST(LoaderFilter, SelectsTheProcessesItNames) {
    struct Case {
        const char* name;
        objc::Id plist;
        bool matches;
        bool problem = false; // something in it cannot be read
    };
    // The version cases sit on the edges of the range: 1774.101 as the minimum must match, and as
    // the maximum must not. The last case, a null plist, expects neither a match nor a problem,
    // which sets it apart from a plist of the wrong shape.
    const Case cases[] = {
        {"a listed bundle is loaded", withFilter({{"Bundles", strings({"com.apple.springboard"})}}), true},
        {"a framework the process links is a loaded bundle", withFilter({{"Bundles", strings({"com.apple.UIKit"})}}), true},
        {"no listed bundle is loaded", withFilter({{"Bundles", strings({"com.apple.Preferences"})}}), false},
        {"the executable is listed", withFilter({{"Executables", strings({"Preferences", "SpringBoard"})}}), true},
        {"the executable is not listed", withFilter({{"Executables", strings({"Preferences"})}}), false},
        {"the executable's name is compared whole", withFilter({{"Executables", strings({"springboard", "Spring"})}}), false},
        {"a listed class exists", withFilter({{"Classes", strings({"NoSuchClass", "SBIconView"})}}), true},
        {"no listed class exists", withFilter({{"Classes", strings({"PSListController"})}}), false},
        {"CoreFoundationVersion: at least the minimum", withFilter({{"CoreFoundationVersion", numbers({1751.108})}}), true},
        {"CoreFoundationVersion: the minimum is inclusive", withFilter({{"CoreFoundationVersion", numbers({1774.101})}}), true},
        {"CoreFoundationVersion: below the minimum", withFilter({{"CoreFoundationVersion", numbers({1854})}}), false},
        {"CoreFoundationVersion: within [min, max)", withFilter({{"CoreFoundationVersion", numbers({1751.108, 1854})}}), true},
        {"CoreFoundationVersion: the maximum is exclusive",
         withFilter({{"CoreFoundationVersion", numbers({1665.15, 1774.101})}}), false},
        {"CoreFoundationVersion: numbers written as text (the text form has no numbers)",
         withFilter({{"CoreFoundationVersion", strings({"1751.108", "1854"})}}), true},
        {"CoreFoundationVersion: three numbers cannot be read",
         withFilter({{"CoreFoundationVersion", numbers({1.0, 1751.108, 9999})}}), false, true},
        {"CoreFoundationVersion: text that is no number cannot be read",
         withFilter({{"CoreFoundationVersion", strings({"iOS 14"})}}), false, true},
        {"both keys match", withFilter({{"Bundles", strings({"com.apple.UIKit"})}, {"Executables", strings({"SpringBoard"})}}),
         true},
        {"every key must match",
         withFilter({{"Bundles", strings({"com.apple.springboard"})}, {"Executables", strings({"Preferences"})}}), false},
        {"every key must match, the version too",
         withFilter({{"Bundles", strings({"com.apple.springboard"})}, {"CoreFoundationVersion", numbers({1854})}}), false},
        {"Mode Any: one key is enough",
         withFilter({{"Bundles", strings({"com.apple.springboard"})},
                     {"Executables", strings({"Preferences"})},
                     {"Mode", ns::str("Any")}}),
         true},
        {"Mode Any: a class is enough",
         withFilter({{"Classes", strings({"SBIconView"})}, {"Executables", strings({"Preferences"})}, {"Mode", ns::str("Any")}}),
         true},
        {"Mode Any: still one must match",
         withFilter({{"Bundles", strings({"com.other"})}, {"Executables", strings({"Preferences"})}, {"Mode", ns::str("Any")}}),
         false},
        {"another Mode means every key",
         withFilter({{"Bundles", strings({"com.apple.springboard"})},
                     {"Executables", strings({"Preferences"})},
                     {"Mode", ns::str("All")}}),
         false},
        {"no usable key", withFilter({{"Mode", ns::str("Any")}, {"Platforms", strings({"iphoneos"})}}), false},
        {"empty filter", withFilter({}), false},
        {"a key of the wrong type never matches",
         withFilter({{"Bundles", ns::str("com.apple.springboard")}, {"Executables", strings({"SpringBoard"})}}), false, true},
        {"a key of the wrong type, Mode Any",
         withFilter({{"Bundles", ns::str("com.apple.springboard")},
                     {"Executables", strings({"SpringBoard"})},
                     {"Mode", ns::str("Any")}}),
         true, true},
        {"entries that are not strings are skipped",
         withFilter({{"Bundles", ns::array({ns::dictionary(), ns::str("com.apple.springboard")})}}), true, true},
        {"Filter is not a dictionary", ns::dictionary({{"Filter", strings({"SpringBoard"})}}), false, true},
        {"no Filter", ns::dictionary({{"Bundles", strings({"com.apple.springboard"})}}), false, true},
        {"not a dictionary", strings({"SpringBoard"}), false, true},
        {"none", objc::Id(), false},
    };
    for (const Case& c : cases) {
        // Adds the case's name to a failure, which would otherwise point only at the shared lines
        // below.
        SCOPED_TRACE(c.name);
        const Loader::Verdict v = Loader::readFilter(c.plist, springBoard());
        EXPECT_EQ(v.matches, c.matches);
        // Checks only whether there was a problem; the first message is printed to help when the
        // expectation fails.
        EXPECT_EQ(!v.problems.empty(), c.problem) << (v.problems.empty() ? "" : v.problems[0]);
    }
}

TEST(LoaderFilter, TheProcessHasTheBundlesOfTheFrameworksItLinksAndItsSystemsVersion) {
    // This test links Foundation (and CoreFoundation with it), not UIKit.
    const std::vector<std::string> linked = Loader::linkedFrameworks();
    // The ids come from the objects really mapped into this test program, so the result depends on
    // what it is linked with. Linking UIKit into it would break the third check.
    EXPECT_NE(std::find(linked.begin(), linked.end(), "com.apple.Foundation"), linked.end());
    EXPECT_NE(std::find(linked.begin(), linked.end(), "com.apple.CoreFoundation"), linked.end());
    EXPECT_EQ(std::find(linked.begin(), linked.end(), "com.apple.UIKit"), linked.end());

    Loader::Process p = Loader::thisProcess("Tool", {"com.example.tool"});
    // The process's own id must stay ahead of the framework ids that thisProcess appends.
    EXPECT_EQ(p.bundleIds.front(), "com.example.tool");
    // Asks the real runtime, unlike the fixed list of names in springBoard().
    EXPECT_TRUE(p.hasClass("NSObject"));
    EXPECT_FALSE(p.hasClass("SBIconView"));

    struct Case {
        const char* system;
        double number;
    };
    // Besides exact releases this covers the fallbacks: "14.1" gives the same number as "14.0",
    // "15" is accepted without a minor part, and both "10.3", which is too old, and "x", which is
    // no version, give 0.
    for (Case c : {Case{"13.0", 1665.15}, Case{"13.7", 1677.104}, Case{"14.0", 1751.108}, Case{"14.1", 1751.108},
                   Case{"14.4.1", 1774.101}, Case{"15", 1854}, Case{"10.3", 0}, Case{"x", 0}}) {
        EXPECT_DOUBLE_EQ(loader::CoreFoundationVersion::forSystemVersion(c.system), c.number) << c.system;
    }
}

// A temporary device with an injection directory. Copies of the probe library are separate
// files, so each copy's initialiser runs when it is loaded.
class LoaderTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The directories must exist before a test adds files. A failed ASSERT here keeps the test
        // body from running.
        ASSERT_TRUE(device_.makeDirectories("/Library/MobileSubstrate/DynamicLibraries"));
        ASSERT_TRUE(device_.makeDirectories("/var/log")); // the system log's file for this process
        // Reading the records empties them, so what an earlier test loaded in this process cannot
        // show up in this one.
        loader::probe::takeRecords();
    }
    // Reads the log file as it stands at the time of the call; a file that cannot be opened gives
    // an empty string.
    std::string systemLog() const {
        std::ifstream in(ns::Log::destination());
        std::stringstream all;
        all << in.rdbuf();
        return all.str();
    }

    // copy_file throws when the target exists, so a name can be added only once per test.
    void addLibrary(const std::string& name) { fs::copy_file(LOADER_TEST_PROBE, dir_ / (name + ".dylib")); }
    // The stream is a temporary, closed at the end of the statement, so the file is complete
    // before the loader reads it. Binary mode keeps the bytes unchanged for the corrupt and Mach-O
    // files.
    void write(const std::string& file, const std::string& bytes) { std::ofstream(dir_ / file, std::ios::binary) << bytes; }
    // An XML filter plist, as a package ships it.
    void addFilter(const std::string& name, const std::string& filterBody) {
        write(name + ".plist",
              "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
              "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" \"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
              "<plist version=\"1.0\"><dict><key>Filter</key><dict>" +
                  filterBody + "</dict></dict></plist>\n");
    }
    // Reduces the entries to their names, in order, so a comparison also checks the order of
    // loading.
    static std::vector<std::string> names(const std::vector<Loader::Library>& libs) {
        std::vector<std::string> out;
        for (auto& l : libs) out.push_back(l.name);
        return out;
    }

    // Must be declared before dir_, whose initialiser calls device_.path(). By default it also
    // becomes the process's device root, which is how the loader comes to look into this
    // directory.
    ns::test::TemporaryDeviceRoot device_{"corbelle-loader"};
    fs::path dir_ = device_.path("/Library/MobileSubstrate/DynamicLibraries");
};

// The inside of a Filter dictionary that selects SpringBoard; addFilter puts the rest of the plist
// around it.
const std::string springBoardFilter = "<key>Bundles</key><array><string>com.apple.springboard</string></array>";

// Puts one library for each kind of filter side by side and injects once, so it also shows that a
// rejected, broken or unreadable one does not keep the others from loading.
TEST_F(LoaderTest, LoadsWhatTheFiltersSelectAndRecordsIt) {
    addLibrary("Bundles");
    addFilter("Bundles", springBoardFilter);
    addLibrary("Executables");
    addFilter("Executables", "<key>Executables</key><array><string>SpringBoard</string></array>");
    addLibrary("AnyMode");
    addFilter("AnyMode", "<key>Bundles</key><array><string>com.other</string></array>"
                         "<key>Executables</key><array><string>SpringBoard</string></array>"
                         "<key>Mode</key><string>Any</string>");
    // CoreFoundation is not among springBoardBundles, so this library is chosen only if the ids of
    // the linked frameworks are added.
    addLibrary("ByFramework");
    addFilter("ByFramework", "<key>Bundles</key><array><string>com.apple.CoreFoundation</string></array>");
    // Both keys have to match here, since no Mode is given. NSObject is looked up in the real
    // runtime.
    addLibrary("ByClass");
    addFilter("ByClass", "<key>Classes</key><array><string>NSObject</string></array>"
                         "<key>Executables</key><array><string>SpringBoard</string></array>");
    addLibrary("ByVersion"); // the device's 14.4.1
    addFilter("ByVersion", "<key>CoreFoundationVersion</key><array><real>1751.108</real><real>1854</real></array>");
    // The device's number, 1774.101, is above the minimum but not below 1751.108, so this library
    // must stay out.
    addLibrary("ForOlderSystems");
    addFilter("ForOlderSystems", "<key>CoreFoundationVersion</key><array><real>1665.15</real><real>1751.108</real></array>");
    addLibrary("ForSettings");
    addFilter("ForSettings", "<key>Executables</key><array><string>Preferences</string></array>");
    // The filter as a whole is readable and only its key has the wrong type, so the library must
    // appear in the log but not in unreadableFilters().
    addLibrary("WrongKey");
    addFilter("WrongKey", "<key>Bundles</key><string>com.apple.springboard</string>");
    addLibrary("OpenStep");
    write("OpenStep.plist", "// as most packages ship it\n{ Filter = { Bundles = ( \"com.apple.springboard\" ); }; }\n");
    addLibrary("OpenStepElsewhere");
    write("OpenStepElsewhere.plist", "{ Filter = { Executables = ( Preferences ); }; }");
    addLibrary("OpenStepVersion"); // the text form has no numbers: the version's bounds are text
    write("OpenStepVersion.plist", "{ Filter = { CoreFoundationVersion = ( 1751.108, 1854 ); }; }");
    // A dictionary that parses well but has its key at the top level, with no Filter around it.
    // This counts as an unreadable filter, not as one that fails to match.
    addLibrary("NotAFilter");
    write("NotAFilter.plist", "{ Bundles = ( com.apple.springboard ); }");
    addLibrary("NoFilter");
    addLibrary("CorruptFilter");
    // Begins like a binary property list and goes on with junk: the file is found but cannot be
    // parsed, which must be recorded, unlike a missing filter.
    write("CorruptFilter.plist", std::string("bplist00\xd1\x01\x02garbage", 17));
    // A filter without a library. Candidates are collected from .dylib files, so this one is not
    // even read; if it were, its missing Filter would add an entry to unreadableFilters().
    write("Orphan.plist", "<plist version=\"1.0\"><dict/></plist>");
    // The filter selects it, but the content is no library of any kind, so the refusal has to come
    // from the dynamic loader and not from the check for phone builds.
    write("Broken.dylib", std::string(256, 'x'));
    addFilter("Broken", springBoardFilter);

    // A Loader of the test's own starts with empty lists, which the shared Loader::process() would
    // not guarantee.
    Loader loader;
    loader.injectInto("SpringBoard", springBoardBundles);

    // In byte order, not in the order added above: "Bundles" comes before "ByClass" because 'u'
    // sorts before 'y'.
    const std::vector<std::string> selected = {"AnyMode",     "Bundles",  "ByClass",        "ByFramework",
                                               "ByVersion",   "Executables", "OpenStep", "OpenStepVersion"};
    EXPECT_EQ(names(loader.loaded()), selected);
    std::vector<std::string> files;
    for (const auto& n : selected) files.push_back(n + ".dylib");
    // The probe notes each run of its initialiser, so this shows that the libraries really ran,
    // and in this order, rather than only that the loader listed them.
    EXPECT_EQ(loader::probe::takeRecords(), files);
    ASSERT_FALSE(loader.loaded().empty());
    EXPECT_EQ(loader.loaded()[0].path, "/Library/MobileSubstrate/DynamicLibraries/AnyMode.dylib");
    EXPECT_TRUE(loader.loaded()[0].error.empty());

    ASSERT_EQ(names(loader.failed()), std::vector<std::string>{"Broken"});
    // Only the file name is looked for, because the rest of the wording belongs to the dynamic
    // loader.
    EXPECT_NE(loader.failed()[0].error.find("Broken.dylib"), std::string::npos) << loader.failed()[0].error;

    // What the loader could not read is recorded and in the system log, with the filter's path.
    ASSERT_EQ(names(loader.unreadableFilters()), (std::vector<std::string>{"CorruptFilter", "NotAFilter"}));
    // For an unreadable filter the path names the .plist, whereas in loaded() and failed() it
    // names the .dylib.
    EXPECT_EQ(loader.unreadableFilters()[0].path, "/Library/MobileSubstrate/DynamicLibraries/CorruptFilter.plist");
    EXPECT_NE(loader.unreadableFilters()[0].error, "");
    EXPECT_EQ(loader.unreadableFilters()[1].error, "there is no Filter");
    const std::string log = systemLog();
    const std::string dir = "/Library/MobileSubstrate/DynamicLibraries/";
    // The first line stops before the reason, which comes from the property list reader; the other
    // two include the loader's own wording.
    for (const std::string& line :
         {"Loader: not loading CorruptFilter.dylib: its filter " + dir + "CorruptFilter.plist cannot be read: ",
          "Loader: not loading NotAFilter.dylib: its filter " + dir + "NotAFilter.plist cannot be read: there is no Filter",
          "Loader: the filter " + dir + "WrongKey.plist of WrongKey.dylib has a key that cannot be read: Bundles is not an array"})
        EXPECT_NE(log.find(line), std::string::npos) << line << "\n" << log;
    // The search cannot hit the NotAFilter lines by accident, since "NotAFilter" does not contain
    // "NoFilter".
    EXPECT_EQ(log.find("NoFilter"), std::string::npos) << "a library without a filter is simply not considered";

    // Starting again does not load anything twice.
    loader.injectInto("SpringBoard", springBoardBundles);
    EXPECT_EQ(loader.loaded().size(), selected.size());
    EXPECT_TRUE(loader::probe::takeRecords().empty());
}

// Changes the device's version between two injections in one process, so it also requires the
// version to be read anew each time. 13.7 gives 1677.104, inside [1665.15, 1751.108); 14.0 gives
// 1751.108, which the exclusive maximum leaves out.
TEST_F(LoaderTest, TheVersionFilterFollowsTheDevicesSystem) {
    addLibrary("ForThirteen");
    addFilter("ForThirteen", "<key>CoreFoundationVersion</key><array><real>1665.15</real><real>1751.108</real></array>");
    ASSERT_TRUE(device_.writeSystemVersion("13.7"));
    Loader thirteen;
    thirteen.injectInto("SpringBoard", springBoardBundles);
    EXPECT_EQ(names(thirteen.loaded()), std::vector<std::string>{"ForThirteen"});

    ASSERT_TRUE(device_.writeSystemVersion("14.0"));
    // A fresh Loader has nothing in its loaded list, so an empty result can only come from the
    // filter and not from the check for repeats.
    Loader fourteen;
    fourteen.injectInto("SpringBoard", springBoardBundles);
    EXPECT_TRUE(fourteen.loaded().empty());
}

TEST_F(LoaderTest, LoadsInNameOrder) {
    // Byte order puts digits before capitals, capitals before '_' and '_' before small letters.
    // Hence "B2" precedes "Ba", and "alpha" comes after "Zeta".
    const std::vector<std::string> sorted = {"A", "B2", "Ba", "Corbelle", "Zeta", "_x", "alpha", "zz"};
    // Files are created in reverse, so a loader that merely kept the order of creation would fail.
    for (auto it = sorted.rbegin(); it != sorted.rend(); ++it) {
        addLibrary(*it);
        addFilter(*it, springBoardFilter);
    }
    Loader loader;
    loader.injectInto("SpringBoard", springBoardBundles);
    EXPECT_EQ(names(loader.loaded()), sorted);
    std::vector<std::string> files;
    for (auto& n : sorted) files.push_back(n + ".dylib");
    // Checks the order in which the initialisers ran, which is what matters to libraries that
    // build on one another.
    EXPECT_EQ(loader::probe::takeRecords(), files);
}

// The header of an arm64 library, as a phone's build makes it (ns::MachOHeader reads every form).
std::string arm64Library() {
    std::string out;
    // Writes each word lowest byte first, whatever the byte order of the host: 0xfeedfacf becomes
    // cf fa ed fe.
    for (uint32_t v : {0xfeedfacfu, 0x0100000cu, 0u, 6u})
        for (int i = 0; i < 4; ++i) out += char((v >> (8 * i)) & 0xff);
    // Zeros follow the 16 bytes written above, making 80 in all.
    return out + std::string(64, '\0');
}

TEST_F(LoaderTest, RefusesALibraryBuiltForThePhoneAndLoadsTheRest) {
    // The name sorts before "Zeta", so the refusal comes first and the test shows that the loop
    // goes on after it.
    write("APhoneBuild.dylib", arm64Library());
    addFilter("APhoneBuild", springBoardFilter);
    addLibrary("Zeta");
    addFilter("Zeta", springBoardFilter);
    Loader loader;
    loader.injectInto("SpringBoard", springBoardBundles);
    EXPECT_EQ(names(loader.loaded()), std::vector<std::string>{"Zeta"});
    ASSERT_EQ(names(loader.failed()), std::vector<std::string>{"APhoneBuild"});
    EXPECT_EQ(loader.failed()[0].path, "/Library/MobileSubstrate/DynamicLibraries/APhoneBuild.dylib");
    // The exact text shows that the header check refused the file; the dynamic loader would have
    // given a message of its own.
    EXPECT_EQ(loader.failed()[0].error, "built for the phone (Mach-O arm64), not for this device");
    EXPECT_EQ(loader::probe::takeRecords(), std::vector<std::string>{"Zeta.dylib"});
}

// Links in the injection directory are followed as the device sees them: a library and filter
// linked from elsewhere on the device load; ones linked to this machine's files (by their host
// paths, which name nothing on the device) are neither read nor loaded.
TEST_F(LoaderTest, LinksAreFollowedOnTheDeviceOnly) {
    ASSERT_TRUE(device_.makeDirectories("/Library/Shared"));
    fs::copy_file(LOADER_TEST_PROBE, device_.path("/Library/Shared/Linked.dylib"));
    // The target is a device path. Followed by the host it would point outside the temporary
    // directory, so the library is found only if the link is resolved against the device's root.
    fs::create_symlink("/Library/Shared/Linked.dylib", dir_ / "Linked.dylib");
    addFilter("Linked", springBoardFilter);

    // Leave keeps device_ as the process's root; with Set, the loader would look for its directory
    // under this second one.
    const ns::test::TemporaryDeviceRoot host("corbelle-loader-host", ns::test::TemporaryDeviceRoot::ProcessRoot::Leave);
    fs::copy_file(LOADER_TEST_PROBE, host.path("/Outside.dylib"));
    // A valid filter that selects SpringBoard, so if the links were followed on the host, the
    // libraries would load and the test would fail.
    std::ofstream(host.path("/Outside.plist")) << "{ Filter = { Bundles = ( \"com.apple.springboard\" ); }; }";
    fs::create_symlink(host.path("/Outside.dylib"), dir_ / "Outside.dylib");
    fs::create_symlink(host.path("/Outside.plist"), dir_ / "Outside.plist");
    // Here the library is a real file on the device and only its filter leads outside. The filter
    // must count as missing, which is why unreadableFilters() is expected to be empty.
    addLibrary("OutsideFilter");
    fs::create_symlink(host.path("/Outside.plist"), dir_ / "OutsideFilter.plist");

    Loader loader;
    loader.injectInto("SpringBoard", springBoardBundles);
    EXPECT_EQ(names(loader.loaded()), std::vector<std::string>{"Linked"});
    // The message is evaluated only when the check fails, so front() is not called on an empty
    // list.
    EXPECT_TRUE(loader.failed().empty()) << loader.failed().front().name << ": " << loader.failed().front().error;
    EXPECT_TRUE(loader.unreadableFilters().empty());
    EXPECT_EQ(loader::probe::takeRecords(), std::vector<std::string>{"Linked.dylib"});
}

TEST_F(LoaderTest, OtherProcessesAndMissingDirectoriesLoadNothing) {
    addLibrary("Bundles");
    addFilter("Bundles", springBoardFilter);
    Loader settings;
    // A filter that does not match is an ordinary outcome, so the library must not turn up in
    // failed() either.
    settings.injectInto("Preferences", {"com.apple.Preferences"});
    EXPECT_TRUE(settings.loaded().empty());
    EXPECT_TRUE(settings.failed().empty());

    // Removes the whole injection directory, as on a device where nothing was ever installed;
    // injectInto has to return quietly instead of throwing.
    fs::remove_all(dir_);
    Loader empty;
    empty.injectInto("SpringBoard", springBoardBundles);
    EXPECT_TRUE(empty.loaded().empty());
    // Covers both runs, since the records have not been read since SetUp.
    EXPECT_TRUE(loader::probe::takeRecords().empty());
}

} // namespace
