/*
 * Makes the two colours readable and writable by message under their property names, so that code
 * without the C++ type can set them.
 */
#include "AppearanceSettings.h"

namespace settingskitui {

void AppearanceSettings::registerClass() {
    objc::define<AppearanceSettings>("HBAppearanceSettings", "NSObject")
        .property<&AppearanceSettings::tintColor, &AppearanceSettings::setTintColor>("tintColor")
        .property<&AppearanceSettings::tableViewCellSeparatorColor, &AppearanceSettings::setTableViewCellSeparatorColor>(
            "tableViewCellSeparatorColor");
}

} // namespace settingskitui
