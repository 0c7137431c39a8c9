/*
 * Builds a device's directory tree out of the files of this build, and later brings its
 * executables and packages up to date. create checks its options before it makes anything, then
 * fills the tree step by step and writes the marker file last; if a step fails, the tree is
 * emptied again. refresh and ensurePackageDatabase work on a device that already exists.
 * recordedOptions reads the marker back, but lets the device's own system files overrule it on
 * version and locale.
 */
#include "DeviceInstaller.h"

#include "uikit/DeviceModel.h"
#include "sim/packages/DevicePackages.h"
#include "DeviceSystemFiles.h"
#include "SystemReleases.h"

#include "sim/simdevice/BuildPaths.h"

#include <nlohmann/json.hpp>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <system_error>

namespace fs = std::filesystem;

namespace sim {

namespace {

// Mode 0755, set on each copy whatever mode the build's file has.
constexpr auto executableMode = fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                fs::perms::others_read | fs::perms::others_exec;

// The platform's packages every device has, built with the device (firmware is made for each
// device's release).
constexpr const char* basePackages[] = {"mobilesubstrate", "preferenceloader", "ws.hbang.common"};

// Finds a package file by its id, whatever its version. A directory that cannot be read leaves the
// iterator at its end, so it is reported by the same InstallError as a missing package.
std::string builtPackage(const std::string& dir, const std::string& id) {
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(dir, ec)) {
        const std::string name = e.path().filename().string();
        // The underscore after the id keeps a longer id that begins the same way from matching.
        if (name.rfind(id + "_", 0) == 0 && name.size() > 17 && name.ends_with("_iphoneos-arm.deb")) return e.path().string();
    }
    throw InstallError("this build has no package " + id + " in " + dir + " (build the simdevice target)");
}

} // namespace

// Checks the form only, not whether such a locale exists: a language of 2 or 3 letters, then any
// number of parts of 2 to 8 letters or digits, each after "_" or "-". "en", "en_US" and
// "zh-Hans_CN" pass; "e_US" fails on its language.
bool DeviceInstaller::validLocale(std::string_view l) {
    auto sep = l.find_first_of("_-");
    auto lang = l.substr(0, sep);
    if (lang.size() < 2 || lang.size() > 3) return false;
    for (char c : lang)
        if (!std::isalpha(static_cast<unsigned char>(c))) return false;
    // Each round cuts off what has been checked together with its separator. For "en_" the
    // remaining part is empty, shorter than 2, so a trailing separator is refused.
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

// Copies beside the target and renames over it, so a running copy of the old file is never
// rewritten in place. The copy keeps the build's modification time: a file whose size and time
// match is the same build and is left alone.
bool DeviceInstaller::installExecutable(const std::string& from, const std::string& to) {
    std::error_code ec;
    const auto size = fs::file_size(from, ec);
    if (ec) throw InstallError("this build has no " + from + " (build the simdevice target)");
    const auto time = fs::last_write_time(from, ec);
    // The target has error codes of its own because its absence is no failure; it only means that
    // the file has to be copied.
    std::error_code ec2, ec3;
    if (fs::file_size(to, ec2) == size && !ec2 && fs::last_write_time(to, ec3) == time && !ec3) return false;
    fs::create_directories(fs::path(to).parent_path(), ec);
    // Kept in the target's own directory, so that the rename stays within one file system and
    // replaces the old file in one step.
    const std::string tmp = to + ".installing";
    fs::copy_file(from, tmp, fs::copy_options::overwrite_existing, ec);
    // Each step runs only if the one before it worked. Mode and time are set before the rename, so
    // the target never appears under its final name without them; the time has to follow the copy,
    // which sets a new one.
    if (!ec) fs::permissions(tmp, executableMode, ec);
    if (!ec) fs::last_write_time(tmp, time, ec);
    if (!ec) fs::rename(tmp, to, ec);
    if (ec) {
        // Uses ec2 so that ec still holds the first error for the message.
        fs::remove(tmp, ec2);
        throw InstallError("cannot install " + from + " as " + to + ": " + ec.message());
    }
    return true;
}

// Returns how many files were replaced, each true counting as 1; 0 means that the device already
// matches this build.
int DeviceInstaller::refresh() {
    int installed = 0;
    for (const auto* list : {&DeviceLayout::systemLibraries(), &DeviceLayout::executables()})
        for (const auto& e : *list)
            installed += installExecutable(std::string(SIM_DEVICE_FILES_DIR) + "/" + e.name, layout_.path(e.devicePath));
    const std::string debugClient = layout_.path("/usr/lib/VLDebugClient.dylib");
    // The debug client is optional, so it is renewed only where the device already has it. In
    // create it is not there yet when refresh runs, and is installed in a later step.
    if (fs::exists(debugClient)) installed += installExecutable(SIM_BUILD_DEBUG_CLIENT, debugClient);
    return installed;
}

void DeviceInstaller::installPackages(bool withDeliverables) {
    DevicePackages packages(layout_);
    packages.createDatabase();
    packages.ensurePhoneDatabase(layout_.systemVersion());
    std::vector<std::string> files;
    // All the package files are looked up before the first install, so a package missing from the
    // build is reported before any is installed.
    for (const char* id : basePackages) files.push_back(builtPackage(SIM_BUILD_BASE_PACKAGES_DIR, id));
    packages.install(files, DevicePackages::Origin::platform);
    // The deliverable goes in after the platform's packages, in a call of its own that leaves the
    // origin at its default.
    if (withDeliverables) packages.install({SIM_BUILD_PACKAGE});
}

void DeviceInstaller::ensurePackageDatabase() {
    // Without a status file there is no database to bring up to date, so the base packages are
    // installed from scratch, but not the deliverable.
    if (!fs::exists(layout_.dpkgAdminDir() + "/status")) return installPackages(false);
    // A device made before its database was a phone's gets the phone's architectures, the
    // firmware package and the settings package under its own name.
    DevicePackages packages(layout_);
    packages.ensurePhoneDatabase(layout_.systemVersion());
    if (!packages.isInstalled("ws.hbang.common"))
        packages.install({builtPackage(SIM_BUILD_BASE_PACKAGES_DIR, "ws.hbang.common")}, DevicePackages::Origin::platform);
}

DeviceOptions DeviceInstaller::recordedOptions() const {
    DeviceOptions o;
    std::ifstream in(layout_.markerFile());
    const auto marker = nlohmann::json::parse(in, nullptr, false);
    // With exceptions turned off, a missing or malformed marker gives a discarded value, which is
    // no object, so the defaults of DeviceOptions stay in place.
    if (marker.is_object()) {
        o.systemVersion = marker.value("systemVersion", o.systemVersion);
        o.locale = marker.value("locale", o.locale);
        o.model = marker.value("model", o.model);
        o.debugClient = marker.value("debugClient", false);
        o.debugServer = marker.value("debugServer", false);
    }
    // The device's own version and locale, where they are ones a device can have.
    if (const std::string v = layout_.systemVersion(); SystemReleases::find(v)) o.systemVersion = v;
    const auto locale = DeviceSystemFiles::load().readLocale(layout_.globalPreferencesPlist());
    // Checked before it is used, so a locale that is empty or malformed leaves the one from the
    // marker or the default.
    if (validLocale(locale.locale)) o.locale = locale.locale;
    return o;
}

void DeviceInstaller::create(const DeviceOptions& o) {
    const SystemRelease* release = SystemReleases::find(o.systemVersion);
    if (!release)
        throw InstallError("no system release \"" + o.systemVersion + "\": a device runs one of the releases from " +
                           SystemReleases::range() + " (simdevice help create lists them)");
    if (!validLocale(o.locale)) throw InstallError("invalid locale \"" + o.locale + "\" (expected a form like en_US)");
    if (!ui::DeviceModel::named(o.model)) {
        std::string names;
        for (const auto& m : ui::DeviceModel::all()) names += (names.empty() ? "" : ", ") + m.identifier;
        throw InstallError("unknown model \"" + o.model + "\" (" + names + ")");
    }
    // Has to come after the model check, because the message dereferences the result of named(),
    // which is null for an unknown model.
    if (!SystemReleases::ranOn(o.systemVersion, o.model))
        throw InstallError("no " + ui::DeviceModel::named(o.model)->name + " ran " + o.systemVersion + ": the " + o.model +
                           " model runs " + SystemReleases::rangeFor(o.model) + " (simdevice help create lists them)");
    if (!o.layoutFile.empty() && !fs::is_regular_file(o.layoutFile)) throw InstallError("no such layout file: " + o.layoutFile);
    DeviceSystemFiles& system = DeviceSystemFiles::load();

    const fs::path root = layout_.root();
    std::error_code ec;
    if (fs::exists(root, ec)) {
        // Both queries return false on an error, so a directory that cannot be read is refused
        // like one that is not empty.
        if (!fs::is_directory(root, ec) || !fs::is_empty(root, ec))
            throw InstallError("cannot create a device at " + root.string() + ": it exists and is not an empty directory");
    }
    fs::create_directories(root, ec);
    if (ec) throw InstallError("cannot create " + root.string() + ": " + ec.message());

    try {
        for (const char* dir : {"/var/run", "/var/log", "/var/mobile/Library/Preferences", "/var/mobile/Library/SpringBoard",
                                "/usr/lib", "/usr/bin", "/usr/libexec", "/sbin", "/Applications"}) {
            fs::create_directories(layout_.path(dir), ec);
            if (ec) throw InstallError("cannot create " + layout_.path(dir) + ": " + ec.message());
        }
        // Relies on the tree being new: no debug client exists yet, and the executables and
        // libraries are all copied.
        refresh();
        system.writeSystemVersion(layout_.systemVersionPlist(), release->version, release->build);
        system.writeDeviceDescription(layout_.deviceDescriptionPlist(), o.model);
        // Takes what stands before the first separator: "en" from "en_US". A locale without one is
        // its own language, since substr then takes it whole.
        const std::string language = o.locale.substr(0, o.locale.find_first_of("_-"));
        system.writeLocale(layout_.globalPreferencesPlist(), {o.locale, {language}});
        system.writeStockApps(layout_.path("/Applications"));
        // An empty layoutFile means the stock layout for this release and model; a file given by
        // the user was checked to exist before the tree was made.
        if (o.layoutFile.empty()) system.writeStockLayout(layout_.iconStatePlist(), o.systemVersion, o.model);
        else system.installLayout(o.layoutFile, layout_.iconStatePlist(), o.systemVersion);
        installPackages(true);
        if (o.debugClient) installExecutable(SIM_BUILD_DEBUG_CLIENT, layout_.path("/usr/lib/VLDebugClient.dylib"));
        if (o.debugServer) {
            // Creates an empty file. An ofstream that cannot open its file does not throw by
            // default, hence the check that follows.
            std::ofstream(layout_.injectionDir() + "/VLDebugServer.dylib").close();
            if (!fs::exists(layout_.injectionDir() + "/VLDebugServer.dylib"))
                throw InstallError("cannot create the debug server file");
        }
        // Written after every other step has succeeded, so a creation that failed earlier leaves
        // no marker.
        std::ofstream marker(layout_.markerFile());
        marker << nlohmann::json{{"format", 2},           {"systemVersion", o.systemVersion}, {"locale", o.locale},
                                 {"model", o.model},      {"debugClient", o.debugClient},     {"debugServer", o.debugServer}}
                      .dump()
               << "\n";
        // Closed before the test because buffered text may fail to reach the disk only now, and
        // close() records that in the stream's state.
        marker.close();
        if (!marker) throw InstallError("cannot write " + layout_.markerFile());
    } catch (const std::exception& e) {
        // Only the directory made or found empty above is emptied, never anything else.
        for (const auto& entry : fs::directory_iterator(root, ec)) fs::remove_all(entry.path(), ec);
        // Whatever standard exception a step threw leaves as an InstallError with the same
        // message. The root directory itself remains, empty if the removal worked, and create
        // accepts an empty directory when it is tried again.
        throw InstallError(e.what());
    }
}

} // namespace sim
