#include "DevicePackages.h"

#include "HostCommand.h"

#include <cctype>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <stdexcept>

namespace fs = std::filesystem;
using nlohmann::json;

namespace sim {

namespace {

// The lookup happens on each call, so a missing tool is reported by name at the first step that
// needs it.
std::string tool(const char* name) {
    if (auto p = HostCommand::find(name)) return *p;
    throw std::runtime_error(std::string("this machine has no ") + name + " (Debian's dpkg package provides it)");
}

std::string trim(const std::string& s) {
    const size_t a = s.find_first_not_of(" \t\n");
    // Without this return substr() would throw std::out_of_range for a blank string, since npos
    // lies past its end.
    if (a == std::string::npos) return {};
    return s.substr(a, s.find_last_not_of(" \t\n") - a + 1);
}

// For input text quoted in an error message, which has to stay one line: breaks inside it become
// spaces, those at its ends are trimmed away.
std::string oneLine(std::string s) {
    for (char& c : s)
        if (c == '\n' || c == '\r') c = ' ';
    return trim(s);
}

// dpkg's reason for a failure: the indented line after its "error processing" line, else its last
// line that says "error".
std::string dpkgReason(const HostCommandResult& r) {
    std::istringstream in(r.err);
    std::string line, reason, lastError;
    bool next = false;
    while (std::getline(in, line)) {
        // Tested before the line itself can set next, so an "error processing" line is not taken
        // for its own reason. The flag stays set until an indented line comes, and a later block
        // overwrites the reason of an earlier one.
        if (next && !line.empty() && line[0] == ' ') {
            reason = trim(line);
            next = false;
        }
        if (line.find("error processing") != std::string::npos) next = true;
        if (line.find("error") != std::string::npos) lastError = trim(line);
    }
    if (!reason.empty()) return reason;
    if (!lastError.empty()) return lastError;
    // With neither kind of line found, the exit status is the last resort, so the message is not
    // left without a reason.
    const std::string last = r.lastErrorLine();
    return last.empty() ? "dpkg failed with status " + std::to_string(r.status) : last;
}

// Paths of the device that no package may touch: its own executables and system files, the
// database and the run and log folders.
bool isDeviceOwn(const std::string& path) {
    for (const auto* list : {&DeviceLayout::executables(), &DeviceLayout::systemLibraries()})
        for (const auto& e : *list)
            if ("/" + path == e.devicePath) return true;
    for (const char* prefix : {"var/lib/dpkg", "var/run", "var/log", "System/Library/CoreServices/SystemVersion.plist"}) {
        const std::string p = prefix;
        if (path == p || path.rfind(p + "/", 0) == 0) return true;
    }
    return path == ".simdevice";
}

// Components of a relative path resolved against a directory; false when it climbs above the root.
bool staysInside(const std::string& dir, const std::string& target) {
    // Both texts are walked on one stack of components. For "usr/lib" and "../../Library/x" it
    // holds usr, lib, is emptied by the two "..", then holds Library, x, which is inside. A third
    // ".." would find it empty and give false.
    std::vector<std::string> parts;
    auto push = [&](const std::string& s) {
        std::stringstream ss(s);
        std::string c;
        while (std::getline(ss, c, '/')) {
            if (c.empty() || c == ".") continue;
            if (c == "..") {
                if (parts.empty()) return false;
                parts.pop_back();
            } else {
                parts.push_back(c);
            }
        }
        return true;
    };
    return push(dir) && push(target);
}

} // namespace

std::vector<DevicePackages::Entry> DevicePackages::parseListing(const std::string& listing) {
    std::vector<Entry> entries;
    std::istringstream in(listing);
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty()) continue;
        // "<mode> <owner/group> <size> <date> <time> <name>[ -> <target>]"
        size_t pos = 0;
        // Each pass skips the padding and one field, which leaves pos at the space after the time.
        // The name is all the rest of the line, so spaces inside it survive. A line that ends
        // before that space is an error.
        for (int field = 0; field < 5; ++field) {
            pos = line.find_first_not_of(' ', pos);
            pos = pos == std::string::npos ? pos : line.find(' ', pos);
            if (pos == std::string::npos) throw std::runtime_error("unreadable file list line: " + oneLine(line));
        }
        Entry e;
        e.type = line[0];
        std::string name = line.substr(pos + 1);
        if (e.type == 'l') {
            const size_t arrow = name.find(" -> ");
            if (arrow == std::string::npos) throw std::runtime_error("unreadable link in the file list: " + oneLine(line));
            e.target = name.substr(arrow + 4);
            name = name.substr(0, arrow);
        } else if (e.type == 'h') {
            // A hard link keeps its type 'h', which checkEntries refuses; cutting the text here
            // makes the refusal name just the link's own path.
            const size_t link = name.find(" link to ");
            if (link != std::string::npos) name = name.substr(0, link);
        }
        // This brings names to the form that checkEntries compares: "./Library/" becomes
        // "Library", and the archive's root "./" becomes the empty path.
        if (name.rfind("./", 0) == 0) name = name.substr(2);
        else if (name == ".") name.clear();
        while (!name.empty() && name.back() == '/') name.pop_back();
        e.path = name;
        entries.push_back(std::move(e));
    }
    return entries;
}

// The first entry that breaks a rule decides the answer. The shape of a path is checked before its
// first component is compared, because that component says little about a path that goes back up.
std::string DevicePackages::checkEntries(const std::vector<Entry>& entries) {
    static const char* const topLevel[] = {"Library", "usr", "Applications", "System", "var", "etc"};
    for (const auto& e : entries) {
        if (e.path.empty()) continue; // the archive's root
        const std::string shown = "/" + e.path;
        if (e.type != '-' && e.type != 'd' && e.type != 'l')
            return shown + " is not a plain file, directory or symbolic link";
        // staysInside finds a path that climbs above the root. The searches also refuse one that
        // ends inside by a detour, such as "Library/../var/x", which would pass below as a path in
        // Library.
        if (!staysInside("", e.path) || e.path.find("/./") != std::string::npos || e.path.find("//") != std::string::npos ||
            e.path.find("/../") != std::string::npos || e.path.rfind("../", 0) == 0)
            return shown + " is not a plain path on the device";
        // Without a slash find() gives npos and the whole path is the first component, so the
        // directory "Library" itself is accepted.
        const std::string first = e.path.substr(0, e.path.find('/'));
        bool known = false;
        for (const char* t : topLevel) known = known || first == t;
        if (!known) return shown + " lies outside the platform's layout (/Library, /usr, /Applications, /System, /var, /etc)";
        if (isDeviceOwn(e.path)) return shown + " belongs to the device itself";
        if (e.type == 'l') {
            if (e.target.empty() || e.target[0] == '/')
                return shown + " links to an absolute path (" + e.target + "), which would leave the device";
            // A relative target counts from the folder that holds the link, so the link's own name
            // is cut off before the two are joined.
            const std::string dir = e.path.find('/') == std::string::npos ? "" : e.path.substr(0, e.path.rfind('/'));
            if (!staysInside(dir, e.target)) return shown + " links outside the device (" + e.target + ")";
        }
    }
    return {};
}

std::vector<std::vector<DevicePackages::Alternative>> DevicePackages::parseDepends(const std::string& field) {
    std::vector<std::vector<Alternative>> all;
    std::stringstream groups(field);
    std::string group;
    while (std::getline(groups, group, ',')) {
        // An empty field or a stray comma gives no group, so a package without Depends has nothing
        // to meet. An empty alternative inside a group is an error instead.
        if (trim(group).empty()) continue;
        std::vector<Alternative> alternatives;
        std::stringstream alts(group);
        std::string alt;
        while (std::getline(alts, alt, '|')) {
            alt = trim(alt);
            Alternative a;
            const size_t paren = alt.find('(');
            a.name = trim(alt.substr(0, paren));
            // An architecture qualifier is dropped, so "b:any" is looked up as "b".
            if (const size_t colon = a.name.find(':'); colon != std::string::npos) a.name = a.name.substr(0, colon);
            if (a.name.empty()) throw std::runtime_error("unreadable Depends field: " + oneLine(field));
            if (paren != std::string::npos) {
                const size_t close = alt.find(')', paren);
                if (close == std::string::npos) throw std::runtime_error("unreadable Depends field: " + oneLine(field));
                std::string inner = trim(alt.substr(paren + 1, close - paren - 1));
                // The relation is the run of <, > and = at the start, so ">=1.0" reads like ">=
                // 1.0". With another sign, as in "~ 1", it stays empty and the check below throws.
                size_t op = 0;
                while (op < inner.size() && (inner[op] == '<' || inner[op] == '>' || inner[op] == '=')) ++op;
                a.relation = inner.substr(0, op);
                a.version = trim(inner.substr(op));
                // In Debian's old notation a single sign includes equality. Rewriting it here
                // leaves five relations for the check and for dpkg's version comparison.
                if (a.relation == "<") a.relation = "<=";
                if (a.relation == ">") a.relation = ">=";
                if (a.version.empty() ||
                    (a.relation != "<<" && a.relation != "<=" && a.relation != "=" && a.relation != ">=" && a.relation != ">>"))
                    throw std::runtime_error("unreadable Depends field: " + oneLine(field));
            }
            alternatives.push_back(std::move(a));
        }
        all.push_back(std::move(alternatives));
    }
    return all;
}

// The common start of the dpkg calls that change the device; install(), its clean-up and remove()
// append their action and arguments. The three paths keep the files, the database and the log on
// the device.
std::vector<std::string> DevicePackages::dpkgOptions() const {
    return {"--root=" + layout_.root(), "--admindir=" + layout_.dpkgAdminDir(), "--log=" + layout_.path("/var/log/dpkg.log"),
            // Not root: the files belong to whoever runs simdevice. The machine's PATH need not
            // hold ldconfig and start-stop-daemon, which no device package uses.
            "--force-not-root", "--force-bad-path"};
}

void DevicePackages::createDatabase() const {
    std::error_code ec;
    // The folders come before the files because opening a file does not create its parents.
    // Folders that already exist are no error.
    for (const char* dir : {"/var/lib/dpkg/info", "/var/lib/dpkg/updates", "/var/lib/dpkg/triggers", "/var/log"}) {
        fs::create_directories(layout_.path(dir), ec);
        if (ec) throw std::runtime_error("cannot create " + layout_.path(dir) + ": " + ec.message());
    }
    for (const char* file : {"/var/lib/dpkg/status", "/var/lib/dpkg/available"}) {
        // Append mode makes a missing file and leaves an existing one as it is, so a second call
        // does not wipe the package records.
        std::ofstream out(layout_.path(file), std::ios::app);
        if (!out) throw std::runtime_error("cannot create " + layout_.path(file));
    }
}

json DevicePackages::list() const {
    // The fields are separated by the control character 0x1f because a description or a Provides
    // list can hold spaces and commas.
    const auto r = HostCommand::run(tool("dpkg-query"),
                                    {"--admindir=" + layout_.dpkgAdminDir(), "-W",
                                     "-f=${Package}\x1f${Name}\x1f${Version}\x1f${Architecture}\x1f${db:Status-Status}\x1f"
                                     "${binary:Summary}\x1f${Provides}\n"});
    if (r.status != 0 && !r.out.empty()) throw std::runtime_error("cannot read the device's packages: " + dpkgReason(r));
    json out = json::array();
    std::istringstream in(r.out);
    std::string line;
    while (std::getline(in, line)) {
        std::vector<std::string> f;
        std::stringstream ss(line);
        std::string part;
        while (std::getline(ss, part, '\x1f')) f.push_back(part);
        // getline gives no last part when a line ends with the separator, so a package without
        // Provides yields six parts; padding to seven keeps f[6] in range.
        f.resize(7);
        if (f[0].empty() || f[4] == "not-installed") continue;
        // Packages in other states, such as half-installed, stay in the list, so callers that need
        // a working package test the status themselves.
        out.push_back({{"package", f[0]}, {"name", f[1].empty() ? f[0] : f[1]}, {"version", f[2]}, {"architecture", f[3]},
                       {"status", f[4]}, {"description", f[5]}, {"provides", f[6]}});
    }
    return out;
}

bool DevicePackages::isInstalled(const std::string& package) const {
    // False for an unknown package and also for one in another state, such as half-installed,
    // which install() then counts as fresh.
    for (const auto& p : list())
        if (p["package"] == package) return p["status"] == "installed";
    return false;
}

// The batch is entered after the device's own packages, so an upgrade is judged by the version
// coming in, and the packages of a batch may depend on each other in any order.
void DevicePackages::checkDependencies(const std::vector<Inspected>& batch) const {
    std::map<std::string, std::string> installed; // package -> version
    std::map<std::string, bool> provided;
    for (const auto& p : list()) {
        if (p["status"] != "installed") continue;
        installed[p["package"]] = p["version"];
        // Provides is written like a Depends field, so the same parser splits it; just the names
        // are kept.
        for (const auto& group : parseDepends(p["provides"].get<std::string>()))
            for (const auto& a : group) provided[a.name] = true;
    }
    // What comes in together counts as there.
    for (const auto& p : batch) installed[p.package] = p.version;
    const std::string dpkg = tool("dpkg");
    for (const auto& p : batch) {
        for (const auto& group : parseDepends(p.depends)) {
            bool met = false;
            for (const auto& a : group) {
                // With b 1.5 installed, "b (<< 2)" makes dpkg compare 1.5 << 2, and status 0 means
                // it holds. A name known only from Provides has no version here, so it meets an
                // alternative only when that asks for none.
                auto it = installed.find(a.name);
                if (it != installed.end())
                    met = a.relation.empty() ||
                          HostCommand::run(dpkg, {"--compare-versions", it->second, a.relation, a.version}).status == 0;
                else
                    met = a.relation.empty() && provided.count(a.name);
                if (met) break;
            }
            if (!met) {
                // Spells the unmet group as a Depends field would, for example "a | b (<< 2)".
                std::string wanted;
                for (const auto& a : group)
                    wanted += (wanted.empty() ? "" : " | ") + a.name + (a.relation.empty() ? "" : " (" + a.relation + " " + a.version + ")");
                throw std::runtime_error(p.package + " depends on " + wanted +
                                         ", which the device does not have (see simdevice packages)");
            }
        }
    }
}

// Asks dpkg-deb three times, for the fields, the control members and the file list. Nothing is
// unpacked here, and a refusal throws before install() has started dpkg on the batch.
DevicePackages::Inspected DevicePackages::inspect(const std::string& file) const {
    std::error_code ec;
    if (!fs::is_regular_file(file, ec)) throw std::runtime_error("no such package file: " + file);
    Inspected p;
    // Absolute, so that no name is ever taken for one of dpkg's options.
    p.file = fs::absolute(file, ec).string();
    const std::string dpkgDeb = tool("dpkg-deb");
    const auto fields = HostCommand::run(dpkgDeb, {"--field", p.file, "Package", "Version", "Depends", "Pre-Depends"});
    if (fields.status != 0) throw std::runtime_error(file + " is not a Debian package: " + dpkgReason(fields));
    {
        std::istringstream in(fields.out);
        // current points to the value that a continuation line, one starting with a space or tab,
        // is added to.
        std::string line, *current = nullptr;
        while (std::getline(in, line)) {
            if (!line.empty() && (line[0] == ' ' || line[0] == '\t')) {
                if (current) *current += " " + trim(line);
                continue;
            }
            const size_t colon = line.find(':');
            const std::string name = line.substr(0, colon), value = colon == std::string::npos ? "" : trim(line.substr(colon + 1));
            // Cleared first, so that the continuation lines of a field not matched below are
            // dropped. Depends and Pre-Depends are joined with a comma, so checkDependencies
            // treats both alike: "a" and "b (>= 1)" become "a, b (>= 1)".
            current = nullptr;
            if (name == "Package") p.package = value, current = &p.package;
            else if (name == "Version") p.version = value, current = &p.version;
            else if (name == "Depends" || name == "Pre-Depends")
                p.depends += (p.depends.empty() ? "" : ", ") + value, current = &p.depends;
        }
    }
    // install() may pass this name to dpkg for a purge; a valid one starts with a letter or digit,
    // so it cannot be read as an option.
    if (!validName(p.package)) throw std::runtime_error(file + " names no valid package (its Package field)");

    const auto info = HostCommand::run(dpkgDeb, {"--info", p.file});
    if (info.status != 0) throw std::runtime_error("cannot read " + file + ": " + dpkgReason(info));
    std::istringstream in(info.out);
    std::string line;
    while (std::getline(in, line)) {
        // A member of the control archive: "     123 bytes,     5 lines   *  postinst    #!/bin/sh"
        if (line.find(" bytes,") == std::string::npos) continue;
        std::istringstream words(line);
        std::string w, last;
        // A script's name counts only in the column of member names, right after the line count or
        // the "*" mark. In the sample line the word before postinst is "*"; without the mark it
        // would be "lines".
        while (words >> w) {
            if ((last == "lines" || last == "line" || last == "*") &&
                (w == "preinst" || w == "postinst" || w == "prerm" || w == "postrm" || w == "config"))
                throw std::runtime_error(p.package + " carries a " + w +
                                         " script, which dpkg would run on this machine instead of on the device; "
                                         "simdevice installs packages without maintainer scripts");
            last = w;
        }
    }
    const auto contents = HostCommand::run(dpkgDeb, {"--contents", p.file});
    if (contents.status != 0) throw std::runtime_error("cannot list " + file + ": " + dpkgReason(contents));
    if (std::string why = checkEntries(parseListing(contents.out)); !why.empty())
        throw std::runtime_error("refused " + p.package + ": " + why);
    return p;
}

std::vector<std::string> DevicePackages::install(const std::vector<std::string>& files) const {
    std::vector<Inspected> batch;
    for (const auto& f : files) batch.push_back(inspect(f));
    checkDependencies(batch);
    // fresh has to be gathered before dpkg runs, because a failed run can change the states that
    // isInstalled() reads.
    std::vector<std::string> fresh, names;
    for (const auto& p : batch) {
        names.push_back(p.package);
        if (!isInstalled(p.package)) fresh.push_back(p.package);
    }
    std::vector<std::string> args = dpkgOptions();
    args.push_back("--install");
    for (const auto& p : batch) args.push_back(p.file);
    const auto r = HostCommand::run(tool("dpkg"), args);
    if (r.status != 0) {
        // What dpkg only half installed is taken off again, unless an older version was there.
        if (!fresh.empty()) {
            std::vector<std::string> purge = dpkgOptions();
            // --force-depends lets the purge go on when another package depends on one of these.
            purge.insert(purge.end(), {"--force-depends", "--purge"});
            purge.insert(purge.end(), fresh.begin(), fresh.end());
            // The result of this purge is not looked at, so the exception below still gives the
            // reason why the installation failed.
            HostCommand::run(tool("dpkg"), purge);
        }
        throw std::runtime_error("dpkg could not install " + names.front() + (names.size() > 1 ? " and the others" : "") + ": " +
                                 dpkgReason(r));
    }
    return names;
}

bool DevicePackages::validName(const std::string& package) {
    // The casts matter: std::islower and std::isdigit are undefined for negative values other than
    // EOF, which a char of non-ASCII text can be. The first character is held to a stricter rule
    // than the rest, which may also be "+", "-" or ".".
    if (package.size() < 2 || package.size() > 200 || !(std::islower(static_cast<unsigned char>(package[0])) ||
                                                         std::isdigit(static_cast<unsigned char>(package[0]))))
        return false;
    for (char c : package)
        if (!(std::islower(static_cast<unsigned char>(c)) || std::isdigit(static_cast<unsigned char>(c)) || c == '+' ||
              c == '-' || c == '.'))
            return false;
    return true;
}

void DevicePackages::remove(const std::string& package) const {
    if (!validName(package))
        throw std::runtime_error("\"" + oneLine(package) + "\" is no package name (lower-case letters, digits, + - .)");
    // Any status in the list counts, not just "installed", so a package that dpkg left
    // half-installed can still be purged.
    bool known = false;
    for (const auto& p : list()) known = known || p["package"] == package;
    if (!known) throw std::runtime_error("no package " + package + " is installed on the device (see simdevice packages)");
    std::vector<std::string> args = dpkgOptions();
    args.insert(args.end(), {"--purge", package});
    const auto r = HostCommand::run(tool("dpkg"), args);
    if (r.status != 0) throw std::runtime_error("dpkg could not remove " + package + ": " + dpkgReason(r));
}

} // namespace sim
