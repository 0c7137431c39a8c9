/*
 * Opens a directory of the device's file system as an NSBundle and answers for its Info.plist
 * values, resource paths and localized strings. Paths are kept in two forms: the device path,
 * which callers see and new paths are built from, and the host path DeviceRoot resolves it to,
 * which is what gets opened. initWithPath must succeed before lookups can find anything, since it
 * sets the paths and the Info.plist dictionary the other methods read. Both lookups take their
 * .lproj directories from localizationSearchOrder, which matches the preferred and development
 * languages against the directories present.
 */
#include "Bundle.h"

#include "DeviceRoot.h"
#include "Dictionary.h"
#include "Locale.h"
#include "PropertyList.h"
#include "String.h"
#include "StringsFile.h"

#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <utility>
#include <filesystem>

namespace ns {

namespace {
namespace fs = std::filesystem;

// Listing a directory needs read permission and reaching the files in it needs search permission,
// so both are asked for. The error_code overload makes a failed lookup count as false instead of
// throwing.
bool isReadableDirectory(const std::string& hostPath) {
    std::error_code ec;
    return !hostPath.empty() && fs::is_directory(hostPath, ec) && ::access(hostPath.c_str(), R_OK | X_OK) == 0;
}

bool exists(const std::string& hostPath) {
    std::error_code ec;
    return !hostPath.empty() && fs::exists(hostPath, ec);
}

// A language as a directory name: letters, digits, '-' and '_' only, so it never adds a path
// component of its own.
bool isLanguageName(const std::string& language) {
    // A dot is refused too, so neither ".." nor a name with an extension passes.
    if (language.empty() || language.size() > 32) return false;
    return std::all_of(language.begin(), language.end(), [](char c) {
        return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
    });
}

// A name the caller gave, as a relative file name: no NUL, no leading '/'.
bool isRelativeName(const std::string& name) {
    return !name.empty() && name.front() != '/' && name.find('\0') == std::string::npos;
}

// A localization's name in one form for comparing: the legacy English names of the oldest
// bundles as language codes, '_' as '-', lower case; Chinese with its script (zh_CN and
// zh-Hans are one localization, zh_TW, zh_HK and zh-Hant another).
std::string canonicalLanguage(std::string name) {
    static const std::pair<const char*, const char*> legacy[] = {
        {"English", "en"}, {"German", "de"}, {"French", "fr"}, {"Japanese", "ja"}, {"Spanish", "es"},
        {"Italian", "it"}, {"Dutch", "nl"}, {"Portuguese", "pt"}, {"Swedish", "sv"}, {"Danish", "da"},
        {"Finnish", "fi"}, {"Norwegian", "no"}, {"Korean", "ko"}, {"Russian", "ru"}, {"Polish", "pl"},
        {"Chinese", "zh-Hans"}};
    // Compared before lower-casing, so only the exact legacy spelling matches; the code put in its
    // place is then normalised like any other name.
    for (const auto& [old, code] : legacy)
        if (name == old) name = code;
    // The cast to unsigned char is needed because tolower is undefined for negative values, which
    // bytes above 127 have where char is signed.
    for (char& c : name) c = c == '_' ? '-' : static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (name == "zh" || name.rfind("zh-cn", 0) == 0 || name.rfind("zh-sg", 0) == 0) return "zh-hans";
    if (name.rfind("zh-tw", 0) == 0 || name.rfind("zh-hk", 0) == 0 || name.rfind("zh-mo", 0) == 0) return "zh-hant";
    if (name.rfind("zh-hans", 0) == 0) return "zh-hans";
    if (name.rfind("zh-hant", 0) == 0) return "zh-hant";
    return name;
}

// The language without its region, from a name already made canonical: "de-at" gives "de". Chinese
// keeps its script, "zh-hans" being seven characters, so that simplified and traditional never
// match as one language.
std::string languagePart(const std::string& canonical) {
    if (canonical.rfind("zh-", 0) == 0) return canonical.substr(0, 7);
    return canonical.substr(0, canonical.find('-'));
}

// The bundle's localization that best serves one preferred language: the same one, else the
// preference's language alone ("de" for "de-AT"), else the same language in another region.
std::string bestLocalization(const std::string& preferred, const std::vector<std::string>& available) {
    const std::string want = canonicalLanguage(preferred), wantLanguage = languagePart(want);
    // The pass is the outer loop so that a closer match late in the list beats a looser one early
    // in it. For "de-AT" with "de-CH" and "de" available, pass 1 returns "de" before pass 2 could
    // accept "de-CH". The result keeps the spelling given in the list, since it becomes a
    // directory name.
    for (int pass = 0; pass < 3; ++pass)
        for (const std::string& a : available) {
            const std::string have = canonicalLanguage(a);
            if ((pass == 0 && have == want) || (pass == 1 && have == wantLanguage) ||
                (pass == 2 && languagePart(have) == wantLanguage))
                return a;
        }
    return {};
}

} // namespace

using objc::Object;
using objc::Sel;

void Bundle::registerClass() {
    objc::define<Bundle>("NSBundle", "NSObject")
        .classMethod("bundleWithPath:", +[](Object*, Sel, Id path) -> Id { return Bundle::withPath(text(path)); })
        .method<&Bundle::initWithPath>("initWithPath:")
        .method<&Bundle::bundlePath>("bundlePath")
        .method<&Bundle::pathForResource>("pathForResource:ofType:")
        .method<&Bundle::localizedString>("localizedStringForKey:value:table:")
        .method<&Bundle::infoDictionary>("infoDictionary")
        .method<&Bundle::objectForInfoDictionaryKey>("objectForInfoDictionaryKey:")
        .method("bundleIdentifier", +[](Object* o, Sel) -> Id {
            Id id = objc::self<Bundle>(o)->objectForInfoDictionaryKey(str("CFBundleIdentifier"));
            // Info.plist may hold a value of another type under this key; only a string is
            // returned.
            return objc::cast<String>(id) ? id : Id();
        });
}

Ref<Bundle> Bundle::withPath(const std::string& devicePath) {
    auto bundle = objc::make<Bundle>();
    // Returns what initWithPath gave, not the object just made, so a directory that can't be
    // opened is reported to the caller.
    return objc::cast<Bundle>(bundle->initWithPath(str(devicePath)));
}

Id Bundle::initWithPath(Id path) {
    std::string devicePath = text(path);
    while (devicePath.size() > 1 && devicePath.back() == '/') devicePath.pop_back();
    std::string hostPath = DeviceRoot::resolve(devicePath);
    // Checked before any field is set, so a failed call leaves the fields as they were.
    if (!isReadableDirectory(hostPath)) return Id();
    path_ = devicePath;
    hostPath_ = hostPath;
    // The bundle's files by their device paths: a link inside the bundle is followed as the
    // device sees it, never to this machine's files.
    info_ = objc::cast<Dictionary>(PropertyList::readFile(DeviceRoot::resolve(path_ + "/Info.plist")).value);
    // A missing or unreadable Info.plist doesn't fail the bundle; it has an empty dictionary
    // instead.
    if (!info_) info_ = mutableDictionary();
    return Id(this);
}

Id Bundle::bundlePath() const { return path_.empty() ? Id() : Id(str(path_)); }

Id Bundle::infoDictionary() const { return info_; }

Id Bundle::objectForInfoDictionaryKey(Id key) const {
    auto dict = objc::cast<Dictionary>(info_);
    return dict && objc::cast<String>(key) ? dict->objectForKey(text(key)) : Id();
}

std::string Bundle::developmentLanguage() const {
    for (const char* key : {"CFBundleDevelopmentRegion", "CFBundleDevelopmentLanguage"}) {
        std::string language = text(objectForInfoDictionaryKey(str(key)));
        // The value ends up in a directory name, so one that is not a plain language name is
        // passed over for the next key, then the default.
        if (isLanguageName(language)) return language;
    }
    return defaultDevelopmentLanguage;
}

std::vector<std::string> Bundle::localizations() const {
    std::vector<std::string> out;
    std::error_code ec;
    if (hostPath_.empty()) return out;
    for (fs::directory_iterator it(hostPath_, ec), end; !ec && it != end; it.increment(ec)) {
        const fs::path& p = it->path();
        // Kept apart from ec, which controls the loop: an entry whose type can't be read is
        // skipped without ending the listing.
        std::error_code typeError;
        if (p.extension() == ".lproj" && fs::is_directory(p, typeError) && isLanguageName(p.stem().string()))
            out.push_back(p.stem().string());
    }
    // Directory iteration has no set order; sorting makes the choice between equally good regions
    // in bestLocalization repeatable.
    std::sort(out.begin(), out.end());
    return out;
}

// Directory names without ".lproj", best first and without repeats. With "de-AT" preferred, "en"
// as development language and de.lproj and en.lproj present, the order is de, en, Base.
std::vector<std::string> Bundle::localizationSearchOrder() const {
    std::vector<std::string> order;
    auto add = [&](const std::string& l) {
        if (isLanguageName(l) && std::find(order.begin(), order.end(), l) == order.end()) order.push_back(l);
    };
    const std::vector<std::string> available = localizations();
    // The first preferred language the bundle has a localization for, as the platform chooses.
    for (const std::string& language : Locale::preferredLanguages())
        if (std::string best = bestLocalization(language, available); !best.empty()) {
            add(best);
            break;
        }
    const std::string development = developmentLanguage();
    std::string developmentDirectory = bestLocalization(development, available);
    // A development language with no directory is still listed under its own name; callers test
    // whether each path exists.
    add(developmentDirectory.empty() ? development : developmentDirectory);
    add("Base");
    return order;
}

Id Bundle::pathForResource(Id name, Id type) const {
    if (path_.empty()) return Id();
    std::string file = text(name);
    std::string extension = text(type);
    // The type may be given with or without its dot: "Icon" with "png" or ".png" both give
    // "Icon.png".
    if (!extension.empty() && extension.front() == '.') extension.erase(0, 1);
    if (!isRelativeName(file) || extension.find('/') != std::string::npos) return Id();
    if (!extension.empty()) file += "." + extension;

    // The empty entry puts the bundle's top directory first, so an unlocalized file wins over a
    // localized one of the same name. localizedString searches the other way round.
    std::vector<std::string> directories{""};
    for (const std::string& l : localizationSearchOrder()) directories.push_back(l + ".lproj/");
    for (const std::string& directory : directories) {
        std::string devicePath = path_ + "/" + directory + file;
        if (exists(DeviceRoot::resolve(devicePath))) return str(devicePath);
    }
    return Id();
}

Id Bundle::localizedString(Id key, Id value, Id table) const {
    auto keyText = objc::cast<String>(key);
    if (!keyText) return objc::cast<String>(value) ? value : Id(str(""));
    std::string tableName = text(table).empty() ? std::string(defaultTable) : text(table);
    if (!path_.empty() && isRelativeName(tableName) && tableName.find('/') == std::string::npos) {
        std::vector<std::string> directories;
        for (const std::string& l : localizationSearchOrder()) directories.push_back(path_ + "/" + l + ".lproj/");
        directories.push_back(path_ + "/");
        for (const std::string& directory : directories) {
            std::string file = DeviceRoot::resolve(directory + tableName + ".strings");
            if (!exists(file)) continue;
            StringsFile::Result read = StringsFile::readFile(file);
            // A table that can't be read, or that lacks the key, doesn't end the search: a string
            // missing from one language is taken from the next directory.
            if (!read.table) continue;
            auto hit = read.table->find(keyText->utf8());
            if (hit != read.table->end()) return str(hit->second);
        }
    }
    // An empty default counts as none, so the key itself is returned as the text.
    if (auto v = objc::cast<String>(value); v && !v->utf8().empty()) return value;
    return key;
}

} // namespace ns
