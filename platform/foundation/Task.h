#pragma once
// NSTask: starts a program of the device as a separate process. The launch path is a device
// path, resolved under the device root; the program runs with the arguments as given (no shell
// ever sees them), this process's environment, standard input from /dev/null, standard output
// and error shared with this process (its log), and no other inherited descriptor. `launch`
// returns at once; the child is reaped when it ends, so it never lingers as a zombie.
//
// Registered as "NSTask" with init/new, launchPath, setLaunchPath:, arguments, setArguments:,
// launch, isRunning, processIdentifier, terminationStatus, waitUntilExit.
//
// A launch that cannot happen (no launch path, one the device root refuses, no such program,
// arguments that are not strings, launched twice) starts nothing and raises
// NSInvalidArgumentException (objc::Exception), as the platform's does; a caller that must not
// end its process for it catches it. Thread-safe.
#include "objc/objc.h"

#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <sys/types.h>
#include <vector>

namespace ns {

using objc::Id;
using objc::Ref;

class Task : public objc::Object {
public:
    static void registerClass();
    Id launchPath() const;
    void setLaunchPath(Id path);
    Id arguments() const;
    // Every element must be a string; otherwise the launch is refused.
    void setArguments(Id arguments);

    // Starts the process, or raises.
    void launch();
    bool isRunning() const;
    int64_t processIdentifier() const;
    // The exit status once it ended (128 + signal when a signal ended it); 0 before.
    int64_t terminationStatus() const;
    void waitUntilExit() const;

private:
    struct Shared {
        std::mutex mutex;
        std::condition_variable ended;
        bool running = false;
        int status = 0;
    };
    mutable std::mutex mutex_;
    Id launchPath_;
    Id arguments_;
    pid_t pid_ = 0;
    bool launched_ = false;
    std::shared_ptr<Shared> shared_ = std::make_shared<Shared>();
};

} // namespace ns
