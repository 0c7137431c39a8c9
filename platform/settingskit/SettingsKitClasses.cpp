// Registers the settings package's store class under its name, when the library is loaded.
#include "Store.h"

namespace settingskit {

namespace {
[[maybe_unused]] const bool registered = [] {
    Store::registerClass();
    return true;
}();
} // namespace

} // namespace settingskit
