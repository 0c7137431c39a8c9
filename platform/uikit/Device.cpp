#include "Device.h"

#include "Constants.h"
#include "DeviceModel.h"

#include "foundation/Dictionary.h"
#include "foundation/PropertyList.h"
#include "foundation/String.h"

#include <charconv>
#include <vector>

namespace ui {

std::string Device::readVersion(const std::string& hostPath) {
    if (hostPath.empty()) return Device::defaultVersion;
    ns::PropertyList::Result r = ns::PropertyList::readFile(hostPath);
    auto dict = objc::cast<ns::Dictionary>(r.value);
    if (!dict) return Device::defaultVersion;
    Id v = dict->objectForKey("ProductVersion");
    // The type is checked first, so an integer ProductVersion of 14 gives the default and not
    // "14".
    if (!objc::cast<ns::String>(v) || ns::text(v).empty()) return Device::defaultVersion;
    return ns::text(v);
}

namespace {
// Dropping trailing zeros makes "14.0" and "14" the same list, {14}; "x.3" becomes {0, 3}.
std::vector<long long> components(const std::string& v) {
    std::vector<long long> out;
    size_t start = 0;
    // The bound includes v.size(), so an empty string or a trailing dot still yields a last, empty
    // part, which reads as 0.
    while (start <= v.size()) {
        size_t dot = v.find('.', start);
        if (dot == std::string::npos) dot = v.size();
        long long n = 0;
        auto [p, ec] = std::from_chars(v.data() + start, v.data() + dot, n);
        // The number must fill the whole part: "7b" counts as 0, and so does a value too large for
        // long long.
        out.push_back(ec == std::errc() && p == v.data() + dot ? n : 0);
        start = dot + 1;
    }
    while (!out.empty() && out.back() == 0) out.pop_back();
    return out;
}
} // namespace

Ref<Device> Device::current() {
    static Ref<Device> device = objc::make<Device>();
    return device;
}

std::string Device::systemVersion() const { return version_.value(); }

Id Device::systemVersionObject() const { return ns::str(systemVersion()); }

Id Device::model() const { return ns::str(DeviceModel::current().model); }

int64_t Device::userInterfaceIdiom() const {
    const int64_t modelIdiom =
        DeviceModel::current().idiom == DeviceModel::Idiom::pad ? UIUserInterfaceIdiomPad : UIUserInterfaceIdiomPhone;
    std::lock_guard lock(mutex_);
    return idiomForTesting_.value_or(modelIdiom);
}

void Device::setUserInterfaceIdiomForTesting(std::optional<int64_t> idiom) {
    std::lock_guard lock(mutex_);
    idiomForTesting_ = idiom;
}

int Device::compareVersions(const std::string& a, const std::string& b) {
    auto x = components(a), y = components(b);
    for (size_t i = 0; i < std::max(x.size(), y.size()); ++i) {
        // A missing part reads as 0, so "14" against "14.0.1" is decided at the third part, 0 < 1,
        // and gives -1.
        long long l = i < x.size() ? x[i] : 0, r = i < y.size() ? y[i] : 0;
        if (l != r) return l < r ? -1 : 1;
    }
    return 0;
}

void Device::registerClass() {
    objc::define<Device>("UIDevice", "NSObject")
        .classMethod<&Device::current>("currentDevice")
        .method<&Device::systemVersionObject>("systemVersion")
        .method("systemName", +[](objc::Object*, objc::Sel) -> Id { return ns::str("iOS"); })
        .method<&Device::model>("model")
        .method<&Device::userInterfaceIdiom>("userInterfaceIdiom");
}

} // namespace ui
