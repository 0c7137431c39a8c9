#include "HomeScreenRelease.h"

#include "uikit/Device.h"
#include "uikit/DeviceModel.h"

namespace springboard {

HomeScreenRelease HomeScreenRelease::of(const std::string& systemVersion, bool pad) {
    auto atLeast = [&](const char* v) { return ui::Device::compareVersions(systemVersion, v) >= 0; };
    HomeScreenRelease r;
    r.contextMenus = atLeast("13.0");
    r.modern = atLeast("14.0");
    r.widgetsAmongIcons = r.modern && !pad;
    r.appLibrary = r.modern && !pad;
    if (!r.contextMenus) {
        r.editTitle = nullptr;
        r.removeTitle = nullptr;
    } else if (!atLeast("13.2")) {
        r.editTitle = rearrangeAppsTitle;
        r.removeTitle = nullptr;
    } else {
        r.editTitle = editHomeScreenTitle;
        r.removeTitle = r.appLibrary ? removeAppTitle : deleteAppTitle;
    }
    return r;
}

HomeScreenRelease HomeScreenRelease::current() {
    return of(ui::Device::current()->systemVersion(), ui::DeviceModel::current().idiom == ui::DeviceModel::Idiom::pad);
}

} // namespace springboard
