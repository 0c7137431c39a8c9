#pragma once
// The library's start-up: decides whether the library acts at all, binds the settings record,
// installs the five replacements and starts the maker's optional debug client.
#include "rt/Runtime.h"

namespace corbelle {

inline constexpr const char* preferenceDomain = "com.velmaro.corbelle";
inline constexpr const char* homeScreenProcessName = "SpringBoard";
inline constexpr const char* debugClientLibraryPath = "/usr/lib/VLDebugClient.dylib";
// The debug server's file, in the loader's injection directory.
inline constexpr const char* debugServerPath = "/Library/MobileSubstrate/DynamicLibraries/VLDebugServer.dylib";

// Process-wide state made by the start-up; it lives until the process ends, and holds its own
// references.
struct StartupState {
    rt::Id preferences = nullptr;       // the store of the preference domain, none outside the home screen
    rt::Id debugClient = nullptr;       // none unless the maker's client and its server file are present
    bool replacementsInstalled = false; // all five replacements took (for reports and tests)
};

class Startup {
public:
    // The initialiser's work; runs once, on the thread that loads the library.
    static void run();
    static const StartupState& state();
};

} // namespace corbelle
