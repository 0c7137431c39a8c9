/*
 * Prints byte runs as hex text, compares them by content, and registers their class with the
 * object runtime.
 */
#include "Data.h"

namespace ns {

std::string Data::description() const {
    static const char hex[] = "0123456789abcdef";
    std::string out = "{length = " + std::to_string(bytes_.size()) + ", bytes = 0x";
    for (unsigned char c : bytes_) {
        // High four bits first, so byte 0x1f prints as "1f"; with unsigned char the index stays
        // within 0 to 15.
        out.push_back(hex[c >> 4]);
        out.push_back(hex[c & 0xF]);
    }
    return out + "}";
}

bool Data::isEqual(const Object* other) const {
    auto* d = dynamic_cast<const Data*>(other);
    return d && d->bytes_ == bytes_;
}

Ref<Data> data(std::string bytes) { return objc::make<Data>(std::move(bytes)); }

void Data::registerClass() { objc::define<Data>("NSData", "NSObject").method<&Data::length>("length"); }

} // namespace ns
