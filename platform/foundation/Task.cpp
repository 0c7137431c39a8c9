#include "Task.h"

#include "Array.h"
#include "DeviceRoot.h"
#include "String.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <thread>

extern char** environ;

namespace ns {

Id Task::launchPath() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return launchPath_;
}

void Task::setLaunchPath(Id path) {
    std::lock_guard<std::mutex> lock(mutex_);
    launchPath_ = std::move(path);
}

Id Task::arguments() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return arguments_;
}

void Task::setArguments(Id arguments) {
    std::lock_guard<std::mutex> lock(mutex_);
    arguments_ = std::move(arguments);
}

void Task::launch() {
    std::unique_lock<std::mutex> lock(mutex_);
    auto refuse = [&](std::string reason) {
        lock.unlock();
        objc::Exception::raise(objc::NSInvalidArgumentException, std::move(reason));
    };
    const std::string where = "*** -[NSConcreteTask launchWithDictionary:error:]: ";
    if (launched_) refuse(where + "task already launched");
    if (!objc::cast<String>(launchPath_)) refuse(where + "launch path not set");
    const std::string devicePath = text(launchPath_);
    const std::string hostPath = DeviceRoot::resolve(devicePath);
    struct stat st{};
    // A path the device root refuses (relative, climbing out) is one that is not there.
    if (devicePath.empty() || devicePath[0] != '/' || hostPath.empty() || ::stat(hostPath.c_str(), &st) != 0 ||
        !S_ISREG(st.st_mode) || ::access(hostPath.c_str(), X_OK) != 0)
        refuse("launch path not accessible");

    // The program sees its name on the device, never the host path the device root hides.
    std::vector<std::string> argv{devicePath.substr(devicePath.rfind('/') + 1)};
    if (arguments_) {
        auto list = objc::cast<Array>(arguments_);
        if (!list) refuse(where + "arguments are not an array: " + arguments_->description());
        for (const Id& a : list->items()) {
            if (!objc::cast<String>(a)) refuse(where + "an argument is not a string: " + a->description());
            argv.push_back(text(a));
        }
    }
    std::vector<char*> args;
    for (auto& a : argv) args.push_back(a.data());
    args.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // No input, and none of this process's descriptors (notify sockets, run-loop pipes, lock
    // files) beyond standard output and error: a task that outlives us must not keep them open.
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addclosefrom_np(&actions, 3);
    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    sigset_t none, all;
    sigemptyset(&none);
    sigfillset(&all);
    // The child starts with no blocked signals and default dispositions, whatever this process set.
    posix_spawnattr_setsigmask(&attr, &none);
    posix_spawnattr_setsigdefault(&attr, &all);
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    pid_t pid = 0;
    const int rc = ::posix_spawn(&pid, hostPath.c_str(), &actions, &attr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attr);
    if (rc != 0) refuse("Couldn't posix_spawn: error " + std::to_string(rc));

    launched_ = true;
    pid_ = pid;
    {
        std::lock_guard<std::mutex> g(shared_->mutex);
        shared_->running = true;
    }
    // The reaper owns only the shared record, so the task object may go before its process.
    std::thread([pid, shared = shared_] {
        int status = 0;
        while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {}
        std::lock_guard<std::mutex> g(shared->mutex);
        shared->running = false;
        shared->status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        shared->ended.notify_all();
    }).detach();
}

bool Task::isRunning() const {
    std::lock_guard<std::mutex> g(shared_->mutex);
    return shared_->running;
}

int64_t Task::processIdentifier() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return pid_;
}

int64_t Task::terminationStatus() const {
    std::lock_guard<std::mutex> g(shared_->mutex);
    return shared_->status;
}

void Task::waitUntilExit() const {
    std::unique_lock<std::mutex> g(shared_->mutex);
    shared_->ended.wait(g, [&] { return !shared_->running; });
}

using objc::Object;
using objc::Sel;

void Task::registerClass() {
    objc::define<Task>("NSTask", "NSObject")
        .property<&Task::launchPath, &Task::setLaunchPath>("launchPath")
        .property<&Task::arguments, &Task::setArguments>("arguments")
        .method<&Task::launch>("launch")
        .method<&Task::isRunning>("isRunning")
        .method<&Task::processIdentifier>("processIdentifier")
        .method<&Task::terminationStatus>("terminationStatus")
        .method<&Task::waitUntilExit>("waitUntilExit");
}

} // namespace ns
