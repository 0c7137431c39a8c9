#include "ResourceFixture.h"

#include "foundation/Array.h"
#include "foundation/DeviceRoot.h"
#include "foundation/Dictionary.h"
#include "foundation/PropertyList.h"
#include "foundation/String.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace corbelle::testing {

ResourceDevice::ResourceDevice(const std::string& systemVersion) {
    std::string tmpl = (fs::temp_directory_path() / "corbelle-res-XXXXXX").string();
    root_ = ::mkdtemp(tmpl.data());
    fs::create_directories(root_ + "/System/Library/CoreServices");
    fs::create_directories(root_ + "/var/mobile/Library/Preferences");
    EXPECT_TRUE(ns::PropertyList::writeFileAtomically(
        path("/System/Library/CoreServices/SystemVersion.plist"),
        ns::dictionary({{"ProductVersion", ns::str(systemVersion)}, {"ProductName", ns::str("iPhone OS")}})));
    ns::DeviceRoot::setRoot(root_);
}

ResourceDevice::~ResourceDevice() {
    ns::DeviceRoot::setRoot("");
    std::error_code ec;
    fs::remove_all(root_, ec);
}

void ResourceDevice::installBundle() {
    fs::create_directories(path(bundleDirectory));
    fs::copy(CORBELLE_RESOURCE_BUNDLE_DIR, path(bundleDirectory),
             fs::copy_options::recursive | fs::copy_options::overwrite_existing);
}

void ResourceDevice::write(const std::string& devicePath, const std::string& bytes) {
    fs::create_directories(fs::path(path(devicePath)).parent_path());
    std::ofstream(path(devicePath), std::ios::binary) << bytes;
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
