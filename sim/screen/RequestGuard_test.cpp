#include "RequestGuard.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

using screen::RequestGuard;

namespace {

struct Case {
    const char* bound;
    const char* method;
    const char* host;
    std::optional<const char*> origin;
    bool allowed;
};

class RequestGuardCases : public testing::TestWithParam<Case> {};

TEST_P(RequestGuardCases, DecidesByHostAndOrigin) {
    const Case& c = GetParam();
    RequestGuard guard(c.bound, 8420);
    std::optional<std::string_view> origin;
    if (c.origin) origin = *c.origin;
    auto refusal = guard.refusal(c.method, c.host, origin);
    EXPECT_EQ(!refusal.has_value(), c.allowed)
        << c.method << " Host " << c.host << " Origin " << (c.origin ? *c.origin : "(none)") << ": "
        << refusal.value_or("allowed");
}

INSTANTIATE_TEST_SUITE_P(
    Requests, RequestGuardCases,
    testing::Values(
        // The page's own requests.
        Case{"127.0.0.1", "GET", "127.0.0.1:8420", std::nullopt, true},
        Case{"127.0.0.1", "POST", "127.0.0.1:8420", "http://127.0.0.1:8420", true},
        Case{"127.0.0.1", "POST", "localhost:8420", "http://localhost:8420", true},
        Case{"127.0.0.1", "GET", "LOCALHOST:8420", std::nullopt, true},
        Case{"127.0.0.1", "GET", "[::1]:8420", std::nullopt, true},
        // DNS rebinding: another name that resolves to us.
        Case{"127.0.0.1", "GET", "evil.example:8420", std::nullopt, false},
        Case{"127.0.0.1", "GET", "127.0.0.1.nip.example:8420", std::nullopt, false},
        // Another port, or no port at all, is another server.
        Case{"127.0.0.1", "GET", "127.0.0.1:8421", std::nullopt, false},
        Case{"127.0.0.1", "GET", "127.0.0.1", std::nullopt, false},
        // Malformed Host headers.
        Case{"127.0.0.1", "GET", "", std::nullopt, false},
        Case{"127.0.0.1", "GET", "127.0.0.1:8420:1", std::nullopt, false},
        Case{"127.0.0.1", "GET", "127.0.0.1:84x0", std::nullopt, false},
        Case{"127.0.0.1", "GET", ":8420", std::nullopt, false},
        // Pages of other sites, and origins that only look like ours.
        Case{"127.0.0.1", "POST", "127.0.0.1:8420", "http://evil.example", false},
        Case{"127.0.0.1", "POST", "127.0.0.1:8420", "null", false},
        Case{"127.0.0.1", "GET", "127.0.0.1:8420", "http://evil.example", false},
        Case{"127.0.0.1", "POST", "127.0.0.1:8420", "https://127.0.0.1:8420", false},
        Case{"127.0.0.1", "POST", "127.0.0.1:8420", "http://127.0.0.1:8420@evil.example", false},
        Case{"127.0.0.1", "POST", "127.0.0.1:8420", "http://127.0.0.1:8420/x", false},
        Case{"127.0.0.1", "POST", "127.0.0.1:8420", "http://127.0.0.1:9999", false},
        // A change without an origin is no request of our page.
        Case{"127.0.0.1", "POST", "127.0.0.1:8420", std::nullopt, false},
        // Bound to every address: IP literals are ours, names are not.
        Case{"0.0.0.0", "GET", "192.0.2.7:8420", std::nullopt, true},
        Case{"0.0.0.0", "POST", "192.0.2.7:8420", "http://192.0.2.7:8420", true},
        Case{"0.0.0.0", "GET", "evil.example:8420", std::nullopt, false},
        // Bound to one other address: only that one.
        Case{"192.0.2.7", "GET", "192.0.2.7:8420", std::nullopt, true},
        Case{"192.0.2.7", "GET", "localhost:8420", std::nullopt, false},
        Case{"::1", "GET", "[::1]:8420", std::nullopt, true}));

} // namespace
