#pragma once
// The locales a device can be made in: those ICU has data for (its available locales), as the
// platform's Settings app offers only the locales of its own ICU data. "en-US" and "en_US" are
// the same locale.
#include <string>

namespace sim {

class KnownLocales {
public:
    static bool contains(const std::string& locale);
    // A few of them, for a message.
    static std::string examples() { return "en_US, de_DE, ar_SA, zh_Hans_CN"; }
};

} // namespace sim
