#pragma once
// Where the device's screen is served: the address backboardd listens on, chosen when the device
// boots (`simdevice boot --host H --port P`) and kept in the device's /var/run/screen.json so that
// every backboardd of that boot (a respring starts a new one) serves the same address with the
// same token, and the page in a browser finds the device again after a restart. The file is the
// device owner's alone (0600): the token in it is what keeps other users off the screen.
#include "sim/device/DeviceLayout.h"

#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace screen {

class ConfigError : public std::invalid_argument {
public:
    using std::invalid_argument::invalid_argument;
};

class ScreenConfig {
public:
    static constexpr int defaultPort = 8420;
    // The environment variable by which simdevice tells the boot's backboardd where the page's
    // files are (its own tree's share/screen/web); without it, this build's.
    static constexpr const char* assetsVariable = "SIMDEVICE_SCREEN_ASSETS";
    static constexpr const char* defaultHost = "127.0.0.1";

    std::string host = defaultHost; // an IP address literal or "localhost"
    int port = defaultPort;         // 0: any free port, fixed by the first backboardd that binds
    // The secret a browser must show (in the address once, then as a cookie): made by the first
    // backboardd of a boot, kept for the boot's later ones. Empty: none made yet.
    std::string token;

    static constexpr size_t tokenBytes = 16;
    // A new token from the kernel's random source: tokenBytes as lower-case hex. Throws
    // std::runtime_error when no randomness can be had.
    static std::string newToken();

    // Throws ConfigError with a one-line reason when host, port or token is not acceptable. Names
    // other than "localhost" are refused: the server binds numeric addresses only.
    void validate() const;
    // "127.0.0.1", "[::1]": the host as it appears in a URL.
    std::string urlHost() const;

    // The device's saved choice; the defaults when none was saved or the file is unusable.
    static ScreenConfig read(const sim::DeviceLayout& layout);
    // Saves atomically (a reader sees the old file or the new one). Throws std::runtime_error.
    void write(const sim::DeviceLayout& layout) const;
    static std::string file(const sim::DeviceLayout& layout) { return layout.path("/var/run/screen.json"); }

    // Parses "--host H", "--port P" (also "--port=P") from boot's arguments. Throws ConfigError for
    // anything else, naming it, and for an option given twice.
    static ScreenConfig fromArguments(const std::vector<std::string>& args);
};

} // namespace screen
