#pragma once
// What the Settings app shows, as JSON, for the device's `settings show` and for tests. The top
// pane: {pane (its class), depth, title, canGoBack, backTitle, titleLabel {text, alpha},
// iconAlpha, headerImageFrame [x, y, w, h], rightBarButton, contentOffset, tintColor,
// rows [{label, cell, key, value, enabled, visible, …}]}; an absent view or value is null. With
// no pane open, the app's list: its entries as link rows. Main thread only.
#include <nlohmann/json.hpp>

namespace sim {

class SettingsHost;

class SettingsDescription {
public:
    static nlohmann::json describe(const SettingsHost& host);

private:
    static nlohmann::json describeList(const SettingsHost& host);
};

} // namespace sim
