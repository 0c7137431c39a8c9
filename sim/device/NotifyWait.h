#pragma once
// A wait for the device's processes that sleeps until one of them posts a Darwin notification,
// instead of polling: each process posts ControlProtocol::processReady once its control socket
// listens (see DeviceProcess), after what it announced before (backboardd's screen address).
// It joins the device's notify centre the way an observer does (a datagram socket of its own in
// <root>/var/run/notify, see ns::NotifyCenter) but reads no names: any post wakes it, and the
// caller looks again at what it waits for.
//
// Make it first, then look at what is awaited, then wait: a post that comes in between still
// wakes the wait.
#include "DeviceLayout.h"

#include <chrono>
#include <string>

namespace sim {

class NotifyWait {
public:
    using Clock = std::chrono::steady_clock;

    explicit NotifyWait(const DeviceLayout& layout);
    ~NotifyWait(); // the socket and its file go
    NotifyWait(const NotifyWait&) = delete;
    NotifyWait& operator=(const NotifyWait&) = delete;

    // Returns once a post arrived, the deadline passed, or `longest` went by, whichever comes
    // first: some changes post nothing (a process killed, a lock taken), so a caller looks again
    // now and then however quiet the device is. Without a socket (none could be made) it sleeps.
    void waitForPost(Clock::time_point deadline, std::chrono::milliseconds longest = std::chrono::milliseconds(50));

private:
    int fd_ = -1;
    std::string path_;
};

} // namespace sim
