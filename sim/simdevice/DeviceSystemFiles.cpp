/*
 * Loads the system files module into the process at the first call and hands out the instance its
 * entry point returns.
 */
#include "DeviceSystemFiles.h"

#include "sim/simdevice/ToolFiles.h"

#include <dlfcn.h>

#include <stdexcept>
#include <string>

namespace sim {

DeviceSystemFiles& DeviceSystemFiles::load() {
    // If the lambda throws, the static stays uninitialised and the next call tries again. The
    // module is not closed after success, because the instance's code lives in it.
    static DeviceSystemFiles* instance = [] {
        void* module = ::dlopen(ToolFiles::systemFilesModule().c_str(), RTLD_NOW | RTLD_LOCAL);
        if (!module) {
            const char* why = ::dlerror();
            throw std::runtime_error(std::string("cannot load this build's system files module: ") + (why ? why : "?"));
        }
        auto entry = reinterpret_cast<DeviceSystemFiles* (*)()>(::dlsym(module, "simDeviceSystemFiles"));
        if (!entry) throw std::runtime_error("the system files module has no entry point");
        return entry();
    }();
    return *instance;
}

} // namespace sim
