/*
 * Gathers what is needed to draw the clock: a fixed time read from the overrides property list,
 * the current locale and the local UTC offset. Nothing is cached, so each call to describe reads
 * the file again and sees a changed override.
 */
#include "StatusBar.h"

#include "foundation/DeviceRoot.h"
#include "foundation/Dictionary.h"
#include "foundation/Locale.h"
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
    if (!objc::cast<ns::String>(value) || ns::text(value).empty()) return std::nullopt;
    return ns::text(value);
}

nlohmann::json StatusBar::describe() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    ::localtime_r(&now, &local);
    const auto time = timeOverride();
    // tm_gmtoff is in seconds east of UTC, so 19800 becomes 330 and zones west of it give negative
    // minutes.
    return {{"timeOverride", time ? nlohmann::json(*time) : nlohmann::json(nullptr)},
            {"locale", ns::Locale::current()->identifier()},
            {"utcOffsetMinutes", local.tm_gmtoff / 60}};
}

} // namespace sim
