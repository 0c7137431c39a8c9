/*
 * Works out the light or dark style by reading the global preferences on each request; without a
 * file or a dictionary in it, the style is light.
 */
#include "TraitCollection.h"

#include "foundation/DeviceRoot.h"
#include "foundation/Dictionary.h"
#include "foundation/Locale.h"
#include "foundation/PropertyList.h"
#include "foundation/String.h"

namespace ui {

Ref<TraitCollection> TraitCollection::current() {
    const std::string path = ns::DeviceRoot::resolve(ns::Locale::globalPreferencesPath);
    auto prefs = path.empty() ? Ref<ns::Dictionary>() : objc::cast<ns::Dictionary>(ns::PropertyList::readFile(path).value);
    Id style = prefs ? prefs->objectForKey(appearanceKey) : Id();
    // A value that is not a string counts as light, and the comparison is exact, so "dark" gives
    // light too.
    const bool dark = objc::cast<ns::String>(style) && ns::text(style) == darkValue;
    return objc::make<TraitCollection>(dark ? UIUserInterfaceStyleDark : UIUserInterfaceStyleLight);
}

void TraitCollection::registerClass() {
    objc::define<TraitCollection>("UITraitCollection", "NSObject")
        .method<&TraitCollection::userInterfaceStyle>("userInterfaceStyle");
}

} // namespace ui
