/*
 * Finds the libraries in the injection directory and loads those whose filter selects the process.
 * injectInto collects the candidate names, sorts them, and takes each one through its filter file,
 * readFilter, the Mach-O check and finally the dynamic loader; a library leaves that path at the
 * first step that rejects it. readFilter turns each filter key into a Key through the small
 * helpers and then combines them by Mode. The outcomes gather in three lists of the Loader, of
 * which only loaded_ is consulted again, so that a later call skips what is already in.
 */
#include "Loader.h"

#include "CoreFoundationVersion.h"

#include "foundation/Array.h"
#include "foundation/DeviceRoot.h"
#include "foundation/Dictionary.h"
#include "foundation/DynamicLoader.h"
#include "foundation/Log.h"
#include "foundation/MachOHeader.h"
#include "foundation/Number.h"
#include "foundation/PropertyList.h"
#include "foundation/String.h"

#include <dlfcn.h>
#include <link.h>

#include <algorithm>
#include <charconv>
#include <filesystem>
#include <map>
#include <system_error>

namespace loader {

namespace fs = std::filesystem;

namespace {

// One filter key: absent, or whether it matches. A key that cannot be read is given but can
// never match, so a filter never selects more processes than it plainly says.
enum class Key { absent, matches, fails };

// Collects the reasons a filter cannot be read. Returning Key::fails lets a caller report a
// problem and give its result in one expression; `problems` may be null, which drops the text but
// keeps the result.
struct Reader {
    std::vector<std::string>* problems;
    Key unreadable(const std::string& what) const {
        if (problems) problems->push_back(what);
        return Key::fails;
    }
};

// Bundles, Executables, Classes: an array of names, one of which must be true of the process.
Key anyName(const char* key, const objc::Id& value, const std::function<bool(const std::string&)>& holds, const Reader& r) {
    // A null value means the filter lacks the key, which must stay distinct from a key that fails:
    // an absent key is left out of the verdict, while a failing one blocks a match unless Mode is
    // Any.
    if (!value) return Key::absent;
    auto* list = objc::as<ns::Array>(value.get());
    if (!list) return r.unreadable(std::string(key) + " is not an array");
    for (const objc::Id& item : list->items()) {
        auto* name = objc::as<ns::String>(item.get());
        if (!name) {
            // The result is dropped on purpose: one bad entry is reported, but the names after it
            // still count. An array of a dictionary and "com.apple.springboard" therefore matches
            // and also leaves one problem.
            r.unreadable(std::string(key) + " holds an entry that is not a string");
            continue;
        }
        if (holds(name->utf8())) return Key::matches;
    }
    // An empty array ends here too, so a key that lists nothing is given but fails.
    return Key::fails;
}

// A number, or (in the text form, which has no numbers) a string that is one whole number.
bool readNumber(const objc::Id& item, double* out) {
    if (auto* n = objc::as<ns::Number>(item.get())) {
        *out = n->doubleValue();
        return true;
    }
    auto* s = objc::as<ns::String>(item.get());
    if (!s) return false;
    const std::string text = s->utf8();
    // from_chars ignores the locale, so "1751.108" reads the same everywhere. It stops at the
    // first character that does not fit, so the end must be checked as well: "14.4.1" yields 14.4
    // with ".1" left over and is refused. In that case `out` has already been written, so callers
    // must not use it after false.
    auto [p, ec] = std::from_chars(text.data(), text.data() + text.size(), *out);
    return ec == std::errc() && p == text.data() + text.size() && !text.empty();
}

Key coreFoundationVersionKey(const objc::Id& value, double version, const Reader& r) {
    if (!value) return Key::absent;
    auto* list = objc::as<ns::Array>(value.get());
    // The count is checked before the loop below because `bounds` has room for just two entries.
    if (!list || list->count() < 1 || list->count() > 2)
        return r.unreadable("CoreFoundationVersion is not an array of one or two numbers");
    double bounds[2] = {0, 0};
    for (size_t i = 0; i < list->count(); ++i)
        if (!readNumber(list->objectAt(i), &bounds[i])) return r.unreadable("CoreFoundationVersion holds an entry that is not a number");
    // The range is half open. With ( 1751.108, 1854 ) and 1774.101 both tests hold; with (
    // 1665.15, 1774.101 ) the second fails, since the maximum itself is outside. An unknown system
    // has version 0 and so fails every positive minimum.
    const bool aboveMin = bounds[0] <= version;
    const bool belowMax = list->count() == 1 || version < bounds[1];
    return aboveMin && belowMax ? Key::matches : Key::fails;
}

// Compares device paths, the form in which injectInto stores them, not resolved host paths.
bool alreadyLoaded(const std::vector<Loader::Library>& loaded, const std::string& path) {
    return std::any_of(loaded.begin(), loaded.end(), [&](const Loader::Library& l) { return l.path == path; });
}

// The platform frameworks by the shared object that stands for each on the device.
const std::map<std::string, std::vector<std::string>>& frameworksByObject() {
    // Keys are bare file names and must equal the mapped object's name exactly. CoreFoundation is
    // listed under two objects, which is why linkedFrameworks removes duplicates.
    static const std::map<std::string, std::vector<std::string>> all = {
        {"libfoundation.so", {"com.apple.Foundation", "com.apple.CoreFoundation"}},
        {"libcfprefs.so", {"com.apple.CoreFoundation"}},
        {"libuikit.so", {"com.apple.UIKit", "com.apple.UIKitCore"}},
        {"libspringboard.so", {"com.apple.SpringBoardHome"}},
        {"libpreferences.so", {"com.apple.preferences-framework"}},
    };
    return all;
}

} // namespace

Loader& Loader::process() {
    // Built on the first call and never deleted, so references to it stay valid even while static
    // destructors run at exit.
    static auto* record = new Loader; // lives as long as the libraries it loaded
    return *record;
}

std::vector<std::string> Loader::linkedFrameworks() {
    std::vector<std::string> objects;
    ::dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void* out) {
            // The main program is usually reported with an empty name, so it is skipped. Only
            // names are gathered in the callback; the lookup waits until the walk is over.
            if (info->dlpi_name && *info->dlpi_name)
                static_cast<std::vector<std::string>*>(out)->push_back(fs::path(info->dlpi_name).filename().string());
            // Zero asks for the next object; any other value would end the walk.
            return 0;
        },
        &objects);
    std::vector<std::string> ids;
    for (const std::string& object : objects) {
        auto it = frameworksByObject().find(object);
        if (it == frameworksByObject().end()) continue;
        for (const std::string& id : it->second)
            if (std::find(ids.begin(), ids.end(), id) == ids.end()) ids.push_back(id);
    }
    return ids;
}

Loader::Process Loader::thisProcess(const std::string& executableName, const std::vector<std::string>& ownBundleIds) {
    Process p;
    p.executableName = executableName;
    // The process's own ids come first, followed by those of the frameworks. This list is a
    // snapshot, whereas hasClass below asks the runtime at each call, so a filter read after an
    // earlier library was loaded is checked against the classes present by then.
    p.bundleIds = ownBundleIds;
    for (const std::string& id : linkedFrameworks()) p.bundleIds.push_back(id);
    p.coreFoundationVersion = CoreFoundationVersion::ofDevice();
    p.hasClass = [](const std::string& name) { return objc::getClass(name) != nullptr; };
    return p;
}

Loader::Verdict Loader::readFilter(const objc::Id& filterPlist, const Process& process) {
    Verdict v;
    const Reader r{&v.problems};
    auto* root = objc::as<ns::Dictionary>(filterPlist.get());
    auto* filter = root ? objc::as<ns::Dictionary>(root->objectForKey("Filter").get()) : nullptr;
    if (!filter) {
        // A null plist is not an error: it gives no match and no problem. For anything else
        // without a Filter dictionary, `readable` is false and one problem is always added, which
        // injectInto relies on when it takes problems.front().
        v.readable = !filterPlist;
        if (filterPlist)
            r.unreadable(!root                         ? "the filter is not a dictionary"
                         : root->objectForKey("Filter") ? "Filter is not a dictionary"
                                                        : "there is no Filter");
        return v;
    }
    auto isLoadedBundle = [&](const std::string& id) {
        return std::find(process.bundleIds.begin(), process.bundleIds.end(), id) != process.bundleIds.end();
    };
    auto isExecutable = [&](const std::string& name) { return name == process.executableName; };
    auto hasClass = [&](const std::string& name) { return process.hasClass && process.hasClass(name); };
    // All four keys are read even when an early one fails, so that the problems list is complete.
    const Key keys[] = {
        coreFoundationVersionKey(filter->objectForKey("CoreFoundationVersion"), process.coreFoundationVersion, r),
        anyName("Bundles", filter->objectForKey("Bundles"), isLoadedBundle, r),
        anyName("Classes", filter->objectForKey("Classes"), hasClass, r),
        anyName("Executables", filter->objectForKey("Executables"), isExecutable, r),
    };
    const objc::Id mode = filter->objectForKey("Mode");
    // A bad Mode is reported but is not one of the keys, so it does not by itself make the filter
    // fail.
    if (mode && !objc::as<ns::String>(mode.get())) r.unreadable("Mode is not a string");
    const bool any = ns::equals(mode, "Any");
    // allMatch starts true, so `given` is needed to keep a filter without keys from matching
    // everything. If Bundles matches and Executables fails, allMatch is false and oneMatches true:
    // the library is chosen only with Mode "Any".
    bool given = false, allMatch = true, oneMatches = false;
    for (Key k : keys) {
        if (k == Key::absent) continue;
        given = true;
        allMatch = allMatch && k == Key::matches;
        oneMatches = oneMatches || k == Key::matches;
    }
    v.matches = given && (any ? oneMatches : allMatch);
    return v;
}

void Loader::injectInto(const std::string& executableName, const std::vector<std::string>& ownBundleIds) {
    injectInto(thisProcess(executableName, ownBundleIds));
}

void Loader::injectInto(const Process& process) {
    const std::string hostDir = ns::DeviceRoot::resolve(injectionDirectory);
    if (hostDir.empty()) return;
    std::vector<std::string> names;
    std::error_code ec;
    // The error_code forms do not throw on file system errors. A directory that does not exist
    // sets `ec` and ends the loop at once, leaving nothing to load.
    for (fs::directory_iterator it(hostDir, ec), end; !ec && it != end; it.increment(ec)) {
        const fs::path& p = it->path();
        if (p.extension() != ".dylib") continue;
        // Follows links as the dynamic loader will: as the device sees them, never off it.
        const std::string host = ns::DeviceRoot::resolve(std::string(injectionDirectory) + "/" + p.filename().string());
        // Has its own error code because writing to `ec` would end the whole listing over one
        // broken entry.
        std::error_code typeError;
        if (host.empty() || !fs::is_regular_file(host, typeError)) continue;
        names.push_back(p.stem().string());
    }
    // A directory is listed in no particular order. The sort is by bytes and on names without the
    // extension, so "A" comes before "A-b", although "A-b.dylib" would sort before "A.dylib".
    std::sort(names.begin(), names.end());

    for (const std::string& name : names) {
        const std::string devicePath = std::string(injectionDirectory) + "/" + name + ".dylib";
        if (alreadyLoaded(loaded_, devicePath)) continue;
        // A filter in any form the platform reads (binary, XML, OpenStep). What cannot be read
        // selects nothing, and the log says why, so a package's author can find out.
        const std::string filterPath = std::string(injectionDirectory) + "/" + name + ".plist";
        ns::PropertyList::Result filter = ns::PropertyList::readFile(ns::DeviceRoot::resolve(filterPath));
        // A missing filter is passed over silently, unlike one that exists but cannot be read.
        if (filter.missing) continue;
        if (!filter.value) {
            unreadable_.push_back({name, filterPath, filter.error});
            ns::NSLog("Loader: not loading %s.dylib: its filter %s cannot be read: %s", name, filterPath, filter.error);
            continue;
        }
        const Verdict verdict = readFilter(filter.value, process);
        if (!verdict.readable) {
            unreadable_.push_back({name, filterPath, verdict.problems.front()});
            ns::NSLog("Loader: not loading %s.dylib: its filter %s cannot be read: %s", name, filterPath,
                      verdict.problems.front());
            continue;
        }
        // Logged before the match is tested, since a filter with a bad key can still select the
        // process under Mode Any.
        for (const std::string& problem : verdict.problems)
            ns::NSLog("Loader: the filter %s of %s.dylib has a key that cannot be read: %s", filterPath, name, problem);
        if (!verdict.matches) continue;
        // A library built for the phone is refused by name, as a phone refuses one built for
        // another architecture; the process goes on without it.
        if (std::string why = ns::MachOHeader::whyNotLoadable(ns::DeviceRoot::resolve(devicePath)); !why.empty()) {
            failed_.push_back({name, devicePath, std::move(why)});
            continue;
        }
        // The library's initialisers run inside this call, before its entry is added to loaded_.
        // Global binding offers its symbols to the libraries loaded after it.
        if (ns::DynamicLoader::open(devicePath, RTLD_LAZY | RTLD_GLOBAL)) {
            loaded_.push_back({name, devicePath, {}});
        } else {
            // Fetched right after the failure, before another dynamic loader call can replace the
            // message.
            std::string error = ns::DynamicLoader::lastError();
            failed_.push_back({name, devicePath, error.empty() ? devicePath + ": could not be loaded" : error});
        }
    }
}

} // namespace loader
