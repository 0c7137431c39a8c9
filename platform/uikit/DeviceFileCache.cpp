/*
 * Reduces a file's modification time to one number, with -2 for every failure, an absent file
 * included.
 */
#include "DeviceFileCache.h"

#include <filesystem>

namespace ui {

long long modificationStamp(const std::string& hostPath) {
    std::error_code ec;
    const auto t = std::filesystem::last_write_time(hostPath, ec);
    if (ec) return -2;
    return static_cast<long long>(t.time_since_epoch().count());
}

} // namespace ui
