#pragma once
// The device's packages, kept as on a phone with a package manager: a real dpkg database in the
// device's /var/lib/dpkg, and this machine's dpkg working on the device's root (--root), also as
// a normal user (--force-not-root: the files belong to whoever runs it).
//
// A package is checked before dpkg sees it: its files must lie in the platform's layout and stay
// on the device (no absolute or escaping links, no device files, nothing of the device's own
// system or database), and it may carry no maintainer scripts, which dpkg would run on this
// machine rather than on the device. Its dependencies must already be installed, so a refused
// package leaves nothing unpacked. Every failure throws std::runtime_error with one line.
#include "DeviceLayout.h"

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

namespace sim {

class DevicePackages {
public:
    explicit DevicePackages(DeviceLayout layout) : layout_(std::move(layout)) {}

    // An empty database, for a new device.
    void createDatabase() const;
    // Installs (or upgrades) the package files together; returns their package names.
    std::vector<std::string> install(const std::vector<std::string>& debFiles) const;
    // Removes the package and its files (purged: a device keeps no configuration of a removed package).
    void remove(const std::string& package) const;
    // [{package, name, version, architecture, status, description}], by package name.
    nlohmann::json list() const;
    bool isInstalled(const std::string& package) const;
    // Debian's rule for a package name: lower-case letters, digits, "+", "-" and ".", two or more,
    // starting with a letter or digit.
    static bool validName(const std::string& package);

    // One entry of a package's file list, as `dpkg-deb -c` shows it.
    struct Entry {
        char type = '-';    // '-' file, 'd' directory, 'l' symbolic link, others refused
        std::string path;   // "Library/MobileSubstrate/DynamicLibraries/X.dylib" (no "./", no trailing "/")
        std::string target; // a link's target
    };
    static std::vector<Entry> parseListing(const std::string& listing);
    // Why the package's files may not go onto a device; empty when they may.
    static std::string checkEntries(const std::vector<Entry>& entries);

    // A Depends field: alternatives of {name, relation, version} (relation and version empty when
    // any version will do), e.g. "a (>= 1.0) | b, c" -> {{a >= 1.0, b}, {c}}.
    struct Alternative {
        std::string name, relation, version;
    };
    static std::vector<std::vector<Alternative>> parseDepends(const std::string& field);

private:
    struct Inspected {
        std::string file; // absolute
        std::string package, version, depends;
    };
    // A package file's fields, once its scripts and files passed the checks.
    Inspected inspect(const std::string& file) const;
    std::vector<std::string> dpkgOptions() const;
    void checkDependencies(const std::vector<Inspected>& batch) const;

    DeviceLayout layout_;
};

} // namespace sim
