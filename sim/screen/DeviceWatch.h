#pragma once
// How backboardd's screen learns that the device changed, without looking again and again: the
// processes' notifications that their screen changed (ControlProtocol::screenChanged), and the
// end of the SpringBoard and Settings app it last saw (a process killed outright says nothing).
// Each marks the session's part to be asked again.
//
// Lives on backboardd's main run loop: construct, start and stop on the main thread, before and
// after it runs. watchProcesses may be called from any thread.
#include "ScreenSession.h"

#include <memory>
#include <sys/types.h>

namespace screen {

class DeviceWatch {
public:
    explicit DeviceWatch(ScreenSession& session);
    ~DeviceWatch();
    DeviceWatch(const DeviceWatch&) = delete;
    DeviceWatch& operator=(const DeviceWatch&) = delete;

    void start();
    void stop();
    // The processes whose end to watch for (0: none); replaces the ones before.
    void watchProcesses(pid_t home, pid_t settings);

private:
    struct State;
    std::shared_ptr<State> state_;
};

} // namespace screen
