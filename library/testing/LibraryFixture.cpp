/*
 * Prepares a temporary device tree and reads back what the library did in it. Preferences and
 * debug files must be put in place before Startup::run(), which looks at them once. Calls made by
 * the debug client come back through its log file.
 */
#include "LibraryFixture.h"

#include "foundation/Dictionary.h"
#include "foundation/PropertyList.h"
#include "foundation/RunLoop.h"
#include "foundation/String.h"

#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace corbelle::testing {

int& scenarioFailures() {
    static int failures = 0;
    return failures;
}

TempDevice::TempDevice(const std::string& systemVersion) {
    for (const char* dir : {"/var/mobile/Library/Preferences", "/var/mobile/Library/SpringBoard",
                            "/Library/MobileSubstrate/DynamicLibraries", "/usr/lib"})
        device_.makeDirectories(dir);
    device_.writeSystemVersion(systemVersion);
}

void TempDevice::storePreference(const std::string& key, objc::Id value) {
    std::string file = path("/var/mobile/Library/Preferences/com.velmaro.corbelle.plist");
    auto values = ns::mutableDictionary();
    // Existing values are copied over first, so storing a second key keeps the first. Without a
    // readable dictionary the file starts from empty.
    auto existing = ns::PropertyList::readFile(file);
    if (auto* d = dynamic_cast<ns::Dictionary*>(existing.value.get()))
        for (auto& [k, v] : d->entries()) values->set(k, v);
    values->set(key, std::move(value));
    ns::PropertyList::writeFileAtomically(file, values);
}

void TempDevice::installDebugClient() {
    fs::copy_file(CORBELLE_DEBUG_CLIENT_PATH, path("/usr/lib/VLDebugClient.dylib"),
                  fs::copy_options::overwrite_existing);
}

// An empty file is enough, because the start-up only tests that it exists.
void TempDevice::installDebugServer() { device_.write("/Library/MobileSubstrate/DynamicLibraries/VLDebugServer.dylib", ""); }

std::vector<std::string> TempDevice::debugClientCalls() const {
    std::vector<std::string> lines;
    // If no log was written the stream fails to open and the result is empty, which tests read as
    // no calls.
    std::ifstream in(path("/var/mobile/Library/Logs/VLDebugClient.log"));
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

bool pumpUntil(const std::function<bool()>& done, int timeoutMs) {
    return ns::RunLoop::main().runUntil(done, std::chrono::milliseconds(timeoutMs));
}

} // namespace corbelle::testing
