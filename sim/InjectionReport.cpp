/*
 * Turns the loader's record of this process into JSON: loaded libraries with name and path, failed
 * ones with their error too; both arrays are present even when empty.
 */
#include "InjectionReport.h"

#include "loader/Loader.h"

namespace sim {

nlohmann::json InjectionReport::current() {
    nlohmann::json injected = nlohmann::json::array();
    nlohmann::json failures = nlohmann::json::array();
    const auto& record = loader::Loader::process();
    for (const auto& lib : record.loaded()) injected.push_back({{"name", lib.name}, {"path", lib.path}});
    for (const auto& lib : record.failed())
        failures.push_back({{"name", lib.name}, {"path", lib.path}, {"error", lib.error}});
    return {{"injected", injected}, {"injectionFailures", failures}};
}

} // namespace sim
