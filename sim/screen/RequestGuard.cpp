#include "RequestGuard.h"

#include <arpa/inet.h>

#include <algorithm>
#include <cctype>
#include <charconv>

namespace screen {

namespace {

std::string lower(std::string_view s) {
    std::string out(s);
    std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return out;
}

bool isIpLiteral(std::string_view name) {
    std::string n(name);
    if (n.size() > 2 && n.front() == '[' && n.back() == ']') {
        in6_addr a6{};
        return ::inet_pton(AF_INET6, n.substr(1, n.size() - 2).c_str(), &a6) == 1;
    }
    in_addr a4{};
    return ::inet_pton(AF_INET, n.c_str(), &a4) == 1;
}

// Splits "name[:port]" ("[::1]:80" for IPv6); port 80 when none is given. False when malformed.
bool splitHostPort(std::string_view text, std::string& name, int& port) {
    if (text.empty()) return false;
    size_t colon = std::string_view::npos;
    if (text.front() == '[') {
        const size_t close = text.find(']');
        if (close == std::string_view::npos) return false;
        if (close + 1 < text.size()) {
            if (text[close + 1] != ':') return false;
            colon = close + 1;
        }
    } else {
        colon = text.rfind(':');
        if (colon != std::string_view::npos && text.find(':') != colon) return false; // bare IPv6
    }
    name = lower(text.substr(0, colon));
    if (name.empty()) return false;
    if (colon == std::string_view::npos) {
        port = 80;
        return true;
    }
    std::string_view digits = text.substr(colon + 1);
    if (digits.empty() || digits.size() > 5) return false;
    auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), port);
    return ec == std::errc() && end == digits.data() + digits.size() && port > 0 && port <= 65535;
}

} // namespace

RequestGuard::RequestGuard(std::string boundHost, int port) : port_(port) {
    std::string host = lower(boundHost);
    in6_addr a6{};
    const bool v6 = ::inet_pton(AF_INET6, host.c_str(), &a6) == 1;
    if (host == "0.0.0.0" || host == "::") wildcard_ = true;
    names_.push_back(v6 ? "[" + host + "]" : host);
    const bool loopback = host == "localhost" || host == "::1" || host.rfind("127.", 0) == 0;
    if (loopback || wildcard_)
        for (const char* n : {"localhost", "127.0.0.1", "[::1]"})
            if (std::find(names_.begin(), names_.end(), n) == names_.end()) names_.push_back(n);
}

bool RequestGuard::nameIsOwn(std::string_view name) const {
    if (std::find(names_.begin(), names_.end(), name) != names_.end()) return true;
    return wildcard_ && isIpLiteral(name);
}

bool RequestGuard::hostIsOwn(std::string_view hostHeader) const {
    std::string name;
    int port = 0;
    return splitHostPort(hostHeader, name, port) && port == port_ && nameIsOwn(name);
}

bool RequestGuard::originIsOwn(std::string_view origin) const {
    constexpr std::string_view scheme = "http://";
    if (origin.size() <= scheme.size() || lower(origin.substr(0, scheme.size())) != scheme) return false;
    std::string_view rest = origin.substr(scheme.size());
    if (rest.find_first_of("/?#@") != std::string_view::npos) return false;
    return hostIsOwn(rest);
}

std::optional<std::string> RequestGuard::refusal(std::string_view method, std::string_view hostHeader,
                                                 std::optional<std::string_view> origin) const {
    if (!hostIsOwn(hostHeader))
        return "this server answers only requests addressed to itself (Host \"" + std::string(hostHeader.substr(0, 200)) + "\")";
    if (origin) {
        if (!originIsOwn(*origin))
            return "requests from other sites are refused (Origin \"" + std::string(origin->substr(0, 200)) + "\")";
    } else if (method != "GET" && method != "HEAD") {
        return "a request that changes the device must carry this server's Origin";
    }
    return std::nullopt;
}

} // namespace screen
