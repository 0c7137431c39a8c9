#pragma once
// Where a package's files really land on a device. dpkg --root joins each name to the root and
// lets the kernel resolve it, following every link on the way: links already on the device and
// links the same package unpacked a moment before. So a name is judged by where it resolves,
// the way the kernel will resolve it, never by its text: each component is looked up in what the
// package made so far, else on the device (never following a link of the device's own path to
// look), links are followed by their targets, and a path that climbs above the root, or meets an
// absolute link, would leave the device and is refused.
#include "TarStream.h"

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace sim {

class PackageFiles {
public:
    // root: the device's root, canonical.
    explicit PackageFiles(std::string root) : root_(std::move(root)) {}

    // Why the members may not be unpacked on the device in this order, after what the packages
    // checked before by this object (installed together) unpacked; empty when they may.
    std::string checkInstall(const std::vector<TarStream::Member>& members);
    // Why removing these installed paths (dpkg's list of a package: "/Library/x") would reach
    // outside the device or delete the user's data; empty when it may go.
    std::string checkRemoval(const std::vector<std::string>& paths) const;

    // Paths of the device that no package may touch: its own executables and system files, the
    // database and the run and log folders ("var/lib/dpkg/status", relative to the root).
    static bool isDeviceOwn(const std::string& path);
    // The user's data: everything under /var/mobile (layout, preference domains, logs).
    static bool isUserData(const std::string& path);

private:
    struct Node {
        char type;
        std::string target; // of a link
    };
    using Made = std::map<std::string, Node>; // by resolved path, relative to the root
    // What a resolved path is: made by the package, else on the device ('-', 'd', 'l', 'o'
    // other, 0 absent), with a link's target.
    char lookUp(const std::string& path, const Made& made, std::string* target) const;
    // The path reached from dir (resolved, relative) by rel, following links (the last one too
    // when followLast); none when it leaves the root. *why says how it left.
    std::optional<std::string> resolve(const std::string& dir, const std::string& rel, bool followLast,
                                       const Made& made, std::string* why) const;

    std::string root_;
    Made made_; // what the packages checked so far unpack
};

} // namespace sim
