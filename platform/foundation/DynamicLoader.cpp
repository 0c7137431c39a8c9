/*
 * Loads libraries by device path: DeviceRoot turns the path into a host path, dlopen loads it, and
 * the reason for a failure is kept as text for lastError, separately for each thread.
 */
#include "DynamicLoader.h"

#include "DeviceRoot.h"
#include "MachOHeader.h"

#include <dlfcn.h>

namespace ns {

namespace {
thread_local std::string lastErrorText;
}

void* DynamicLoader::open(const std::string& devicePath, int mode) {
    const std::string host = DeviceRoot::resolve(devicePath);
    if (host.empty()) {
        lastErrorText = "refused device path: " + devicePath;
        return nullptr;
    }
    void* handle = ::dlopen(host.c_str(), mode | RTLD_NODELETE);
    if (!handle) {
        // Reading dlerror also clears it, so the text is fetched once and kept before another
        // loader call can replace it.
        const char* e = ::dlerror();
        lastErrorText = e ? e : "cannot load " + host;
        // A phone's binary fails with an ELF loader's words; say what it is instead.
        if (const std::string why = MachOHeader::whyNotLoadable(host); !why.empty()) lastErrorText = devicePath + " is " + why;
        return nullptr;
    }
    lastErrorText.clear();
    return handle;
}

std::string DynamicLoader::lastError() { return lastErrorText; }

} // namespace ns
