#include "NotifyWait.h"

#include "foundation/UnixAddress.h"

#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <thread>

namespace sim {

namespace {
// Each wait has a socket of its own: a process may wait on several threads at once, and its
// notify centre's socket is named after the pid alone.
std::atomic<unsigned> lastWait{0};
} // namespace

NotifyWait::NotifyWait(const DeviceLayout& layout) {
    const std::string dir = layout.path("/var/run/notify");
    ::mkdir(layout.runDir().c_str(), 0755);
    if (::mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST) return;
    const std::string path = dir + "/" + std::to_string(::getpid()) + "-wait" + std::to_string(++lastWait) + ".sock";
    ns::UnixAddress addr(path);
    int s = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (s < 0) return;
    if (!addr.valid()) {
        ::close(s);
        return;
    }
    ::unlink(path.c_str()); // left by an earlier process with our pid
    // Only the umask keeps other users from the file that bind makes.
    const mode_t old = ::umask(077);
    const int rc = ::bind(s, addr.get(), addr.size());
    ::umask(old);
    if (rc != 0) {
        ::close(s);
        return;
    }
    fd_ = s;
    path_ = path;
}

NotifyWait::~NotifyWait() {
    if (fd_ < 0) return;
    ::close(fd_);
    ::unlink(path_.c_str());
}

void NotifyWait::waitForPost(Clock::time_point deadline, std::chrono::milliseconds longest) {
    const auto now = Clock::now();
    if (now >= deadline) return;
    const auto until = std::min(deadline, now + longest);
    if (fd_ < 0) {
        std::this_thread::sleep_until(until);
        return;
    }
    // Rounded up: a wait rounded down to 0 ms would spin until the deadline.
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(until - now).count();
    pollfd p{fd_, POLLIN, 0};
    if (::poll(&p, 1, static_cast<int>(left)) <= 0) return;
    // The names do not matter, only that something happened: drain them all.
    char buf[1025];
    while (::recv(fd_, buf, sizeof buf, MSG_DONTWAIT) >= 0) {
    }
}

} // namespace sim
