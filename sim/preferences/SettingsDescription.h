#pragma once
// What the Settings app shows, as JSON, for the device's `settings show` and for tests. The top
// pane: {pane (its class), depth, title, canGoBack, backTitle, titleLabel {text, alpha},
// iconAlpha, headerImageFrame [x, y, w, h], rightBarButton, contentOffset, tintColor,
// rows [{label, cell, key, value, enabled, visible, …}]}; an absent view or value is null. A row
// may also carry: detailText (a selection list's chosen title), checked (a list's chosen
// choice), action (the selector a tap sends). With no pane open, the app's list: its entries as
// link rows, and an entry that is itself a row as that row. Main thread only.
#include "objc/objc.h"

#include <nlohmann/json.hpp>

namespace ps {
class ListController;
class Specifier;
}

namespace sim {

class SettingsHost;

class SettingsDescription {
public:
    static nlohmann::json describe(const SettingsHost& host);

private:
    static nlohmann::json describeList(const SettingsHost& host);
    static nlohmann::json describeRow(ps::ListController* pane, const objc::Ref<ps::Specifier>& row);
};

} // namespace sim
