#pragma once
// The device's packages, kept as on a phone with a package manager: a real dpkg database in the
// device's /var/lib/dpkg, and this machine's dpkg working on the device's root (--root), also as
// a normal user (--force-not-root: the files belong to whoever runs it).
//
// The database is a phone's: its architectures are the phone's (iphoneos-arm, iphoneos-arm64)
// beside this machine's, whose binaries the simulated device runs, and a package "firmware" carries
// the device's release, as on a jailbroken phone.
//
// A package is read before dpkg sees it, and dpkg is handed the package as read, not the file
// given: its data archive streamed through TarStream (set-ID bits taken off, size and number of
// files limited) and its names resolved on the device the way the kernel will resolve them
// (PackageFiles), so nothing it holds is created, changed or removed outside the device's root. It
// may carry no maintainer scripts or triggers, which dpkg would run on this machine rather than on
// the device; it may not write the user's data under /var/mobile or the device's own files, nor
// take over the platform's packages (by name, Conflicts, Breaks, Replaces or Provides). Its
// dependencies must already be installed, so a refused package leaves nothing unpacked and the
// database as it was. Every failure throws std::runtime_error with one line.
#include "sim/device/DeviceLayout.h"
#include "PackageFiles.h"
#include "TarStream.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <string>
#include <vector>

namespace sim {

class DevicePackages {
public:
    explicit DevicePackages(DeviceLayout layout) : layout_(std::move(layout)) {}

    // An empty database, for a new device.
    void createDatabase() const;
    // Who a package comes from: the user (simdevice install), or the device itself, whose
    // platform packages only it may install.
    enum class Origin { user, platform };
    // Installs (or upgrades) the package files together; returns their package names.
    std::vector<std::string> install(const std::vector<std::string>& debFiles, Origin origin = Origin::user) const;
    // The phone's architectures and the firmware package of this release, where they are missing.
    void ensurePhoneDatabase(const std::string& release) const;
    // Removes the package and its files (purged: a device keeps no configuration of a removed package).
    void remove(const std::string& package) const;
    // [{package, name, version, architecture, status, description}], by package name.
    nlohmann::json list() const;
    bool isInstalled(const std::string& package) const;
    // Debian's rule for a package name: lower-case letters, digits, "+", "-" and ".", two or more,
    // starting with a letter or digit.
    static bool validName(const std::string& package);

    // The platform's packages every device has (the deliverables are not among them).
    static const std::vector<std::string>& platformPackages();
    // The architectures a device takes: the phone's, "all" and this machine's.
    static std::vector<std::string> architectures();
    static constexpr uint64_t maxUnpackedBytes = 256ull << 20;
    static constexpr size_t maxFiles = 20000;

    using Entry = TarStream::Member;
    // Why the package's names may not go onto a device, by their text (PackageFiles then judges
    // where they resolve); empty when they may.
    static std::string checkEntries(const std::vector<Entry>& entries);

    // A Depends field: alternatives of {name, relation, version} (relation and version empty when
    // any version will do), e.g. "a (>= 1.0) | b, c" -> {{a >= 1.0, b}, {c}}.
    struct Alternative {
        std::string name, relation, version;
    };
    static std::vector<std::vector<Alternative>> parseDepends(const std::string& field);

private:
    struct Inspected {
        std::string file; // the package as read, for dpkg
        std::string package, version, architecture, depends;
    };
    // A package file's fields, once its scripts and files passed the checks; the package as read
    // is written into dir.
    Inspected inspect(const std::string& file, const std::string& out, Origin origin, PackageFiles& files) const;
    std::vector<std::string> dpkgOptions() const;
    void checkDependencies(const std::vector<Inspected>& batch) const;
    void ensureArchitectures() const;

    DeviceLayout layout_;
};

} // namespace sim
