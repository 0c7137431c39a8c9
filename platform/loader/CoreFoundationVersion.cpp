/*
 * Turns a system version into a CoreFoundation number by parsing its first two components and
 * looking them up in a fixed table. ofDevice finds the version text, from the device's plist or a
 * default, and passes it to forSystemVersion, so both share the same parsing and fallback.
 */
#include "CoreFoundationVersion.h"

#include "foundation/DeviceRoot.h"
#include "foundation/Dictionary.h"
#include "foundation/PropertyList.h"
#include "foundation/String.h"

#include <array>
#include <charconv>

namespace loader {

namespace {

struct Release {
    int major, minor;
    double number;
};
// The releases' numbers, oldest first.
constexpr std::array<Release, 32> releases = {{
    {11, 0, 1443.00},   {11, 1, 1445.32},   {11, 2, 1450.14},   {11, 3, 1452.23},   {12, 0, 1556.00},
    {12, 1, 1560.10},   {12, 2, 1570.15},   {12, 3, 1575.13},   {12, 4, 1575.17},   {13, 0, 1665.15},
    {13, 1, 1671.101},  {13, 2, 1673.126},  {13, 3, 1674.102},  {13, 4, 1675.129},  {13, 5, 1676.104},
    {13, 6, 1677.104},  {14, 0, 1751.108},  {14, 2, 1770.106},  {14, 3, 1770.300},  {14, 4, 1774.101},
    {14, 5, 1775.118},  {14, 6, 1776.103},  {14, 7, 1777.103},  {14, 8, 1778.101},  {15, 0, 1854.00},
    {15, 1, 1855.105},  {15, 2, 1856.105},  {15, 4, 1858.112},  {15, 5, 1860.100},  {15, 6, 1863.00},
    {16, 0, 1946.10},   {17, 0, 2048.10},
}};

// Reads "major" or "major.minor" and ignores what follows a second dot: "14.4.1" gives 14 and 4,
// "15" gives 15 and 0. "14." and "14x" are rejected, and the sign checks are needed because
// from_chars accepts a minus.
bool parse(const std::string& v, int* major, int* minor) {
    const char* end = v.data() + v.size();
    auto [p, ec] = std::from_chars(v.data(), end, *major);
    if (ec != std::errc() || *major < 0) return false;
    *minor = 0;
    if (p == end) return true;
    if (*p != '.') return false;
    auto [q, ec2] = std::from_chars(p + 1, end, *minor);
    return ec2 == std::errc() && *minor >= 0 && (q == end || *q == '.');
}

} // namespace

double CoreFoundationVersion::forSystemVersion(const std::string& systemVersion) {
    int major = 0, minor = 0;
    if (!parse(systemVersion, &major, &minor)) return 0;
    double number = 0;
    // The last entry not above the version wins, which is why the table must stay in ascending
    // order. 14.1 has no entry and ends on 14.0's 1751.108; 10.3 passes none and leaves 0.
    for (const Release& r : releases)
        if (r.major < major || (r.major == major && r.minor <= minor)) number = r.number;
    return number;
}

double CoreFoundationVersion::ofDevice() {
    std::string version = "14.4.1";
    const std::string path = ns::DeviceRoot::resolve("/System/Library/CoreServices/SystemVersion.plist");
    if (!path.empty()) {
        auto dict = objc::cast<ns::Dictionary>(ns::PropertyList::readFile(path).value);
        const std::string product = dict ? ns::text(dict->objectForKey("ProductVersion")) : std::string();
        // Only an empty product text keeps the default. Text that is present but does not parse
        // replaces it and ends as 0.
        if (!product.empty()) version = product;
    }
    return forSystemVersion(version);
}

} // namespace loader
