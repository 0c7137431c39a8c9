/*
 * Builds the temporary device that the resource tests run on. The constructor prepares the
 * preferences directory and the system version, so setLocale can write its property list straight
 * away; installBundle, write and setLocale then add to the device in whatever order a test needs.
 * Steps checked with EXPECT_TRUE record a test failure and carry on.
 */
#include "ResourceFixture.h"

#include "foundation/Array.h"
#include "foundation/Dictionary.h"
#include "foundation/PropertyList.h"
#include "foundation/String.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace fs = std::filesystem;

namespace corbelle::testing {

ResourceDevice::ResourceDevice(const std::string& systemVersion) {
    EXPECT_TRUE(device_.makeDirectories("/var/mobile/Library/Preferences"));
    EXPECT_TRUE(device_.writeSystemVersion(systemVersion));
}

void ResourceDevice::installBundle() {
    fs::create_directories(path(bundleDirectory));
    // Existing files are overwritten, so installing again, or over files a test wrote there, does
    // not throw.
    fs::copy(CORBELLE_RESOURCE_BUNDLE_DIR, path(bundleDirectory),
             fs::copy_options::recursive | fs::copy_options::overwrite_existing);
}

void ResourceDevice::write(const std::string& devicePath, const std::string& bytes) {
    EXPECT_TRUE(device_.write(devicePath, bytes)) << devicePath;
}

void ResourceDevice::setLocale(const std::string& locale, const std::vector<std::string>& languages) {
    auto prefs = ns::mutableDictionary();
    if (!locale.empty()) prefs->set("AppleLocale", ns::str(locale));
    if (!languages.empty()) {
        auto list = ns::mutableArray();
        for (const std::string& l : languages) list->add(ns::str(l));
        prefs->set("AppleLanguages", list);
    }
    EXPECT_TRUE(ns::PropertyList::writeFileAtomically(
        path("/var/mobile/Library/Preferences/.GlobalPreferences.plist"), prefs));
}

} // namespace corbelle::testing
