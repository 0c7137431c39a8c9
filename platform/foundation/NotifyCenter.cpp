#include "NotifyCenter.h"

#include "DeviceRoot.h"
#include "Log.h"
#include "RunLoop.h"
#include "String.h"
#include "UnixAddress.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

namespace ns {

namespace {

bool validName(const std::string& name) { return !name.empty() && name.size() <= NotifyCenter::maxNameLength; }

} // namespace

struct NotifyCenter::State {
    std::mutex mutex;
    uint64_t nextToken = 1;
    std::map<uint64_t, std::pair<std::string, Callback>> observers;
    int fd = -1;
    uint64_t watch = 0;
    std::string socketPath;
    std::string root; // the device root the socket was made for
    bool socketFailed = false;

    // Caller holds the mutex.
    void openSocketLocked() {
        if (fd >= 0 && root != DeviceRoot::root()) {
            // The process moved to another device root (tests do): follow it there.
            RunLoop::main().unwatchFd(watch);
            ::close(fd);
            ::unlink(socketPath.c_str());
            fd = -1;
            socketFailed = false;
        }
        if (fd >= 0 || socketFailed) return;
        const std::string dir = NotifyCenter::directory();
        if (dir.empty()) return; // no device: local delivery only
        ::mkdir(DeviceRoot::resolve("/var/run").c_str(), 0755);
        if (::mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST) {
            fail("cannot make " + dir + ": " + std::strerror(errno));
            return;
        }
        socketPath = dir + "/" + std::to_string(::getpid()) + ".sock";
        UnixAddress addr(socketPath);
        int s = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        if (s < 0 || !addr.valid()) {
            if (s >= 0) ::close(s);
            fail("cannot make a notify socket at " + socketPath);
            return;
        }
        ::unlink(socketPath.c_str()); // left by an earlier process with our pid
        // The socket file is made by bind itself, so only the umask can keep other users from
        // writing to it between its creation and any chmod.
        const mode_t old = ::umask(077);
        const int rc = ::bind(s, addr.get(), addr.size());
        ::umask(old);
        // Each datagram then carries its sender's credentials, which receive checks.
        int on = 1;
        if (rc != 0 || ::setsockopt(s, SOL_SOCKET, SO_PASSCRED, &on, sizeof on) != 0) {
            fail("cannot bind " + socketPath + ": " + std::strerror(errno));
            ::close(s);
            return;
        }
        fd = s;
        root = DeviceRoot::root();
        watch = RunLoop::main().watchFd(fd, [this](int readable) { receive(readable); });
    }

    void fail(const std::string& why) {
        socketFailed = true;
        NSLog("notify: %s; only this process's own posts will arrive", why);
    }

    void receive(int s) {
        for (;;) {
            char buf[NotifyCenter::maxNameLength + 1];
            char control[CMSG_SPACE(sizeof(ucred))];
            iovec iov{buf, sizeof buf};
            msghdr msg{};
            msg.msg_iov = &iov;
            msg.msg_iovlen = 1;
            msg.msg_control = control;
            msg.msg_controllen = sizeof control;
            ssize_t n = ::recvmsg(s, &msg, MSG_DONTWAIT);
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) return;
            bool sameUser = false;
            for (cmsghdr* c = CMSG_FIRSTHDR(&msg); c; c = CMSG_NXTHDR(&msg, c))
                if (c->cmsg_level == SOL_SOCKET && c->cmsg_type == SCM_CREDENTIALS) {
                    ucred cred;
                    std::memcpy(&cred, CMSG_DATA(c), sizeof cred);
                    sameUser = cred.uid == ::geteuid();
                }
            // Posts from another user are not this device's, whatever the socket's permissions
            // let through. A truncated datagram was longer than any name, so cutting it
            // down must not turn it into one.
            if (!sameUser || (msg.msg_flags & MSG_TRUNC) || n == 0) continue;
            deliver(std::string(buf, static_cast<size_t>(n)));
        }
    }

    // On the main thread. Callbacks run without the lock, so they may add or remove observers.
    void deliver(const std::string& name) {
        std::vector<Callback> due;
        {
            std::lock_guard<std::mutex> lock(mutex);
            for (auto& [token, entry] : observers)
                if (entry.first == name) due.push_back(entry.second);
        }
        for (auto& cb : due) cb(name);
    }

    bool observesLocked(const std::string& name) const {
        for (auto& [token, entry] : observers)
            if (entry.first == name) return true;
        return false;
    }
};

NotifyCenter& NotifyCenter::darwin() {
    static NotifyCenter* center = new NotifyCenter(); // lives until the process ends
    return *center;
}

NotifyCenter::State& NotifyCenter::state() {
    // Never destroyed, like the centre: the main run loop may deliver to it while the process exits.
    static State* s = new State();
    return *s;
}

std::string NotifyCenter::directory() {
    if (DeviceRoot::root().empty()) return {};
    return DeviceRoot::resolve("/var/run/notify");
}

uint64_t NotifyCenter::addObserver(std::string name, Callback cb) {
    if (!validName(name) || !cb) return 0;
    State& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.openSocketLocked();
    uint64_t token = s.nextToken++;
    s.observers[token] = {std::move(name), std::move(cb)};
    return token;
}

void NotifyCenter::removeObserver(uint64_t token) {
    State& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.observers.erase(token);
}

bool NotifyCenter::post(const std::string& name) {
    if (!validName(name)) return false;
    State& s = state();
    bool selfObserves = false;
    bool selfReachable = false;
    {
        std::lock_guard<std::mutex> lock(s.mutex);
        selfObserves = s.observesLocked(name);
        selfReachable = s.fd >= 0 && s.root == DeviceRoot::root();
    }
    bool reached = false;
    const std::string dir = directory();
    if (!dir.empty()) {
        if (DIR* d = ::opendir(dir.c_str())) {
            int out = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
            while (dirent* e = ::readdir(d)) {
                std::string file = e->d_name;
                if (file.size() < 6 || file.compare(file.size() - 5, 5, ".sock") != 0) continue;
                const std::string path = dir + "/" + file;
                UnixAddress addr(path);
                if (out < 0 || !addr.valid()) continue;
                // A process that has stopped reading must not stall the poster: a full queue drops
                // the post, as Darwin notifications may be dropped or coalesced.
                ssize_t n = ::sendto(out, name.data(), name.size(), MSG_DONTWAIT | MSG_NOSIGNAL, addr.get(), addr.size());
                if (n == static_cast<ssize_t>(name.size())) reached = true;
                else if (n < 0 && errno == ECONNREFUSED) ::unlink(path.c_str()); // nobody reads it any more
                // EAGAIN: that process has a backlog of posts; one of them stands for this one.
            }
            if (out >= 0) ::close(out);
            ::closedir(d);
        }
    }
    if (selfObserves && !selfReachable) {
        // Our own observers when the device's sockets cannot carry it (no device, no socket).
        RunLoop::main().async([name] { darwin().state().deliver(name); });
        reached = true;
    }
    return reached;
}

// CoreFoundation surface.

CFNotificationCenterRef CFNotificationCenterGetDarwinNotifyCenter() { return &NotifyCenter::darwin(); }

void CFNotificationCenterPostNotification(CFNotificationCenterRef center, Id name, Id, Id, bool) {
    if (!center || !objc::cast<String>(name)) return;
    center->post(text(name));
}

} // namespace ns
