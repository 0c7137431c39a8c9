#include "DeviceInstaller.h"

#include "sim/BuildPaths.h"

#include "foundation/Array.h"
#include "foundation/Dictionary.h"
#include "foundation/Number.h"
#include "foundation/PropertyList.h"
#include "foundation/String.h"
#include "springboard/AppCatalog.h"
#include "springboard/DefaultLayout.h"
#include "uikit/DeviceModel.h"

#include <nlohmann/json.hpp>

#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <map>
#include <system_error>

namespace fs = std::filesystem;

namespace sim {

namespace {

const std::string buildExecutable(const std::string& name) {
    static const std::map<std::string, std::string> paths = {
        {"launchd", SIM_BUILD_LAUNCHD},   {"backboardd", SIM_BUILD_BACKBOARDD}, {"SpringBoard", SIM_BUILD_SPRINGBOARD},
        {"defaults", SIM_BUILD_DEFAULTS}, {"killall", SIM_BUILD_KILLALL},
        {"Preferences", SIM_BUILD_PREFERENCES},
    };
    auto it = paths.find(name);
    return it == paths.end() ? std::string() : it->second;
}

// Copies beside the target and renames over it: a running copy of the old file is never
// rewritten in place.
void installFile(const std::string& from, const std::string& to, fs::perms mode) {
    std::error_code ec;
    fs::create_directories(fs::path(to).parent_path(), ec);
    const std::string tmp = to + ".installing";
    fs::copy_file(from, tmp, fs::copy_options::overwrite_existing, ec);
    if (!ec) fs::permissions(tmp, mode, ec);
    if (!ec) fs::rename(tmp, to, ec);
    if (ec) {
        fs::remove(tmp);
        throw InstallError("cannot install " + from + " as " + to + ": " + ec.message());
    }
}

void installTree(const std::string& from, const std::string& to) {
    std::error_code ec;
    fs::create_directories(to, ec);
    fs::copy(from, to, fs::copy_options::recursive | fs::copy_options::overwrite_existing, ec);
    if (ec) throw InstallError("cannot install " + from + " as " + to + ": " + ec.message());
}

void writePlist(const std::string& path, const objc::Id& value, bool xml) {
    std::error_code ec;
    fs::create_directories(fs::path(path).parent_path(), ec);
    if (!ns::PropertyList::writeFileAtomically(path, value, xml)) throw InstallError("cannot write " + path);
}

// The device's description as every process of it reads its model (ui::DeviceModel).
objc::Id deviceDescription(const ui::DeviceModel& m) {
    return ns::dictionary({{"Model", ns::str(m.identifier)}, {"ProductType", ns::str(m.productType)}, {"DeviceName", ns::str(m.name)}});
}

std::string modelNames() {
    std::string names;
    for (const auto& m : ui::DeviceModel::all()) names += (names.empty() ? "" : ", ") + m.identifier;
    return names;
}

constexpr auto executableMode = fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                fs::perms::others_read | fs::perms::others_exec;
constexpr auto fileMode = fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read | fs::perms::others_read;

bool isDigits(std::string_view s) {
    if (s.empty() || s.size() > 3) return false;
    for (char c : s)
        if (!std::isdigit(static_cast<unsigned char>(c))) return false;
    return true;
}

} // namespace

bool DeviceInstaller::validSystemVersion(std::string_view v) {
    int parts = 0;
    for (;;) {
        auto dot = v.find('.');
        if (!isDigits(v.substr(0, dot))) return false;
        if (++parts > 3) return false;
        if (dot == std::string_view::npos) return true;
        v.remove_prefix(dot + 1);
    }
}

// Takes the language first, then each part after a separator. "zh-Hant_TW" gives "zh", "Hant" and
// "TW" and is valid; "en_" leaves an empty last part, which is shorter than 2, and is refused.
bool DeviceInstaller::validLocale(std::string_view l) {
    auto sep = l.find_first_of("_-");
    auto lang = l.substr(0, sep);
    if (lang.size() < 2 || lang.size() > 3) return false;
    for (char c : lang)
        if (!std::isalpha(static_cast<unsigned char>(c))) return false;
    while (sep != std::string_view::npos) {
        l.remove_prefix(sep + 1);
        sep = l.find_first_of("_-");
        auto part = l.substr(0, sep);
        if (part.size() < 2 || part.size() > 8) return false;
        for (char c : part)
            if (!std::isalnum(static_cast<unsigned char>(c))) return false;
    }
    return true;
}

std::string DeviceInstaller::buildVersionFor(const std::string& version) {
    static const std::map<std::string, std::string> known = {
        {"12.4", "16G77"},   {"13.0", "17A577"}, {"13.3", "17C54"}, {"13.5", "17F75"},  {"13.7", "17H35"},
        {"14.0", "18A373"}, {"14.2", "18B92"},  {"14.4", "18D52"}, {"14.4.1", "18D61"}, {"14.8", "18H17"},
        {"15.0", "19A346"}, {"16.0", "20A362"},
    };
    if (auto it = known.find(version); it != known.end()) return it->second;
    // The platform's scheme: major + 4, a letter for the minor release, a build number.
    int major = std::atoi(version.c_str());
    int minor = 0;
    if (auto dot = version.find('.'); dot != std::string::npos) minor = std::atoi(version.c_str() + dot + 1);
    return std::to_string(major + 4) + static_cast<char>('A' + (minor % 26)) + "100";
}

void DeviceInstaller::installExecutables() {
    for (const auto& e : DeviceLayout::executables()) {
        const std::string from = buildExecutable(e.name);
        if (from.empty()) throw InstallError("this build has no " + e.name);
        installFile(from, layout_.path(e.devicePath), executableMode);
    }
}

void DeviceInstaller::installDeliverables(bool onlyInstalled) {
    auto wanted = [&](const std::string& target) { return !onlyInstalled || fs::exists(target); };
    const std::string resources = SIM_SOURCE_RESOURCES;

    // The library and its loader filter.
    const std::string dylib = layout_.injectionDir() + "/Corbelle.dylib";
    if (std::string(SIM_BUILD_CORBELLE).size() && wanted(dylib)) installFile(SIM_BUILD_CORBELLE, dylib, fileMode);
    const std::string filter = layout_.injectionDir() + "/Corbelle.plist";
    if (!onlyInstalled) {
        installFile(resources + "/Corbelle.plist", filter, fileMode);
    }

    // The settings bundle, its Settings entry and the library's resource bundle, as far as this
    // build has them.
    const std::string prefsBundle = layout_.path("/Library/PreferenceBundles/CorbellePrefs.bundle");
    if (!onlyInstalled && fs::is_directory(resources + "/CorbellePrefs.bundle"))
        installTree(resources + "/CorbellePrefs.bundle", prefsBundle);
    if (std::string(SIM_BUILD_CORBELLE_PREFS).size() && (fs::is_directory(prefsBundle) || !onlyInstalled))
        installFile(SIM_BUILD_CORBELLE_PREFS, prefsBundle + "/CorbellePrefs", fileMode);
    if (!onlyInstalled && fs::exists(resources + "/CorbellePrefsEntry.plist"))
        installFile(resources + "/CorbellePrefsEntry.plist",
                    layout_.path("/Library/PreferenceLoader/Preferences/CorbellePrefs.plist"), fileMode);
    if (!onlyInstalled && fs::is_directory(resources + "/CorbelleBundle.bundle"))
        installTree(resources + "/CorbelleBundle.bundle",
                    layout_.path("/Library/Application Support/CorbelleBundle.bundle"));

    const std::string debugClient = layout_.path("/usr/lib/VLDebugClient.dylib");
    if (onlyInstalled && fs::exists(debugClient) && std::string(SIM_BUILD_DEBUG_CLIENT).size())
        installFile(SIM_BUILD_DEBUG_CLIENT, debugClient, fileMode);
}

void DeviceInstaller::writeSystemFiles(const DeviceOptions& o) {
    writePlist(layout_.systemVersionPlist(),
               ns::dictionary({{"ProductVersion", ns::str(o.systemVersion)},
                               {"ProductName", ns::str("iPhone OS")},
                               {"ProductBuildVersion", ns::str(buildVersionFor(o.systemVersion))}}),
               true);
    writePlist(layout_.deviceDescriptionPlist(), deviceDescription(*ui::DeviceModel::named(o.model)), true);
    const std::string language = o.locale.substr(0, o.locale.find_first_of("_-"));
    writePlist(layout_.iconStatePlist(), springboard::DefaultLayout::plist(o.systemVersion), false);
    // The system's own apps are bundles under /Applications, as on a phone.
    for (const springboard::AppInfo& app : springboard::AppCatalog::stockApps()) {
        const std::string name = app.bundleId.substr(app.bundleId.rfind('.') + 1);
        const std::string bundle = layout_.path("/Applications/" + name + ".app");
        std::error_code ec;
        fs::create_directories(bundle, ec);
        if (ec) throw InstallError("cannot create " + bundle + ": " + ec.message());
        writePlist(bundle + "/Info.plist", springboard::AppCatalog::infoPlist(app), false);
    }
    writePlist(layout_.preferencesDir() + "/.GlobalPreferences.plist",
               ns::dictionary({{"AppleLocale", ns::str(o.locale)}, {"AppleLanguages", ns::array({ns::str(language)})}}),
               false);
}

void DeviceInstaller::create(const DeviceOptions& o) {
    if (!validSystemVersion(o.systemVersion))
        throw InstallError("invalid system version \"" + o.systemVersion + "\" (expected numbers like 14.4.1)");
    if (!validLocale(o.locale)) throw InstallError("invalid locale \"" + o.locale + "\" (expected a form like en_US)");
    if (!ui::DeviceModel::named(o.model)) throw InstallError("unknown model \"" + o.model + "\" (" + modelNames() + ")");
    if (o.debugClient && std::string(SIM_BUILD_DEBUG_CLIENT).empty())
        throw InstallError("this build has no debug client library (target VLDebugClient)");

    const fs::path root = layout_.root();
    std::error_code ec;
    if (fs::exists(root, ec)) {
        if (!fs::is_directory(root, ec) || !fs::is_empty(root, ec))
            throw InstallError("cannot create a device at " + root.string() + ": it exists and is not an empty directory");
    }
    fs::create_directories(root, ec);
    if (ec) throw InstallError("cannot create " + root.string() + ": " + ec.message());

    try {
        for (const char* dir : {"/var/run", "/var/log", "/var/mobile/Library/Preferences", "/var/mobile/Library/SpringBoard",
                                "/Library/MobileSubstrate/DynamicLibraries", "/Library/PreferenceBundles",
                                "/Library/PreferenceLoader/Preferences", "/Library/Application Support",
                                "/usr/lib", "/usr/bin", "/usr/libexec", "/sbin", "/Applications"}) {
            fs::create_directories(layout_.path(dir), ec);
            if (ec) throw InstallError("cannot create " + layout_.path(dir) + ": " + ec.message());
        }
        installExecutables();
        writeSystemFiles(o);
        installDeliverables(false);
        if (o.debugClient) installFile(SIM_BUILD_DEBUG_CLIENT, layout_.path("/usr/lib/VLDebugClient.dylib"), fileMode);
        if (o.debugServer) {
            std::ofstream(layout_.injectionDir() + "/VLDebugServer.dylib").close();
            if (!fs::exists(layout_.injectionDir() + "/VLDebugServer.dylib"))
                throw InstallError("cannot create the debug server file");
        }
        std::ofstream marker(layout_.markerFile());
        marker << nlohmann::json{{"format", 1}, {"systemVersion", o.systemVersion}}.dump() << "\n";
        marker.close();
        if (!marker) throw InstallError("cannot write " + layout_.markerFile());
    } catch (...) {
        // Only the directory made or found empty above is removed, never anything else.
        for (const auto& entry : fs::directory_iterator(root, ec)) fs::remove_all(entry.path(), ec);
        throw;
    }
}

void DeviceInstaller::refresh() {
    installExecutables();
    installDeliverables(true);
}

} // namespace sim
