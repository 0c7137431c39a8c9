/*
 * Turns a path into a sockaddr_un, going through an open directory when the path and its
 * terminating NUL would not fit in sun_path.
 */
#include "UnixAddress.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstring>

namespace ns {

UnixAddress::UnixAddress(const std::string& path) {
    addr_.sun_family = AF_UNIX;
    std::string name = path;
    if (path.size() >= sizeof addr_.sun_path) {
        const auto slash = path.rfind('/');
        if (slash == std::string::npos) return;
        const std::string dir = slash == 0 ? "/" : path.substr(0, slash);
        dirFd_ = ::open(dir.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
        if (dirFd_ < 0) return;
        name = "/proc/self/fd/" + std::to_string(dirFd_) + path.substr(slash);
        // A last component that is itself too long still fails here, leaving valid_ false and
        // dirFd_ for the destructor.
        if (name.size() >= sizeof addr_.sun_path) return;
    }
    std::memcpy(addr_.sun_path, name.c_str(), name.size() + 1);
    valid_ = true;
}

UnixAddress::~UnixAddress() {
    if (dirFd_ >= 0) ::close(dirFd_);
}

} // namespace ns
