#pragma once
// The Darwin notify centre: notifications that are names only, posted by any process of the
// device and delivered to every process of the device that observes the name, on that
// process's main queue (its main run loop must run for them to arrive). Several posts of one
// name in quick succession may arrive as one, as on the platform.
//
// Mechanism: each observing process binds a unix datagram socket at
// <root>/var/run/notify/<pid>.sock (directory mode 0700, socket 0600); a post sends the name to
// every socket there. A socket that no process reads any more is removed by the next post that
// finds it. Only datagrams from processes of this process's own user are accepted. Without a
// device root, posts reach only this process's own observers.
//
// The CoreFoundation functions below are the surface the deliverables use; the C++ class is
// for the platform's other layers. Thread-safe; callbacks run on the main thread.
#include "objc/objc.h"

#include <cstdint>
#include <functional>
#include <string>

namespace ns {

using objc::Id;

class NotifyCenter {
public:
    using Callback = std::function<void(const std::string& name)>;
    static constexpr size_t maxNameLength = 1024;

    // The process's centre; lives until the process ends.
    static NotifyCenter& darwin();

    // Calls cb on the main thread for each delivery of the name. Returns a token (never 0), or 0
    // when the name is empty or too long. When the device's notify socket cannot be made, the
    // observer still receives this process's own posts, and a message goes to the system log.
    uint64_t addObserver(std::string name, Callback cb);
    void removeObserver(uint64_t token);

    // Sends the name to every observing process of the device, this one included. False for an
    // empty or too long name, or when no process could be reached and this one does not observe
    // it (nobody listened: not an error on the platform, but useful to tests).
    bool post(const std::string& name);

    // The host path of the notify directory; empty without a device root.
    static std::string directory();

    NotifyCenter(const NotifyCenter&) = delete;
    NotifyCenter& operator=(const NotifyCenter&) = delete;

private:
    NotifyCenter() = default;
    struct State;
    State& state();
};

// CoreFoundation's names for the Darwin centre.
using CFNotificationCenterRef = NotifyCenter*;

CFNotificationCenterRef CFNotificationCenterGetDarwinNotifyCenter();
// The object and user info must be none: Darwin notifications carry a name only (the platform
// ignores them too). A name that is not a string posts nothing.
void CFNotificationCenterPostNotification(CFNotificationCenterRef center, Id name, Id object, Id userInfo,
                                          bool deliverImmediately);

} // namespace ns
