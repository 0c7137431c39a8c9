#pragma once
// The loader's injection: when a process starts, before its main loop runs, every library in
// the device's "/Library/MobileSubstrate/DynamicLibraries" whose filter matches the process is
// loaded, in name order, lazily bound and globally, so the library's initialiser runs in the
// process and sees the host's classes.
//
// A library `X.dylib` is considered only with a filter `X.plist` beside it:
//   { Filter = { Bundles = ( "com.apple.springboard" ); Executables = ( "SpringBoard" ); Mode = Any; }; }
// in any form the platform reads (binary, XML or OpenStep text, as above). The filter's keys, read
// as the platform's loader reads them:
//   Bundles                one of the listed ids is a bundle the process has loaded: its own, or
//                          a platform framework it links (com.apple.UIKit, com.apple.Foundation…)
//   Executables            the executable's name is listed
//   Classes                one of the listed classes exists in the process
//   CoreFoundationVersion  ( min ) or ( min, max ): min <= the process's
//                          kCFCoreFoundationVersionNumber, and below max when max is given
// Every key given must match; Mode = "Any" makes one enough. A missing filter, or one with none
// of these keys, means "not loaded". A filter that cannot be read (not a property list, or no
// `Filter` dictionary in it) means "not loaded" and is recorded; it and a key the loader cannot
// read (of the wrong type) are written to the system log with the reason. Such a key never
// matches, so a filter never selects more processes than it plainly says. A library that fails
// to load is recorded with the dynamic loader's message; it never stops the process. A library
// built for the phone (a Mach-O file) is not handed to the dynamic loader: it is recorded as
// "built for the phone (Mach-O arm64), not for this device" (ns::MachOHeader's words), as a
// phone's loader skips a library of another architecture.
#include "objc/objc.h"

#include <functional>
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

    // What a filter is matched against.
    struct Process {
        std::string executableName;
        std::vector<std::string> bundleIds; // every bundle loaded in the process
        double coreFoundationVersion = 0;
        std::function<bool(const std::string&)> hasClass;
    };

    // This process as the loader sees it: the executable's name, its own bundle ids together with
    // those of the platform frameworks it links, the CoreFoundation version of the device's
    // system and the runtime's classes.
    static Process thisProcess(const std::string& executableName, const std::vector<std::string>& ownBundleIds);
    // The bundle ids of the platform frameworks mapped into this process.
    static std::vector<std::string> linkedFrameworks();

    // The record of the running process, for processes that report what was injected into them.
    static Loader& process();

    // Loads every matching library. Call once per process, on the thread that then runs the main
    // loop; a second call loads only libraries not loaded by the first.
    void injectInto(const std::string& executableName, const std::vector<std::string>& ownBundleIds);
    void injectInto(const Process& process);

    // What was loaded, in load order, and what matched but failed to load.
    const std::vector<Library>& loaded() const noexcept { return loaded_; }
    const std::vector<Library>& failed() const noexcept { return failed_; }
    // Libraries skipped because their filter could not be read (path: the filter's device path;
    // error: why it could not be read).
    const std::vector<Library>& unreadableFilters() const noexcept { return unreadable_; }

    // What a parsed filter plist says of the process: whether it selects it, and what of it cannot
    // be read (one line each; `readable` false when the filter as a whole cannot be).
    struct Verdict {
        bool matches = false;
        bool readable = true;
        std::vector<std::string> problems;
    };
    static Verdict readFilter(const objc::Id& filterPlist, const Process& process);
    static bool filterMatches(const objc::Id& filterPlist, const Process& process) {
        return readFilter(filterPlist, process).matches;
    }

private:
    std::vector<Library> loaded_;
    std::vector<Library> failed_;
    std::vector<Library> unreadable_;
};

} // namespace loader
