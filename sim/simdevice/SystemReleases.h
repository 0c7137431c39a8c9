#pragma once
// The system releases a device can run: every public iPhone release from 12.0 to 14.8.1, with the
// build that shipped it. A device reports its release's own build in SystemVersion.plist.
//
// Only devices that existed can be made. Each model runs the releases made for it:
//   iphone-8   12.0 to 14.8.1, less 12.3.2 (made for the 8 Plus only), 12.4.2 to 12.5.7 (made
//              for older devices) and 14.2.1 (made for the iPhone 12 family)
//   iphone-12  14.1 (which it shipped with) to 14.8.1
//   ipad       14.0 (which the 8th generation shipped with) to 14.8.1, less 14.2.1; 12.1.2 was
//              for iPhones only, and no iPad of this kind ever ran 12.x or 13.x
#include <string>
#include <string_view>
#include <vector>

namespace sim {

struct SystemRelease {
    const char* version; // "14.4.1"
    const char* build;   // "18D61"
};

class SystemReleases {
public:
    // In release order.
    static const std::vector<SystemRelease>& all();
    // The release of that exact version string, or none ("14.4" and "14.4.0" are different strings,
    // and only the first was released).
    static const SystemRelease* find(std::string_view version);
    // "12.0 to 14.8.1", for messages.
    static std::string range();

    // The releases made for a model (its identifier, "iphone-8"), in release order; none for a
    // model this table does not know.
    static std::vector<SystemRelease> forModel(std::string_view model);
    // Whether that release was made for the model.
    static bool ranOn(std::string_view version, std::string_view model);
    // "14.1 to 14.8.1" or "12.0 to 14.8.1, less 12.3.2, 12.4.2 to 12.5.7 and 14.2.1", for messages.
    static std::string rangeFor(std::string_view model);
};

} // namespace sim
