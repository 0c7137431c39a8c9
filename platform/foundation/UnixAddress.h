#pragma once
// A unix-socket address for a host path of any length. Paths longer than sun_path are reached
// through their directory: the directory is opened and the address names the socket through
// /proc/self/fd/<n>/, which stays short. The object keeps that directory open while it lives.
// Used by the notify centre and by the device's control sockets (simdevice builds it in).
#include <string>
#include <sys/socket.h>
#include <sys/un.h>

namespace ns {

class UnixAddress {
public:
    explicit UnixAddress(const std::string& path);
    ~UnixAddress();
    UnixAddress(const UnixAddress&) = delete;
    UnixAddress& operator=(const UnixAddress&) = delete;

    // False when the directory of a long path cannot be opened.
    bool valid() const noexcept { return valid_; }
    const sockaddr* get() const noexcept { return reinterpret_cast<const sockaddr*>(&addr_); }
    socklen_t size() const noexcept { return sizeof addr_; }

private:
    sockaddr_un addr_{};
    int dirFd_ = -1;
    bool valid_ = false;
};

} // namespace ns
