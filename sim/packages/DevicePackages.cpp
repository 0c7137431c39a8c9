/*
 * Manages a device's packages by driving this machine's dpkg tools against the device's own
 * database. install inspects each file, writes a checked copy into a private folder, tests the
 * batch's dependencies and only then lets dpkg unpack the copies; remove checks a package's files
 * before dpkg purges them. Refusals and tool failures become runtime errors with a one-line reason
 * drawn from dpkg's output. The database must exist before packages are listed or installed, which
 * createDatabase and ensurePhoneDatabase see to.
 */
#include "DevicePackages.h"

#include "sim/hostcommand/HostCommand.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <stdexcept>

namespace fs = std::filesystem;
using nlohmann::json;

namespace sim {

namespace {

std::string tool(const char* name) {
    if (auto p = HostCommand::find(name)) return *p;
    throw std::runtime_error(std::string("this machine has no ") + name + " (Debian's dpkg package provides it)");
}

// Text that is all blank returns early, so the second search is sure to find a character.
std::string trim(const std::string& s) {
    const size_t a = s.find_first_not_of(" \t\n");
    if (a == std::string::npos) return {};
    return s.substr(a, s.find_last_not_of(" \t\n") - a + 1);
}

// Package fields can hold line breaks; this keeps them from splitting an error message. "a\nb\n"
// becomes "a b".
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
        if (next && !line.empty() && line[0] == ' ') {
            reason = trim(line);
            // Cleared once the reason is found, so that later indented lines, such as the list of
            // failed files dpkg ends with, do not replace it.
            next = false;
        }
        if (line.find("error processing") != std::string::npos) next = true;
        if (line.find("error") != std::string::npos) lastError = trim(line);
    }
    if (!reason.empty()) return reason;
    if (!lastError.empty()) return lastError;
    const std::string last = r.lastErrorLine();
    return last.empty() ? "dpkg failed with status " + std::to_string(r.status) : last;
}

// Components of a relative path resolved against a directory; false when it climbs above the root.
bool staysInside(const std::string& dir, const std::string& target) {
    // Works on the text alone, without following links on disk. For a link in usr/lib, "../../etc"
    // empties the list and leaves etc, which is inside; "../../../etc" meets an empty list and
    // fails.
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
    // The directory goes first, as a relative link is resolved from the folder that holds it.
    return push(dir) && push(target);
}

} // namespace

// Returns the first objection as text for a message, or an empty string when the entries pass. It
// judges names and types only; what already lies on the device is left to PackageFiles.
std::string DevicePackages::checkEntries(const std::vector<Entry>& entries) {
    static const char* const topLevel[] = {"Library", "usr", "Applications", "System", "var", "etc"};
    for (const auto& e : entries) {
        if (e.path.empty()) continue; // the archive's root
        const std::string shown = "/" + e.path;
        if (e.type != '-' && e.type != 'd' && e.type != 'l')
            return shown + " is not a plain file, directory or symbolic link";
        bool plain = true;
        // Runs while from is at most the size, so a trailing slash yields an empty last component.
        // For "usr/", "usr" is taken, then from is 4 and "" makes the path not plain.
        for (size_t from = 0; from <= e.path.size();) {
            const size_t to = std::min(e.path.find('/', from), e.path.size());
            const std::string c = e.path.substr(from, to - from);
            plain = plain && !c.empty() && c != "." && c != "..";
            from = to + 1;
        }
        if (!plain) return shown + " is not a plain path on the device";
        // The whole first component is compared, so "Library2/x" does not pass as Library.
        const std::string first = e.path.substr(0, e.path.find('/'));
        bool known = false;
        for (const char* t : topLevel) known = known || first == t;
        if (!known) return shown + " lies outside the platform's layout (/Library, /usr, /Applications, /System, /var, /etc)";
        if (PackageFiles::isDeviceOwn(e.path)) return shown + " belongs to the device itself";
        if (e.type == 'l') {
            if (e.target.empty() || e.target[0] == '/')
                return shown + " links to an absolute path (" + e.target + "), which would leave the device";
            // A link at the top level has no parent folder, so a single ".." in its target already
            // climbs out.
            const std::string dir = e.path.find('/') == std::string::npos ? "" : e.path.substr(0, e.path.rfind('/'));
            if (!staysInside(dir, e.target)) return shown + " links outside the device (" + e.target + ")";
        }
    }
    return {};
}

// Commas separate groups that must all be met, bars the alternatives within one. "a (>= 1.0) | b,
// c" gives two groups: a with its relation and version or b, then c. The same parser reads
// Provides, Conflicts and similar fields.
std::vector<std::vector<DevicePackages::Alternative>> DevicePackages::parseDepends(const std::string& field) {
    std::vector<std::vector<Alternative>> all;
    std::stringstream groups(field);
    std::string group;
    while (std::getline(groups, group, ',')) {
        // An empty field or a trailing comma adds no group, which could never be met.
        if (trim(group).empty()) continue;
        std::vector<Alternative> alternatives;
        std::stringstream alts(group);
        std::string alt;
        while (std::getline(alts, alt, '|')) {
            alt = trim(alt);
            Alternative a;
            const size_t paren = alt.find('(');
            a.name = trim(alt.substr(0, paren));
            // Drops an architecture qualifier: "python:any" is looked up as "python".
            if (const size_t colon = a.name.find(':'); colon != std::string::npos) a.name = a.name.substr(0, colon);
            if (a.name.empty()) throw std::runtime_error("unreadable Depends field: " + oneLine(field));
            if (paren != std::string::npos) {
                const size_t close = alt.find(')', paren);
                if (close == std::string::npos) throw std::runtime_error("unreadable Depends field: " + oneLine(field));
                std::string inner = trim(alt.substr(paren + 1, close - paren - 1));
                // The operator is the leading run of <, > and =, so ">=1.0" and ">= 1.0" both give
                // ">=" and "1.0".
                size_t op = 0;
                while (op < inner.size() && (inner[op] == '<' || inner[op] == '>' || inner[op] == '=')) ++op;
                a.relation = inner.substr(0, op);
                a.version = trim(inner.substr(op));
                // dpkg reads the old single signs as "or equal"; << and >> are the strict ones.
                if (a.relation == "<") a.relation = "<=";
                if (a.relation == ">") a.relation = ">=";
                // "(1.0)" leaves the relation empty and "(>=)" the version; both are refused
                // rather than read as no condition.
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

// Shared by the dpkg runs that install and purge, so that files, database and log are all the
// device's and not this machine's.
std::vector<std::string> DevicePackages::dpkgOptions() const {
    return {"--root=" + layout_.root(), "--admindir=" + layout_.dpkgAdminDir(), "--log=" + layout_.path("/var/log/dpkg.log"),
            // Not root: the files belong to whoever runs simdevice. The machine's PATH need not
            // hold ldconfig and start-stop-daemon, which no device package uses.
            "--force-not-root", "--force-bad-path"};
}

// Can be repeated: folders that exist are kept, and the architectures are added only where
// missing.
void DevicePackages::createDatabase() const {
    std::error_code ec;
    for (const char* dir : {"/var/lib/dpkg/info", "/var/lib/dpkg/updates", "/var/lib/dpkg/triggers", "/var/log"}) {
        fs::create_directories(layout_.path(dir), ec);
        if (ec) throw std::runtime_error("cannot create " + layout_.path(dir) + ": " + ec.message());
    }
    for (const char* file : {"/var/lib/dpkg/status", "/var/lib/dpkg/available"}) {
        // Append mode creates a missing file but does not empty an existing one, which would
        // forget every installed package.
        std::ofstream out(layout_.path(file), std::ios::app);
        if (!out) throw std::runtime_error("cannot create " + layout_.path(file));
    }
    ensureArchitectures();
}

// One line per package, its fields parted by the control character 0x1f, because summaries and
// Provides hold commas, bars and spaces of their own.
json DevicePackages::list() const {
    const auto r = HostCommand::run(tool("dpkg-query"),
                                    {"--admindir=" + layout_.dpkgAdminDir(), "-W",
                                     "-f=${Package}\x1f${Name}\x1f${Version}\x1f${Architecture}\x1f${db:Status-Status}\x1f"
                                     "${binary:Summary}\x1f${Provides}\n"});
    // A failure without output is taken as an empty list, since dpkg-query also fails when it
    // finds no package to show.
    if (r.status != 0 && !r.out.empty()) throw std::runtime_error("cannot read the device's packages: " + dpkgReason(r));
    json out = json::array();
    std::istringstream in(r.out);
    std::string line;
    while (std::getline(in, line)) {
        std::vector<std::string> f;
        std::stringstream ss(line);
        std::string part;
        while (std::getline(ss, part, '\x1f')) f.push_back(part);
        // getline yields nothing after a final separator, so an empty Provides leaves six fields;
        // padding to seven keeps the indexes below valid.
        f.resize(7);
        // Other states, such as half-installed or only configuration left, stay in the list, so
        // callers must look at status.
        if (f[0].empty() || f[4] == "not-installed") continue;
        out.push_back({{"package", f[0]}, {"name", f[1].empty() ? f[0] : f[1]}, {"version", f[2]}, {"architecture", f[3]},
                       {"status", f[4]}, {"description", f[5]}, {"provides", f[6]}});
    }
    return out;
}

bool DevicePackages::isInstalled(const std::string& package) const {
    for (const auto& p : list())
        if (p["package"] == package) return p["status"] == "installed";
    return false;
}

// Run before dpkg, which would unpack a package first and only then fail to configure it. A
// package in the batch replaces the installed version of the same name, so dependencies are judged
// against what will be there afterwards.
void DevicePackages::checkDependencies(const std::vector<Inspected>& batch) const {
    std::map<std::string, std::string> installed; // package -> version
    std::map<std::string, bool> provided;
    for (const auto& p : list()) {
        if (p["status"] != "installed") continue;
        installed[p["package"]] = p["version"];
        // Only the names are kept, so a provided package can meet a dependency without a version
        // but not one that asks for a version.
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
                // A package present under its own name is judged by its version alone. With 1.2
                // installed and ">= 1.0" wanted, dpkg --compare-versions 1.2 ">=" 1.0 exits with
                // 0, which means true.
                auto it = installed.find(a.name);
                if (it != installed.end())
                    met = a.relation.empty() ||
                          HostCommand::run(dpkg, {"--compare-versions", it->second, a.relation, a.version}).status == 0;
                else
                    met = a.relation.empty() && provided.count(a.name);
                if (met) break;
            }
            if (!met) {
                // Written back from the parsed group, so the message reads like the field: "a (>=
                // 1.0) | b".
                std::string wanted;
                for (const auto& a : group)
                    wanted += (wanted.empty() ? "" : " | ") + a.name + (a.relation.empty() ? "" : " (" + a.relation + " " + a.version + ")");
                throw std::runtime_error(p.package + " depends on " + wanted +
                                         ", which the device does not have (see simdevice packages)");
            }
        }
    }
}

namespace {

// A folder of this machine's own temporary folder, its owner's alone (mkdtemp: 0700), removed
// with what it holds.
class PrivateDir {
public:
    PrivateDir() {
        const char* tmp = std::getenv("TMPDIR");
        std::string t = std::string(tmp && *tmp ? tmp : "/tmp") + "/simdevice-package.XXXXXX";
        // mkdtemp replaces the X's in t itself, so t is the folder's real name afterwards.
        if (!::mkdtemp(t.data())) throw std::runtime_error("cannot make a temporary folder in " + t + ": " + std::strerror(errno));
        path_ = t;
    }
    ~PrivateDir() {
        // The error code form does not throw; an exception from here during another's unwinding
        // would end the program.
        std::error_code ec;
        fs::remove_all(path_, ec);
    }
    // Two copies would both remove the same folder, the first while the second still uses it.
    PrivateDir(const PrivateDir&) = delete;
    PrivateDir& operator=(const PrivateDir&) = delete;
    const std::string& path() const { return path_; }

private:
    std::string path_;
};

// dpkg-deb's whole complaint on one line, without its program name: a control file's error
// spans two lines ("parsing file '…' near line 2 package 'x':" and then why).
std::string dpkgDebReason(const HostCommandResult& r) {
    std::istringstream in(r.err);
    std::string line, all;
    while (std::getline(in, line)) {
        line = trim(line);
        // The longer prefix is tried first; otherwise "error: " would stay in front of the
        // message.
        for (const char* prefix : {"dpkg-deb: error: ", "dpkg-deb: "})
            if (line.rfind(prefix, 0) == 0) line = line.substr(std::strlen(prefix));
        if (!line.empty()) all += (all.empty() ? "" : " ") + line;
    }
    if (all.empty()) return "dpkg-deb failed with status " + std::to_string(r.status);
    // The control file is named by where dpkg-deb unpacked it, which says nothing to the user.
    static const std::regex where("parsing file '[^']*' near line ([0-9]+)( package '[^']*')?: ?");
    return std::regex_replace(all, where, "its control file, line $1: ");
}

// An ar member header is exactly 60 bytes: fields of 16, 12, 6, 6, 8 and 10 characters and a
// two-byte end mark. The 61st byte of the buffer holds snprintf's terminator and is not returned.
std::string arHeader(const std::string& name, uint64_t size) {
    char h[61];
    std::snprintf(h, sizeof h, "%-16s%-12s%-6s%-6s%-8s%-10llu`\n", name.c_str(), "0", "0", "0", "100644",
                  static_cast<unsigned long long>(size));
    return std::string(h, 60);
}

// write may take only part of the data, so it goes on from where the last call stopped.
void writeAll(int fd, const char* data, size_t size, const std::string& file) {
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) throw std::runtime_error("cannot write " + file + ": " + std::strerror(errno));
        data += n;
        size -= static_cast<size_t>(n);
    }
}

// One of the package's archives, as dpkg-deb hands it out uncompressed, read as it streams.
TarStream readArchive(const std::string& dpkgDeb, const char* which, const std::string& file, TarStream::Limits limits,
                      std::function<void(const char*, size_t)> out) {
    TarStream tar(limits, std::move(out));
    HostCommandOptions options;
    // If feed throws, run kills dpkg-deb and passes the exception on, so a refused archive is not
    // read to its end.
    options.onOutput = [&](const char* data, size_t size) {
        tar.feed(data, size);
        return true;
    };
    const auto r = HostCommand::run(dpkgDeb, {which, file}, options);
    // Asked before finish, so that a dpkg-deb failure is reported in its own words and not as an
    // archive that breaks off.
    if (r.status != 0) throw std::runtime_error("cannot read " + file + ": " + dpkgDebReason(r));
    tar.finish();
    return tar;
}

const char* const scripts[] = {"preinst", "postinst", "prerm", "postrm", "config"};
// The names a control archive may hold; inspect refuses others, so a kind of file unknown here
// does not reach dpkg.
const char* const controlFiles[] = {"control", "md5sums", "conffiles", "shlibs", "symbols", "templates"};
// The deliverables' package: only its own new versions may replace it.
const char* const deliverables = "com.velmaro.corbelle";

} // namespace

// Users may neither install these nor have a package take their place through its relation fields;
// only Origin::platform brings them in.
const std::vector<std::string>& DevicePackages::platformPackages() {
    static const std::vector<std::string> all{"mobilesubstrate", "preferenceloader", "ws.hbang.common", "firmware"};
    return all;
}

// This machine's own architecture goes last, because inspect's error message names it with back().
std::vector<std::string> DevicePackages::architectures() {
    std::vector<std::string> all{"iphoneos-arm", "iphoneos-arm64", "all"};
    const auto r = HostCommand::run(tool("dpkg"), {"--print-architecture"});
    if (r.status == 0 && !trim(r.out).empty()) all.push_back(trim(r.out));
    return all;
}

// Goes from cheap to costly checks: fields, names, control archive, then the data archive as it is
// copied to out. The returned file is that copy, so dpkg installs the very bytes that were
// checked, even if the source changes meanwhile. packageFiles is shared by the batch, so files
// must be inspected in the order dpkg will unpack them.
DevicePackages::Inspected DevicePackages::inspect(const std::string& file, const std::string& out, Origin origin,
                                                  PackageFiles& packageFiles) const {
    std::error_code ec;
    if (!fs::is_regular_file(file, ec)) throw std::runtime_error("no such package file: " + file);
    Inspected p;
    // Absolute, so that no name is ever taken for one of dpkg's options.
    const std::string source = fs::absolute(file, ec).string();
    const std::string dpkgDeb = tool("dpkg-deb");
    // Asked for several fields, dpkg-deb prints each as "Name: value", which the loop below relies
    // on.
    const auto fields = HostCommand::run(dpkgDeb, {"--field", source, "Package", "Version", "Architecture", "Depends", "Pre-Depends",
                                                   "Conflicts", "Breaks", "Replaces", "Provides"});
    if (fields.status != 0) throw std::runtime_error(file + " is not a package dpkg can read: " + dpkgDebReason(fields));
    std::map<std::string, std::string> takeOver; // field -> value
    {
        std::istringstream in(fields.out);
        // current points to the value that an indented continuation line extends. It may point
        // into takeOver, as a map's values do not move when others are added.
        std::string line, *current = nullptr;
        while (std::getline(in, line)) {
            if (!line.empty() && (line[0] == ' ' || line[0] == '\t')) {
                if (current) *current += " " + trim(line);
                continue;
            }
            const size_t colon = line.find(':');
            const std::string name = line.substr(0, colon), value = colon == std::string::npos ? "" : trim(line.substr(colon + 1));
            // Reset first, so the continuation of a field not handled here is not added to the one
            // before.
            current = nullptr;
            // Depends and Pre-Depends are joined with ", " into one list: "a" and "b" give "a, b",
            // and both must be met.
            if (name == "Package") p.package = value, current = &p.package;
            else if (name == "Version") p.version = value, current = &p.version;
            else if (name == "Architecture") p.architecture = value, current = &p.architecture;
            else if (name == "Depends" || name == "Pre-Depends")
                p.depends += (p.depends.empty() ? "" : ", ") + value, current = &p.depends;
            else if (name == "Conflicts" || name == "Breaks" || name == "Replaces" || name == "Provides")
                takeOver[name] = value, current = &takeOver[name];
        }
    }
    // The name goes into dpkg commands and messages later, so its characters are checked before
    // any use.
    if (!validName(p.package)) throw std::runtime_error(file + " names no valid package (its Package field)");
    const auto archs = architectures();
    if (std::find(archs.begin(), archs.end(), p.architecture) == archs.end())
        throw std::runtime_error(p.package + " is built for the architecture \"" + oneLine(p.architecture) +
                                 "\"; the device takes iphoneos-arm, iphoneos-arm64, all and this machine's " + archs.back());
    const auto& platform = platformPackages();
    if (origin == Origin::user && std::find(platform.begin(), platform.end(), p.package) != platform.end())
        throw std::runtime_error("refused " + p.package + ": it is one of the platform's packages, which only the device installs");
    // Applies to packages of either origin. "Replaces: mobilesubstrate" is refused in a package of
    // another name, while a package may name itself.
    for (const auto& [field, value] : takeOver) {
        for (const auto& group : parseDepends(value))
            for (const auto& a : group) {
                const bool guarded = a.name == deliverables || std::find(platform.begin(), platform.end(), a.name) != platform.end();
                if (guarded && a.name != p.package)
                    throw std::runtime_error("refused " + p.package + ": it would take over the platform's package " + a.name +
                                             " (its " + field + " field)");
            }
    }

    // The control archive: no scripts or triggers, which dpkg would run on this machine.
    std::string control;
    // This archive is held in memory, hence the tight limits of 1048576 bytes and 64 members.
    const TarStream controlTar = readArchive(dpkgDeb, "--ctrl-tarfile", source, {1u << 20, 64},
                                             [&](const char* d, size_t n) { control.append(d, n); });
    for (const auto& m : controlTar.members()) {
        // The empty path is the archive's root folder.
        if (m.path.empty()) continue;
        for (const char* s : scripts)
            if (m.path == s)
                throw std::runtime_error(p.package + " carries a " + m.path +
                                         " script, which dpkg would run on this machine instead of on the device; "
                                         "simdevice installs packages without maintainer scripts");
        if (m.path == "triggers")
            throw std::runtime_error(p.package + " carries triggers, which dpkg would act on on this machine instead of on the device");
        // A known name must also be a plain file: a folder or link called "control" is refused.
        const bool known = std::any_of(std::begin(controlFiles), std::end(controlFiles), [&](const char* c) { return m.path == c; });
        if (!known || m.type != '-')
            throw std::runtime_error("refused " + p.package + ": its control archive holds \"" + oneLine(m.path) +
                                     "\", which is not one of dpkg's control files");
    }

    // The package as read: its control archive, then its data archive as it streams through the
    // checks, written into a file of the caller's private folder for dpkg.
    const int fd = ::open(out.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    // O_EXCL makes a file that already exists an error, so nothing is written over.
    if (fd < 0) throw std::runtime_error("cannot write " + out + ": " + std::strerror(errno));
    // Closes the file on each way out, exceptions included.
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};
    // A deb is an ar archive: the format version, then the control and data archives, here both
    // uncompressed.
    std::string head = "!<arch>\n" + arHeader("debian-binary", 4) + "2.0\n" + arHeader("control.tar", control.size()) + control;
    // ar members start at even offsets; the padding byte is not counted in the size.
    if (control.size() % 2) head += '\n';
    // For a control archive of 101 bytes this is 8 + 60 + 4 + 60 + 101 + 1 = 234.
    const off_t dataHeader = static_cast<off_t>(head.size());
    // The data's size is known only after streaming, so the header first says 0 and is overwritten
    // below.
    head += arHeader("data.tar", 0);
    writeAll(fd, head.data(), head.size(), out);
    uint64_t dataSize = 0;
    TarStream dataTar({0, 0}, nullptr);
    try {
        dataTar = readArchive(dpkgDeb, "--fsys-tarfile", source, {maxUnpackedBytes, maxFiles},
                              [&](const char* d, size_t n) {
                                  // Bytes reach the copy before the entries are judged, which does
                                  // no harm: the copy is used only if inspect returns.
                                  writeAll(fd, d, n, out);
                                  dataSize += n;
                              });
    } catch (const TarError& e) {
        throw std::runtime_error("refused " + p.package + ": " + e.what());
    }
    const std::string sized = arHeader("data.tar", dataSize);
    // pwrite leaves the file position alone, so the padding byte still lands after the data.
    if (::pwrite(fd, sized.data(), sized.size(), dataHeader) != static_cast<ssize_t>(sized.size()) ||
        (dataSize % 2 && ::write(fd, "\n", 1) != 1))
        throw std::runtime_error("cannot write " + out + ": " + std::strerror(errno));
    p.file = out;

    // The plain path rules come first, then the check against the device's files.
    if (std::string why = checkEntries(dataTar.members()); !why.empty()) throw std::runtime_error("refused " + p.package + ": " + why);
    if (std::string why = packageFiles.checkInstall(dataTar.members()); !why.empty())
        throw std::runtime_error("refused " + p.package + ": " + why);
    return p;
}

// Nothing on the device changes until each file and the batch's dependencies have passed. Returns
// the package names in the order of files.
std::vector<std::string> DevicePackages::install(const std::vector<std::string>& files, Origin origin) const {
    PrivateDir dir;
    std::vector<Inspected> batch;
    PackageFiles packageFiles(layout_.root()); // dpkg unpacks them in this order
    for (size_t i = 0; i < files.size(); ++i) {
        try {
            // Copies are named by position, 0.deb, 1.deb and so on, so files of the same name
            // cannot collide.
            batch.push_back(inspect(files[i], dir.path() + "/" + std::to_string(i) + ".deb", origin, packageFiles));
        } catch (const TarError& e) {
            // inspect words data archive errors itself; this covers the control archive, and names
            // the file.
            throw std::runtime_error("refused " + files[i] + ": " + e.what());
        }
    }
    checkDependencies(batch);
    ensureArchitectures();
    // Noted before dpkg runs, since afterwards a half-installed package could not be told from one
    // that was there before.
    std::vector<std::string> fresh, names;
    for (const auto& p : batch) {
        names.push_back(p.package);
        if (!isInstalled(p.package)) fresh.push_back(p.package);
    }
    std::vector<std::string> args = dpkgOptions();
    args.push_back("--install");
    // One dpkg run takes the whole batch, so packages that need each other are unpacked before
    // they are configured.
    for (const auto& p : batch) args.push_back(p.file);
    const auto r = HostCommand::run(tool("dpkg"), args);
    if (r.status != 0) {
        // What dpkg only half installed is taken off again, unless an older version was there.
        if (!fresh.empty()) {
            std::vector<std::string> purge = dpkgOptions();
            // The purge must succeed even where another package depends on the one taken off.
            purge.insert(purge.end(), {"--force-depends", "--purge"});
            purge.insert(purge.end(), fresh.begin(), fresh.end());
            // Its result is not looked at, so the error reported stays that of the failed install.
            HostCommand::run(tool("dpkg"), purge);
        }
        throw std::runtime_error("dpkg could not install " + names.front() + (names.size() > 1 ? " and the others" : "") + ": " +
                                 dpkgReason(r));
    }
    return names;
}

// dpkg refuses packages of an architecture its database does not list, so install calls this
// first.
void DevicePackages::ensureArchitectures() const {
    const std::string dpkg = tool("dpkg");
    const auto r = HostCommand::run(dpkg, {"--admindir=" + layout_.dpkgAdminDir(), "--print-foreign-architectures"});
    for (const char* arch : {"iphoneos-arm", "iphoneos-arm64"}) {
        // The line end keeps "iphoneos-arm" from matching inside "iphoneos-arm64". If the query
        // failed, both are added.
        if (r.status == 0 && (r.out.find(std::string(arch) + "\n") != std::string::npos)) continue;
        const auto add = HostCommand::run(dpkg, {"--admindir=" + layout_.dpkgAdminDir(), "--add-architecture", arch});
        if (add.status != 0) throw std::runtime_error("cannot give the device's packages the architecture " + std::string(arch) + ": " + dpkgReason(add));
    }
}

void DevicePackages::ensurePhoneDatabase(const std::string& release) const {
    ensureArchitectures();
    // A device whose SystemVersion.plist is unreadable has no release to record; packages that
    // depend on firmware say so when they are installed.
    if (release.empty()) return;
    // The same release is left alone; another one is installed over it as a new version.
    for (const auto& p : list())
        if (p["package"] == "firmware" && p["status"] == "installed" && p["version"] == release) return;
    // As on a jailbroken phone: a package without files whose version is the release.
    PrivateDir dir;
    const std::string stage = dir.path() + "/firmware";
    std::error_code ec;
    fs::create_directories(stage + "/DEBIAN", ec);
    // dpkg-deb rejects a control folder with unusual permissions, which the user's umask could
    // cause.
    fs::permissions(stage, fs::perms(0755), ec);
    fs::permissions(stage + "/DEBIAN", fs::perms(0755), ec);
    {
        std::ofstream control(stage + "/DEBIAN/control");
        // "Multi-Arch: foreign" lets it meet the dependencies of packages built for another
        // architecture.
        control << "Package: firmware\nName: iOS Firmware\nVersion: " << release
                << "\nArchitecture: iphoneos-arm\nMulti-Arch: foreign\nSection: System\nPriority: required\n"
                   "Maintainer: Corbelle developers <devices@corbelle.invalid>\n"
                   "Description: the device's release\n It records the release the device runs, so packages can depend on it.\n";
        if (!control) throw std::runtime_error("cannot write the firmware package's control file in " + stage);
    }
    const std::string deb = dir.path() + "/firmware.deb";
    // Records the files as root's, whoever builds the package.
    const auto built = HostCommand::run(tool("dpkg-deb"), {"--root-owner-group", "--build", stage, deb});
    if (built.status != 0) throw std::runtime_error("cannot build the firmware package: " + dpkgDebReason(built));
    // The platform origin is needed, as inspect refuses firmware from a user.
    install({deb}, Origin::platform);
}

// The first character cannot be "-", so a name is not taken for an option. The casts matter
// because islower and isdigit are undefined for negative char values.
bool DevicePackages::validName(const std::string& package) {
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
    bool known = false;
    // Any listed state will do, so a half-installed package can be removed too.
    for (const auto& p : list()) known = known || p["package"] == package;
    if (!known) throw std::runtime_error("no package " + package + " is installed on the device (see simdevice packages)");
    // Its files are judged again where they resolve now, so a link planted since cannot carry
    // the removal outside the device.
    const auto files = HostCommand::run(tool("dpkg-query"), {"--admindir=" + layout_.dpkgAdminDir(), "--listfiles", package});
    if (files.status != 0) throw std::runtime_error("cannot read the files of " + package + ": " + dpkgReason(files));
    std::vector<std::string> paths;
    std::istringstream in(files.out);
    // Paths start with a slash; other lines, such as notes on diverted files, are skipped.
    for (std::string line; std::getline(in, line);)
        if (!line.empty() && line[0] == '/') paths.push_back(line);
    if (std::string why = PackageFiles(layout_.root()).checkRemoval(paths); !why.empty())
        throw std::runtime_error("refused to remove " + package + ": " + why);
    std::vector<std::string> args = dpkgOptions();
    // Unlike the clean-up in install, this does not force dependencies, so dpkg refuses while
    // another installed package needs this one.
    args.insert(args.end(), {"--purge", package});
    const auto r = HostCommand::run(tool("dpkg"), args);
    if (r.status != 0) throw std::runtime_error("dpkg could not remove " + package + ": " + dpkgReason(r));
}

} // namespace sim
