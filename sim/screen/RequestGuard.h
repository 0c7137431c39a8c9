#pragma once
// Which requests the screen server takes: only those addressed to the server itself (the Host
// header names its own address, which defeats DNS rebinding: a page of another site reaches us
// only under its own host name) and, when a browser says where a request comes from (the Origin
// header), only those from the server's own pages. Requests that change the device (POST) must
// name their origin: a browser always sends it, so a request without one is no page of ours.
//
// Own names: the bound address with its port; for loopback binds also "localhost" and the other
// loopback spelling; for wildcard binds (0.0.0.0, ::) any IP address literal with the port, never
// a DNS name.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace screen {

class RequestGuard {
public:
    RequestGuard(std::string boundHost, int port);

    // Whether "host[:port]" names this server.
    bool hostIsOwn(std::string_view hostHeader) const;
    // Whether "http://host[:port]" is one of this server's origins.
    bool originIsOwn(std::string_view origin) const;

    // Why the request must be refused (for a 403 reply), or none when it may proceed.
    // origin is none when the request carries no Origin header.
    std::optional<std::string> refusal(std::string_view method, std::string_view hostHeader,
                                       std::optional<std::string_view> origin) const;

private:
    bool nameIsOwn(std::string_view name) const;

    std::vector<std::string> names_; // lower-case, IPv6 in brackets
    bool wildcard_ = false;
    int port_;
};

} // namespace screen
