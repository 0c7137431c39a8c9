#pragma once
// The loader's record of this process as a device process reports it in `status`:
// {"injected": [{"name","path"}], "injectionFailures": [{"name","path","error"}],
// "replacedMethods": ["-[SBIconView applicationShortcutItems]", …]} (what the loader's
// method-replacement facility installed).
#include <nlohmann/json.hpp>

namespace sim {

class InjectionReport {
public:
    static nlohmann::json current();
};

} // namespace sim
