#pragma once
// The system releases a device can run: every public iPhone release from 12.0 to 14.8.1, with the
// build that shipped it. A device reports its release's own build in SystemVersion.plist.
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
};

} // namespace sim
