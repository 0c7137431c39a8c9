/*
 * Answers questions about a request whose headers and query are already separated. Header names
 * are compared exactly, and the lookups here use "cookie" and "connection", so names must be
 * stored in lower case. Query parameters are decoded only when asked for, after splitting, so an
 * encoded "&" or "=" stays part of its value.
 */
#include "HttpRequest.h"

#include <cctype>

namespace screen {

namespace {

int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

std::string_view trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    return s;
}

bool equalsIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
    return true;
}

} // namespace

std::optional<std::string_view> HttpRequest::header(std::string_view name) const {
    for (const auto& [n, v] : headers)
        if (n == name) return std::string_view(v);
    return std::nullopt;
}

// Tells a repeated header from a single one, which header() cannot, as it returns the first match.
size_t HttpRequest::headerCount(std::string_view name) const {
    size_t count = 0;
    for (const auto& h : headers) count += h.first == name;
    return count;
}

std::optional<std::string> HttpRequest::decode(std::string_view text, bool plusIsSpace) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c == '%') {
            // Both digits must be present: "%4" has length 2, and 0 + 2 reaches it, so the text is
            // refused. "%2F" passes and gives 2 * 16 + 15 = 47, a slash.
            if (i + 2 >= text.size()) return std::nullopt;
            const int hi = hexValue(text[i + 1]), lo = hexValue(text[i + 2]);
            if (hi < 0 || lo < 0) return std::nullopt;
            c = static_cast<char>(hi * 16 + lo);
            // An encoded NUL would cut the string short wherever it is later used as a C string.
            if (c == '\0') return std::nullopt;
            i += 2;
        } else if (c == '+' && plusIsSpace) {
            c = ' ';
        }
        out.push_back(c);
    }
    return out;
}

std::optional<std::string> HttpRequest::param(std::string_view name) const {
    std::string_view rest = query;
    while (!rest.empty()) {
        const size_t amp = rest.find('&');
        std::string_view pair = rest.substr(0, amp);
        rest = amp == std::string_view::npos ? std::string_view() : rest.substr(amp + 1);
        const size_t eq = pair.find('=');
        auto key = decode(pair.substr(0, eq), true);
        // A key that cannot be decoded is passed over, and the search goes on with the next pair.
        if (!key || *key != name) continue;
        // The first match decides. For "a=1&b", b gives an empty string; a value with a broken
        // escape gives nothing, just like a missing name.
        return eq == std::string_view::npos ? std::optional<std::string>("") : decode(pair.substr(eq + 1), true);
    }
    return std::nullopt;
}

std::optional<std::string> HttpRequest::cookie(std::string_view name) const {
    for (const auto& [n, v] : headers) {
        if (n != "cookie") continue;
        std::string_view rest = v;
        while (!rest.empty()) {
            const size_t semi = rest.find(';');
            std::string_view pair = trim(rest.substr(0, semi));
            rest = semi == std::string_view::npos ? std::string_view() : rest.substr(semi + 1);
            const size_t eq = pair.find('=');
            // Splits at the first "=", so a value may contain more of them. The value is returned
            // as sent, without percent decoding.
            if (eq != std::string_view::npos && trim(pair.substr(0, eq)) == name) return std::string(trim(pair.substr(eq + 1)));
        }
    }
    return std::nullopt;
}

bool HttpRequest::keepAlive() const {
    for (const auto& [n, v] : headers) {
        if (n != "connection") continue;
        std::string_view rest = v;
        while (!rest.empty()) {
            const size_t comma = rest.find(',');
            std::string_view token = trim(rest.substr(0, comma));
            rest = comma == std::string_view::npos ? std::string_view() : rest.substr(comma + 1);
            if (equalsIgnoringCase(token, "close")) return false;
            if (equalsIgnoringCase(token, "keep-alive")) return true;
        }
    }
    return minorVersion >= 1;
}

} // namespace screen
