// The bundle's one initialiser: runs when the Settings app loads the bundle, before it looks up
// the principal class.
#include "Classes.h"

namespace {
[[gnu::constructor]] void corbellePrefsLoaded() { corbelleprefs::registerClasses(); }
} // namespace
