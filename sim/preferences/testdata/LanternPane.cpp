// Another maker's settings pane, built here the way such a bundle is written: a list controller
// that loads its Root plist and answers the action of its plain row. "Ring the bell" counts the
// rings in the extension's domain and shows the count again. "Trim the wick" names an action
// the controller does not have (a row left behind by a method its maker removed). "Light the
// lamp" throws a C++ exception of the pane's own out of its action.
#include "cfprefs/CFPreferences.h"
#include "foundation/Array.h"
#include "foundation/Log.h"
#include "foundation/Number.h"
#include "foundation/String.h"
#include "objc/ClassBuilder.h"
#include "preferences/ListController.h"
#include "preferences/Specifier.h"

#include <stdexcept>

namespace {

using objc::Id;

class LanternPane : public ps::ListController {
public:
    Id specifiers() {
        if (!specifiersIvar) specifiersIvar = objc::send<Id>(this, "loadSpecifiersFromPlistName:target:", ns::str("Root"), Id(this));
        return specifiersIvar;
    }

    void ring(Id specifier) {
        const Id domain = ns::str("com.example.lantern"), key = ns::str("rings");
        Id now = cfprefs::copyAppValue(key, domain);
        const int64_t rings = (now ? objc::send<int64_t>(now, "integerValue") : 0) + 1;
        cfprefs::setAppValue(key, ns::integer(rings), domain);
        cfprefs::appSynchronize(domain);
        ns::NSLog("Lantern: %@ rang %d", objc::send<Id>(specifier, "name"), rings);
        for (const Id& s : objc::cast<ns::Array>(specifiersIvar)->items())
            if (ns::equals(objc::send<Id>(s, "propertyForKey:", ns::str("key")), "rings")) objc::send<void>(this, "reloadSpecifier:", s);
    }

    void light(Id) { throw std::runtime_error("Lantern: the lamp has no oil"); }
};

[[gnu::constructor]] void registerLantern() {
    // A test process may load a copy of the bundle from each of its devices: the first one counts.
    if (objc::getClass("LTRootListController")) return;
    objc::define<LanternPane>("LTRootListController", "PSListController")
        .method<&LanternPane::specifiers>("specifiers")
        .method<&LanternPane::ring>("ring:")
        .method<&LanternPane::light>("light:");
}

} // namespace
