#pragma once
// NSDate: a moment as the platform stores it, seconds since 2001-01-01T00:00:00Z as a double,
// so any year (and fractions of a second) survives a property list's round trip.
#include "objc/objc.h"

#include <string>

namespace ns {

using objc::Id;
using objc::Ref;

class Date : public objc::Object {
public:
    static void registerClass();
    static constexpr double secondsFrom1970To2001 = 978307200.0;

    Date() = default;
    explicit Date(double sinceReferenceDate) : seconds_(sinceReferenceDate) {}

    double timeIntervalSinceReferenceDate() const noexcept { return seconds_; }
    double timeIntervalSince1970() const noexcept { return seconds_ + secondsFrom1970To2001; }
    // "2199-01-01 00:00:00 +0000", as the platform describes a date; whole seconds.
    std::string description() const override;
    bool isEqual(const Object* other) const override;
    size_t hash() const override { return std::hash<double>{}(seconds_); }

private:
    double seconds_ = 0;
};

Ref<Date> date(double sinceReferenceDate);

} // namespace ns
