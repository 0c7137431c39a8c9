/*
 * Reads the status bar overrides from a property list and reports them as JSON, together with the
 * current locale and UTC offset. Both functions resolve and read the file themselves and keep
 * nothing between calls. A missing or unusable value becomes null, or nullopt for the time, rather
 * than an error.
 */
#include "StatusBar.h"

#include "foundation/DeviceRoot.h"
#include "foundation/Dictionary.h"
#include "foundation/Locale.h"
#include "foundation/Number.h"
#include "foundation/PropertyList.h"
#include "foundation/String.h"

#include <ctime>

namespace sim {

using objc::Id;

namespace {
constexpr const char* timeKey = "time";
}

std::optional<std::string> StatusBar::timeOverride() {
    const std::string path = ns::DeviceRoot::resolve(overridesFile);
    auto overrides = path.empty() ? objc::Ref<ns::Dictionary>() : objc::cast<ns::Dictionary>(ns::PropertyList::readFile(path).value);
    Id value = overrides ? overrides->objectForKey(timeKey) : Id();
    // The cast rejects a missing key and a value of another type; an empty string also counts as
    // no override.
    if (!objc::cast<ns::String>(value) || ns::text(value).empty()) return std::nullopt;
    return ns::text(value);
}

nlohmann::json StatusBar::describe() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    ::localtime_r(&now, &local);
    const auto time = timeOverride();
    // tm_gmtoff is in seconds east of UTC, so 19800 gives 330 minutes.
    nlohmann::json out = {{"timeOverride", time ? nlohmann::json(*time) : nlohmann::json(nullptr)},
                          {"locale", ns::Locale::current()->identifier()},
                          {"utcOffsetMinutes", local.tm_gmtoff / 60}};
    const std::string path = ns::DeviceRoot::resolve(overridesFile);
    auto overrides = path.empty() ? objc::Ref<ns::Dictionary>() : objc::cast<ns::Dictionary>(ns::PropertyList::readFile(path).value);
    // A value out of range (a hand-edited file) is no override.
    auto number = [&](const char* key, long long high) {
        auto n = overrides ? objc::cast<ns::Number>(overrides->objectForKey(key)) : objc::Ref<ns::Number>();
        // A missing or non-numeric value becomes -1, which falls below the range, so one test
        // covers it too: with high 3, 0 to 3 pass and 4 gives null.
        const long long v = n ? static_cast<long long>(n->integerValue()) : -1;
        out[key] = v >= 0 && v <= high ? nlohmann::json(v) : nlohmann::json(nullptr);
    };
    number(batteryLevelKey, 100);
    number(wifiBarsKey, 3);
    number(cellularBarsKey, 4);
    const Id state = overrides ? overrides->objectForKey(batteryStateKey) : Id();
    const std::string text = objc::cast<ns::String>(state) ? ns::text(state) : "";
    out[batteryStateKey] = text == "charging" || text == "charged" || text == "discharging" ? nlohmann::json(text) : nlohmann::json(nullptr);
    return out;
}

} // namespace sim
