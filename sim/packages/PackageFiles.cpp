/*
 * Predicts where each package member or removal would land on the device, and answers with a
 * one-line refusal or an empty string. Paths are relative to the root, and the empty string is the
 * root itself. resolve walks a name one component at a time and asks lookUp what stands at each
 * step; the checks then compare the resolved place, not the name, with the protected paths. made_
 * carries the result of each accepted package to the next, so packages must be checked in the
 * order they will be unpacked. Nothing on disk is changed.
 */
#include "PackageFiles.h"

#include "sim/device/DeviceLayout.h"

#include <sys/stat.h>
#include <unistd.h>

#include <deque>
#include <sstream>

namespace sim {

namespace {

constexpr int maxLinks = 40; // the kernel's own limit before ELOOP

// Empty parts and "." are dropped, so "/Library//./x/" gives Library and x. ".." is kept, because
// what it leads to depends on the links resolved before it.
std::deque<std::string> components(const std::string& path) {
    std::deque<std::string> parts;
    std::stringstream ss(path);
    std::string c;
    while (std::getline(ss, c, '/'))
        if (!c.empty() && c != ".") parts.push_back(c);
    return parts;
}

// An empty dir is the root and adds no slash: the result "var", not "/var", is the form Made uses
// for its keys.
std::string join(const std::string& dir, const std::string& name) { return dir.empty() ? name : dir + "/" + name; }

std::string parentOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

std::string baseOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The slash added to the prefix keeps siblings apart: "var/run/x" is under "var/run", "var/runner"
// is not.
bool under(const std::string& path, const std::string& prefix) {
    return path == prefix || path.rfind(prefix + "/", 0) == 0;
}

} // namespace

bool PackageFiles::isDeviceOwn(const std::string& path) {
    // These lists hold absolute device paths, hence the slash put in front; they match exactly,
    // while the prefixes below also cover what lies beneath them.
    for (const auto* list : {&DeviceLayout::executables(), &DeviceLayout::systemLibraries()})
        for (const auto& e : *list)
            if ("/" + path == e.devicePath) return true;
    for (const char* prefix : {"var/lib/dpkg", "var/run", "var/log", "System/Library/CoreServices/SystemVersion.plist", ".simdevice"})
        if (under(path, prefix)) return true;
    return false;
}

bool PackageFiles::isUserData(const std::string& path) { return under(path, "var/mobile") && path != "var/mobile"; }

char PackageFiles::lookUp(const std::string& path, const Made& made, std::string* target) const {
    // The package's own nodes come before the disk, since they will already be in place when a
    // later member is unpacked.
    if (auto it = made.find(path); it != made.end()) {
        if (target) *target = it->second.target;
        return it->second.type;
    }
    // Every component before the last is a directory already resolved, so lstat follows nothing.
    struct stat st {};
    const std::string host = root_ + "/" + path;
    // A failed lstat, whatever its cause, counts as absent.
    if (::lstat(host.c_str(), &st) != 0) return 0;
    if (S_ISLNK(st.st_mode)) {
        if (target) {
            std::string buf(4096, '\0');
            // readlink adds no terminator, so its count sets the length. A link that can't be read
            // is given the target "/", which resolve then refuses as absolute.
            const ssize_t n = ::readlink(host.c_str(), buf.data(), buf.size());
            *target = n > 0 ? buf.substr(0, static_cast<size_t>(n)) : "/";
        }
        return 'l';
    }
    if (S_ISDIR(st.st_mode)) return 'd';
    return S_ISREG(st.st_mode) ? '-' : 'o';
}

std::optional<std::string> PackageFiles::resolve(const std::string& dir, const std::string& rel, bool followLast, const Made& made,
                                                 std::string* why) const {
    if (!rel.empty() && rel[0] == '/') {
        *why = "an absolute link (" + rel + ")";
        return std::nullopt;
    }
    std::deque<std::string> todo = components(rel);
    std::string current = dir;
    int links = 0;
    while (!todo.empty()) {
        const std::string c = todo.front();
        todo.pop_front();
        if (c == "..") {
            if (current.empty()) {
                *why = "a path that climbs above the device's root";
                return std::nullopt;
            }
            // current holds no unresolved link, so cutting its last component gives the real
            // parent, as the kernel would find it.
            current = parentOf(current);
            continue;
        }
        const std::string next = join(current, c);
        if (todo.empty() && !followLast) return next;
        std::string target;
        const char type = lookUp(next, made, &target);
        if (type == 'l') {
            // The count covers the whole walk, not one link: 40 links pass and the 41st is
            // refused, which also ends a link that points to itself.
            if (++links > maxLinks) {
                *why = "a loop of links";
                return std::nullopt;
            }
            if (!target.empty() && target[0] == '/') {
                *why = "the absolute link /" + next + " -> " + target;
                return std::nullopt;
            }
            std::deque<std::string> more = components(target);
            // The target's components go before the rest, and current stays at the link's own
            // folder, from which a relative target counts. In "Library", a link to "../var/x"
            // leads to "var/x".
            todo.insert(todo.begin(), more.begin(), more.end());
            continue;
        }
        if ((type == '-' || type == 'o') && !todo.empty()) {
            *why = "/" + next + ", which is not a directory";
            return std::nullopt;
        }
        // An absent component is accepted like a directory, so names that do not exist yet still
        // resolve.
        current = next;
    }
    return current;
}

std::string PackageFiles::checkInstall(const std::vector<TarStream::Member>& members) {
    // Works on a copy, so a refused package leaves made_ as it was.
    Made made = made_;
    for (const auto& m : members) {
        if (m.path.empty()) continue;
        const std::string shown = "/" + m.path;
        std::string why;
        // Only the parent is resolved through links here; the last name is joined as it stands,
        // because a member normally replaces a link of that name and does not write through it.
        const auto parent = resolve("", parentOf(m.path), true, made, &why);
        if (!parent) return shown + " would be written outside the device (through " + why + ")";
        std::string where = join(*parent, baseOf(m.path));
        std::string existingTarget;
        const char existing = lookUp(where, made, &existingTarget);
        // dpkg keeps a link where the package has a directory, and unpacks beneath it.
        if (m.type == 'd' && existing == 'l') {
            const auto through = resolve(*parent, baseOf(m.path), true, made, &why);
            if (!through) return shown + " would be written outside the device (through " + why + ")";
            where = *through;
        }
        const std::string reached = where == m.path ? "" : " (it reaches /" + where + ")";
        if (isDeviceOwn(where)) return shown + " belongs to the device itself" + reached;
        if (isUserData(where) && m.type != 'd')
            return shown + " would overwrite the user's data under /var/mobile" + reached;
        if (m.type == 'l') {
            // The target is judged from the folder the link really lands in: a link in "Library"
            // to "../../x" climbs above the root and is refused.
            if (!resolve(*parent, m.target, true, made, &why))
                return shown + " links outside the device (" + m.target + ": " + why + ")";
            // Recorded so that later members whose names pass through this link are followed to
            // its target.
            made[where] = {'l', m.target};
        } else if (!(m.type == 'd' && existing == 'l')) {
            made[where] = {m.type, {}};
        }
    }
    made_ = std::move(made);
    return {};
}

std::string PackageFiles::checkRemoval(const std::vector<std::string>& paths) const {
    const Made none;
    for (const auto& p : paths) {
        std::deque<std::string> parts = components(p);
        if (parts.empty()) continue;
        std::string relative;
        for (const auto& c : parts) relative = join(relative, c);
        std::string why;
        // The last component is not followed, since removing a link deletes the link and not what
        // it points to.
        const auto parent = resolve("", parentOf(relative), true, none, &why);
        if (!parent) return "/" + relative + " now lies outside the device (through " + why + ")";
        const std::string where = join(*parent, baseOf(relative));
        const char type = lookUp(where, none, nullptr);
        // Directories and paths already gone are let through; only something that exists and is
        // not a directory counts as user data here.
        if (isUserData(where) && type != 'd' && type != 0)
            return "/" + relative + " is the user's data under /var/mobile" + (where == relative ? "" : " (/" + where + ")");
    }
    return {};
}

} // namespace sim
