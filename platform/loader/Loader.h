#pragma once
// The loader's injection: when a process starts, before its main loop runs, every library in
// the device's "/Library/MobileSubstrate/DynamicLibraries" whose filter matches the process is
// loaded, in name order, lazily bound and globally, so the library's initialiser runs in the
// process and sees the host's classes.
//
// A library `X.dylib` is considered only with a filter `X.plist` beside it:
//   { Filter = { Bundles = ( "com.apple.springboard" ); Executables = ( "SpringBoard" ); Mode = Any; }; }
// in any form the platform reads (binary, XML or OpenStep text, as above). Every key given must
// match (Bundles: one of the listed ids is among the process's loaded bundles; Executables: the
// executable's name is listed); Mode = "Any" makes one enough. A missing, unreadable or corrupt
// filter, or one with neither key, means "not loaded"; an unreadable one is logged with the reason. A library
// that fails to load is recorded with the dynamic loader's message; it never stops the process.
#include "objc/objc.h"

#include <string>
#include <vector>

namespace loader {

class Loader {
public:
    // The injection directory, a device path.
    static constexpr const char* injectionDirectory = "/Library/MobileSubstrate/DynamicLibraries";

    struct Library {
        std::string name;  // file name without ".dylib", e.g. "Corbelle"
        std::string path;  // device path of the .dylib
        std::string error; // why it failed to load; empty for a loaded library
    };

    // The record of the running process, for processes that report what was injected into them.
    static Loader& process();

    // Loads every matching library. Call once per process, on the thread that then runs the main
    // loop; a second call loads only libraries not loaded by the first.
    void injectInto(const std::string& executableName, const std::vector<std::string>& loadedBundleIds);

    // What was loaded, in load order, and what matched but failed to load.
    const std::vector<Library>& loaded() const noexcept { return loaded_; }
    const std::vector<Library>& failed() const noexcept { return failed_; }
    // Libraries skipped because their filter could not be read (path: the filter's device path;
    // error: why it could not be read).
    const std::vector<Library>& unreadableFilters() const noexcept { return unreadable_; }

    // Whether a parsed filter plist selects the process. Not a dictionary with a `Filter`
    // dictionary holding `Bundles` or `Executables` -> false.
    static bool filterMatches(const objc::Id& filterPlist, const std::string& executableName,
                              const std::vector<std::string>& loadedBundleIds);

private:
    std::vector<Library> loaded_;
    std::vector<Library> failed_;
    std::vector<Library> unreadable_;
};

} // namespace loader
