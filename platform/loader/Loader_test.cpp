#include "loader/Loader.h"

#include "foundation/Array.h"
#include "foundation/Dictionary.h"
#include "foundation/String.h"
#include "foundation/testing/TemporaryDeviceRoot.h"
#include "testdata/Probe.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

using loader::Loader;
namespace fs = std::filesystem;

namespace {

const std::vector<std::string> springBoardBundles = {"com.apple.springboard", "com.apple.UIKit"};

objc::Id strings(std::vector<std::string> items) {
    std::vector<objc::Id> ids;
    for (auto& s : items) ids.push_back(ns::str(s));
    return ns::array(std::move(ids));
}
objc::Id withFilter(ns::Dictionary::Map filter) { return ns::dictionary({{"Filter", ns::dictionary(std::move(filter))}}); }

TEST(LoaderFilter, SelectsTheProcessesItNames) {
    struct Case {
        const char* name;
        objc::Id plist;
        bool matches;
    };
    const Case cases[] = {
        {"a listed bundle is loaded", withFilter({{"Bundles", strings({"com.apple.springboard"})}}), true},
        {"no listed bundle is loaded", withFilter({{"Bundles", strings({"com.apple.Preferences"})}}), false},
        {"the executable is listed", withFilter({{"Executables", strings({"Preferences", "SpringBoard"})}}), true},
        {"the executable is not listed", withFilter({{"Executables", strings({"Preferences"})}}), false},
        {"both keys match", withFilter({{"Bundles", strings({"com.apple.UIKit"})}, {"Executables", strings({"SpringBoard"})}}),
         true},
        {"every key must match",
         withFilter({{"Bundles", strings({"com.apple.springboard"})}, {"Executables", strings({"Preferences"})}}), false},
        {"Mode Any: one key is enough",
         withFilter({{"Bundles", strings({"com.apple.springboard"})},
                     {"Executables", strings({"Preferences"})},
                     {"Mode", ns::str("Any")}}),
         true},
        {"Mode Any: still one must match",
         withFilter({{"Bundles", strings({"com.other"})}, {"Executables", strings({"Preferences"})}, {"Mode", ns::str("Any")}}),
         false},
        {"another Mode means every key",
         withFilter({{"Bundles", strings({"com.apple.springboard"})},
                     {"Executables", strings({"Preferences"})},
                     {"Mode", ns::str("All")}}),
         false},
        {"no usable key", withFilter({{"Mode", ns::str("Any")}, {"Classes", strings({"SBIconView"})}}), false},
        {"empty filter", withFilter({}), false},
        {"a key of the wrong type never matches",
         withFilter({{"Bundles", ns::str("com.apple.springboard")}, {"Executables", strings({"SpringBoard"})}}), false},
        {"a key of the wrong type, Mode Any",
         withFilter({{"Bundles", ns::str("com.apple.springboard")},
                     {"Executables", strings({"SpringBoard"})},
                     {"Mode", ns::str("Any")}}),
         true},
        {"entries that are not strings are skipped",
         withFilter({{"Bundles", ns::array({ns::dictionary(), ns::str("com.apple.springboard")})}}), true},
        {"Filter is not a dictionary", ns::dictionary({{"Filter", strings({"SpringBoard"})}}), false},
        {"no Filter", ns::dictionary({{"Bundles", strings({"com.apple.springboard"})}}), false},
        {"not a dictionary", strings({"SpringBoard"}), false},
        {"none", objc::Id(), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Loader::filterMatches(c.plist, "SpringBoard", springBoardBundles), c.matches);
    }
}

// A temporary device with an injection directory. Copies of the probe library are separate
// files, so each copy's initialiser runs when it is loaded.
class LoaderTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(device_.makeDirectories("/Library/MobileSubstrate/DynamicLibraries"));
        loader::probe::takeRecords();
    }

    void addLibrary(const std::string& name) { fs::copy_file(LOADER_TEST_PROBE, dir_ / (name + ".dylib")); }
    void write(const std::string& file, const std::string& bytes) { std::ofstream(dir_ / file, std::ios::binary) << bytes; }
    // An XML filter plist, as a package ships it.
    void addFilter(const std::string& name, const std::string& filterBody) {
        write(name + ".plist",
              "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
              "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" \"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
              "<plist version=\"1.0\"><dict><key>Filter</key><dict>" +
                  filterBody + "</dict></dict></plist>\n");
    }
    static std::vector<std::string> names(const std::vector<Loader::Library>& libs) {
        std::vector<std::string> out;
        for (auto& l : libs) out.push_back(l.name);
        return out;
    }

    ns::test::TemporaryDeviceRoot device_{"corbelle-loader"};
    fs::path dir_ = device_.path("/Library/MobileSubstrate/DynamicLibraries");
};

const std::string springBoardFilter = "<key>Bundles</key><array><string>com.apple.springboard</string></array>";

TEST_F(LoaderTest, LoadsWhatTheFiltersSelectAndRecordsIt) {
    addLibrary("Bundles");
    addFilter("Bundles", springBoardFilter);
    addLibrary("Executables");
    addFilter("Executables", "<key>Executables</key><array><string>SpringBoard</string></array>");
    addLibrary("AnyMode");
    addFilter("AnyMode", "<key>Bundles</key><array><string>com.other</string></array>"
                         "<key>Executables</key><array><string>SpringBoard</string></array>"
                         "<key>Mode</key><string>Any</string>");
    addLibrary("ForSettings");
    addFilter("ForSettings", "<key>Executables</key><array><string>Preferences</string></array>");
    addLibrary("OpenStep");
    write("OpenStep.plist", "// as most packages ship it\n{ Filter = { Bundles = ( \"com.apple.springboard\" ); }; }\n");
    addLibrary("OpenStepElsewhere");
    write("OpenStepElsewhere.plist", "{ Filter = { Executables = ( Preferences ); }; }");
    addLibrary("NoFilter");
    addLibrary("CorruptFilter");
    write("CorruptFilter.plist", std::string("bplist00\xd1\x01\x02garbage", 17));
    write("Orphan.plist", "<plist version=\"1.0\"><dict/></plist>");
    write("Broken.dylib", std::string(256, 'x'));
    addFilter("Broken", springBoardFilter);

    Loader loader;
    loader.injectInto("SpringBoard", springBoardBundles);

    EXPECT_EQ(names(loader.loaded()), (std::vector<std::string>{"AnyMode", "Bundles", "Executables", "OpenStep"}));
    EXPECT_EQ(loader::probe::takeRecords(),
              (std::vector<std::string>{"AnyMode.dylib", "Bundles.dylib", "Executables.dylib", "OpenStep.dylib"}));
    ASSERT_EQ(names(loader.unreadableFilters()), std::vector<std::string>{"CorruptFilter"});
    EXPECT_EQ(loader.unreadableFilters()[0].path, "/Library/MobileSubstrate/DynamicLibraries/CorruptFilter.plist");
    EXPECT_NE(loader.unreadableFilters()[0].error, "");
    ASSERT_FALSE(loader.loaded().empty());
    EXPECT_EQ(loader.loaded()[0].path, "/Library/MobileSubstrate/DynamicLibraries/AnyMode.dylib");
    EXPECT_TRUE(loader.loaded()[0].error.empty());

    ASSERT_EQ(names(loader.failed()), std::vector<std::string>{"Broken"});
    EXPECT_NE(loader.failed()[0].error.find("Broken.dylib"), std::string::npos) << loader.failed()[0].error;

    // Starting again does not load anything twice.
    loader.injectInto("SpringBoard", springBoardBundles);
    EXPECT_EQ(loader.loaded().size(), 4u);
    EXPECT_TRUE(loader::probe::takeRecords().empty());
}

TEST_F(LoaderTest, LoadsInNameOrder) {
    const std::vector<std::string> sorted = {"A", "B2", "Ba", "Corbelle", "Zeta", "_x", "alpha", "zz"};
    for (auto it = sorted.rbegin(); it != sorted.rend(); ++it) {
        addLibrary(*it);
        addFilter(*it, springBoardFilter);
    }
    Loader loader;
    loader.injectInto("SpringBoard", springBoardBundles);
    EXPECT_EQ(names(loader.loaded()), sorted);
    std::vector<std::string> files;
    for (auto& n : sorted) files.push_back(n + ".dylib");
    EXPECT_EQ(loader::probe::takeRecords(), files);
}

TEST_F(LoaderTest, OtherProcessesAndMissingDirectoriesLoadNothing) {
    addLibrary("Bundles");
    addFilter("Bundles", springBoardFilter);
    Loader settings;
    settings.injectInto("Preferences", {"com.apple.Preferences"});
    EXPECT_TRUE(settings.loaded().empty());
    EXPECT_TRUE(settings.failed().empty());

    fs::remove_all(dir_);
    Loader empty;
    empty.injectInto("SpringBoard", springBoardBundles);
    EXPECT_TRUE(empty.loaded().empty());
    EXPECT_TRUE(loader::probe::takeRecords().empty());
}

} // namespace
