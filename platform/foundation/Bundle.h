#pragma once
// NSBundle: a bundle directory on the device. Registered as "NSBundle" with +bundleWithPath:,
// -initWithPath:, -bundlePath, -pathForResource:ofType:, -localizedStringForKey:value:table:,
// -infoDictionary, -objectForInfoDictionaryKey: and -bundleIdentifier.
//
// Paths are device paths, resolved under the device root (see Device); results are device paths
// too. A bundle's language is chosen as the platform chooses it: the first of the device's
// "AppleLanguages" (see Locale::preferredLanguages) that one of the bundle's .lproj directories
// serves (the same language and region, else the language alone, else the language in another
// region; legacy names such as English.lproj, German.lproj, zh_CN.lproj and zh_TW.lproj count as
// en, de, zh-Hans and zh-Hant), then its development region, CFBundleDevelopmentRegion of its
// Info.plist (the older CFBundleDevelopmentLanguage, else "en"). Resources and strings are looked up anew on every call: the
// bundle object keeps only its path and its Info.plist.
#include "objc/objc.h"

#include <string>
#include <vector>

namespace ns {

using objc::Id;
using objc::Ref;

class Bundle : public objc::Object {
public:
    static void registerClass();
    static constexpr const char* defaultTable = "Localizable";
    static constexpr const char* defaultDevelopmentLanguage = "en";

    // The bundle for a directory, or none when the path is not an absolute device path naming a
    // readable directory.
    static Ref<Bundle> withPath(const std::string& devicePath);

    // -initWithPath: on a fresh instance: itself, or none (the instance is then dropped).
    Id initWithPath(Id path);

    const std::string& path() const noexcept { return path_; }
    Id bundlePath() const;
    // The device path of resource "name.type" (type may be none or empty when name carries its
    // extension; a leading '.' of type is ignored), searched in the bundle's top directory, then
    // in the .lproj directories of its languages (see localizationSearchOrder). None when name is
    // none or empty, or no such file exists. A name may name a file in a subdirectory; one that
    // climbs out of the bundle ("..") names nothing.
    Id pathForResource(Id name, Id type) const;
    // The entry for key in table (none or empty: "Localizable") of the first language in
    // localizationSearchOrder whose table holds it, then of the bundle's top directory. Without an
    // entry: value when it is a non-empty string, else key. For a none key: value, or "" when value
    // is none. Tables that cannot be read or parsed have no entries.
    Id localizedString(Id key, Id value, Id table) const;
    Id infoDictionary() const; // empty dictionary when the bundle has no readable Info.plist
    Id objectForInfoDictionaryKey(Id key) const;

    std::string developmentLanguage() const;
    // The names of the bundle's .lproj directories, sorted.
    std::vector<std::string> localizations() const;
    // The .lproj directory names tried, in order: the localization chosen for the device's
    // languages, the development region's, then "Base"; each once.
    std::vector<std::string> localizationSearchOrder() const;

private:
    std::string path_;     // device path, without a trailing '/'
    std::string hostPath_; // the same resolved under the device root
    Id info_;
};

} // namespace ns
