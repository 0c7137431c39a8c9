#include "KeptCopy.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>

namespace ns {

std::string KeptCopy::keep(const std::string& path, const std::string& suffix, std::string* error) {
    for (int n = 0; n <= maxCopies; ++n) {
        const std::string aside = path + suffix + (n == 0 ? "" : "." + std::to_string(n));
        int rc = ::renameat2(AT_FDCWD, path.c_str(), AT_FDCWD, aside.c_str(), RENAME_NOREPLACE);
        if (rc != 0 && errno == EINVAL) { // a file system without the flag: look first
            struct stat st{};
            if (::lstat(aside.c_str(), &st) == 0) continue;
            rc = ::rename(path.c_str(), aside.c_str());
        }
        if (rc == 0) return aside;
        if (errno != EEXIST) {
            if (error) *error = "cannot keep unreadable " + path + " as " + aside + ": " + std::strerror(errno);
            return {};
        }
    }
    if (error)
        *error = "cannot keep unreadable " + path + ": " + path + suffix + " and .1 to ." + std::to_string(maxCopies) +
                 " are all taken";
    return {};
}

} // namespace ns
