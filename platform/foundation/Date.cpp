/*
 * Turns seconds counted from 2001 into calendar text in UTC, and compares, builds and registers
 * dates. The description moves the count to 1970, floors it to whole seconds and splits it into
 * days and a rest within the day; civilFromDays then turns the days into year, month and day.
 */
#include "Date.h"

#include <cmath>
#include <cstdint>
#include <cstdio>

namespace ns {

namespace {
// Days since 1970-01-01 to a proleptic Gregorian date, for any year (no time_t range limits).
void civilFromDays(int64_t z, int64_t& y, unsigned& m, unsigned& d) {
    // Day zero moves to 0000-03-01, which puts a leap day last in its year. For 1970-01-01, z
    // becomes 719468: era 4, doe 135080, yoe 369, doy 306, mp 10, and so month 1, day 1.
    z += 719468;
    // An era is 400 years, or 146097 days. Subtracting 146096 first makes the division round down
    // for negative z, so doe stays within 0 to 146096.
    const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const auto doe = static_cast<unsigned>(z - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    y = static_cast<int64_t>(yoe) + era * 400;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    d = doy - (153 * mp + 2) / 5 + 1;
    m = mp < 10 ? mp + 3 : mp - 9;
    // January and February close a year that began in March, so they belong to the next calendar
    // year: 1969 becomes 1970 in the example above.
    y += m <= 2;
}
} // namespace

std::string Date::description() const {
    const double since1970 = std::floor(timeIntervalSince1970());
    // Beyond some 292 billion years the seconds no longer fit an integer; nothing real is there.
    if (!std::isfinite(since1970) || std::fabs(since1970) > 9e18) return "(invalid date)";
    const auto total = static_cast<int64_t>(since1970);
    int64_t days = total / 86400, rest = total % 86400;
    // Division truncates toward zero: one second before 1970 gives days 0 and rest -1, which
    // become -1 and 86399, or 23:59:59 on the day before.
    if (rest < 0) rest += 86400, --days;
    int64_t y = 0;
    unsigned m = 0, d = 0;
    civilFromDays(days, y, m, d);
    char buf[64];
    std::snprintf(buf, sizeof buf, "%04lld-%02u-%02u %02lld:%02lld:%02lld +0000", static_cast<long long>(y), m, d,
                  static_cast<long long>(rest / 3600), static_cast<long long>(rest / 60 % 60),
                  static_cast<long long>(rest % 60));
    return buf;
}

bool Date::isEqual(const Object* other) const {
    auto* d = dynamic_cast<const Date*>(other);
    return d && d->seconds_ == seconds_;
}

Ref<Date> date(double sinceReferenceDate) { return objc::make<Date>(sinceReferenceDate); }

void Date::registerClass() {
    objc::define<Date>("NSDate", "NSObject")
        .method<&Date::timeIntervalSinceReferenceDate>("timeIntervalSinceReferenceDate")
        .method<&Date::timeIntervalSince1970>("timeIntervalSince1970")
        .classMethod("dateWithTimeIntervalSinceReferenceDate:",
                     +[](objc::Object*, objc::Sel, double s) -> Id { return date(s); });
}

} // namespace ns
