#include "Loader.h"

#include "foundation/Array.h"
#include "foundation/DeviceRoot.h"
#include "foundation/Dictionary.h"
#include "foundation/DynamicLoader.h"
#include "foundation/Log.h"
#include "foundation/PropertyList.h"
#include "foundation/String.h"

#include <dlfcn.h>

#include <algorithm>
#include <filesystem>
#include <system_error>

namespace loader {

namespace fs = std::filesystem;

namespace {

// One filter key: absent, or whether it matches. A key of the wrong type is given but can
// never match, so a filter never selects more processes than it plainly says.
enum class Key { absent, matches, fails };

Key bundlesKey(const objc::Id& value, const std::vector<std::string>& loadedBundleIds) {
    if (!value) return Key::absent;
    auto* list = objc::as<ns::Array>(value.get());
    if (!list) return Key::fails;
    for (const objc::Id& item : list->items()) {
        auto* id = objc::as<ns::String>(item.get());
        if (id && std::find(loadedBundleIds.begin(), loadedBundleIds.end(), id->utf8()) != loadedBundleIds.end())
            return Key::matches;
    }
    return Key::fails;
}

Key executablesKey(const objc::Id& value, const std::string& executableName) {
    if (!value) return Key::absent;
    auto* list = objc::as<ns::Array>(value.get());
    if (!list) return Key::fails;
    for (const objc::Id& item : list->items())
        if (ns::equals(item, executableName)) return Key::matches;
    return Key::fails;
}

bool alreadyLoaded(const std::vector<Loader::Library>& loaded, const std::string& path) {
    return std::any_of(loaded.begin(), loaded.end(), [&](const Loader::Library& l) { return l.path == path; });
}

} // namespace

Loader& Loader::process() {
    static auto* record = new Loader; // lives as long as the libraries it loaded
    return *record;
}

bool Loader::filterMatches(const objc::Id& filterPlist, const std::string& executableName,
                           const std::vector<std::string>& loadedBundleIds) {
    auto* root = objc::as<ns::Dictionary>(filterPlist.get());
    if (!root) return false;
    auto* filter = objc::as<ns::Dictionary>(root->objectForKey("Filter").get());
    if (!filter) return false;
    const Key keys[] = {bundlesKey(filter->objectForKey("Bundles"), loadedBundleIds),
                        executablesKey(filter->objectForKey("Executables"), executableName)};
    bool any = ns::equals(filter->objectForKey("Mode"), "Any");
    bool given = false, allMatch = true, oneMatches = false;
    for (Key k : keys) {
        if (k == Key::absent) continue;
        given = true;
        allMatch = allMatch && k == Key::matches;
        oneMatches = oneMatches || k == Key::matches;
    }
    if (!given) return false;
    return any ? oneMatches : allMatch;
}

void Loader::injectInto(const std::string& executableName, const std::vector<std::string>& loadedBundleIds) {
    const std::string hostDir = ns::DeviceRoot::resolve(injectionDirectory);
    if (hostDir.empty()) return;
    std::vector<std::string> names;
    std::error_code ec;
    for (fs::directory_iterator it(hostDir, ec), end; !ec && it != end; it.increment(ec)) {
        const fs::path& p = it->path();
        if (p.extension() != ".dylib") continue;
        std::error_code typeError;
        if (!fs::is_regular_file(p, typeError)) continue; // follows links, as the dynamic loader will
        names.push_back(p.stem().string());
    }
    std::sort(names.begin(), names.end());

    for (const std::string& name : names) {
        const std::string devicePath = std::string(injectionDirectory) + "/" + name + ".dylib";
        if (alreadyLoaded(loaded_, devicePath)) continue;
        // A filter in any form the platform reads (binary, XML, OpenStep). One that cannot be
        // read selects nothing, and the log says why, so a package's author can find out.
        const std::string filterPath = std::string(injectionDirectory) + "/" + name + ".plist";
        ns::PropertyList::Result filter = ns::PropertyList::readFile(hostDir + "/" + name + ".plist");
        if (!filter.value && !filter.missing) {
            unreadable_.push_back({name, filterPath, filter.error});
            ns::NSLog("Loader: not loading %s.dylib: its filter %s cannot be read: %s", name, filterPath, filter.error);
            continue;
        }
        if (!filterMatches(filter.value, executableName, loadedBundleIds)) continue;
        if (ns::DynamicLoader::open(devicePath, RTLD_LAZY | RTLD_GLOBAL)) {
            loaded_.push_back({name, devicePath, {}});
        } else {
            std::string error = ns::DynamicLoader::lastError();
            failed_.push_back({name, devicePath, error.empty() ? devicePath + ": could not be loaded" : error});
        }
    }
}

} // namespace loader
