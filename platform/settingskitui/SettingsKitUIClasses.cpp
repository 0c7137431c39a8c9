// Registers the package's list-controller classes under their names. The package is linked by
// processes that have no list controllers (the home screen), so these are registered only where
// the framework is loaded: by this library's initialiser, after the framework's own.
#include "AppearanceSettings.h"
#include "RootListController.h"

namespace settingskitui {

namespace {
[[maybe_unused]] const bool registered = [] {
    AppearanceSettings::registerClass();
    RootListController::registerClass();
    return true;
}();
} // namespace

} // namespace settingskitui
