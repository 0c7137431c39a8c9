// A library for the loader's tests: its initialiser records the file it was loaded from. Tests
// copy it under several names; each copy is a separate file and so runs its initialiser again.
#include "Probe.h"

#include <dlfcn.h>

#include <filesystem>

namespace {
__attribute__((constructor)) void injected() {
    Dl_info info{};
    if (dladdr(reinterpret_cast<void*>(&injected), &info) && info.dli_fname)
        loader::probe::record(std::filesystem::path(info.dli_fname).filename().string());
}
} // namespace
