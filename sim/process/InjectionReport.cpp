/*
 * Takes a fresh snapshot of the loader's process-wide record and of the installed hooks on each
 * call, and keeps nothing between calls.
 */
#include "InjectionReport.h"

#include "sim/control/ControlProtocol.h"

#include "loader/Loader.h"
#include "loader/MethodHook.h"

namespace sim {

nlohmann::json InjectionReport::current() {
    // Created as arrays explicitly: a default json value is null, so an empty list would be
    // reported as null, not [].
    nlohmann::json injected = nlohmann::json::array();
    nlohmann::json failures = nlohmann::json::array();
    const auto& record = loader::Loader::process();
    for (const auto& lib : record.loaded()) injected.push_back({{"name", lib.name}, {"path", lib.path}});
    for (const auto& lib : record.failed())
        failures.push_back({{"name", lib.name}, {"path", lib.path}, {"error", lib.error}});
    nlohmann::json replaced = nlohmann::json::array();
    for (const auto& hook : loader::installedHooks()) replaced.push_back(hook.describe());
    using Result = ControlProtocol::Result;
    return {{Result::injected, injected}, {Result::injectionFailures, failures}, {Result::replacedMethods, replaced}};
}

} // namespace sim
