#pragma once
// One HTTP/1.1 request as the screen's server received it (see HttpRequestParser). Header names
// are kept lower-case; a name may appear more than once, in arrival order.
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace screen {

struct HttpRequest {
    std::string method;  // "GET", "POST", …
    std::string target;  // as sent: "/device-image?path=%2F…"
    std::string path;    // the target's path, percent-decoded
    std::string query;   // the target's query, without "?", still encoded
    int minorVersion = 1; // HTTP/1.<minorVersion>
    std::vector<std::pair<std::string, std::string>> headers;
    std::string body;

    // The first value of the header, or none.
    std::optional<std::string_view> header(std::string_view lowerCaseName) const;
    size_t headerCount(std::string_view lowerCaseName) const;
    // The first value of a query parameter, percent-decoded ("+" is a space), or none.
    std::optional<std::string> param(std::string_view name) const;
    // The value of a cookie of the Cookie headers, or none.
    std::optional<std::string> cookie(std::string_view name) const;
    // Whether the connection stays open after the answer (HTTP/1.1 unless "Connection: close").
    bool keepAlive() const;

    // Percent-decoding; none when an escape is malformed or decodes to a NUL.
    static std::optional<std::string> decode(std::string_view text, bool plusIsSpace);
};

} // namespace screen
