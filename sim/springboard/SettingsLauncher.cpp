/*
 * Finds the Settings process or spawns one, then records its pid and leaves a detached thread to
 * wait for its end. The caller gets the pid without waiting for the app.
 */
#include "SettingsLauncher.h"

#include "sim/control/ControlProtocol.h"
#include "sim/device/DeviceProcesses.h"
#include "sim/device/Log.h"
#include "sim/device/PidFile.h"
#include "sim/device/Spawn.h"

#include <sys/wait.h>

#include <cerrno>
#include <stdexcept>
#include <thread>

namespace sim {

pid_t SettingsLauncher::launch(const DeviceLayout& layout) {
    const char* const processName = ControlProtocol::Process::settings;
    DeviceProcesses procs(layout);
    if (pid_t running = procs.runningPid(processName)) return running;

    SpawnOptions o;
    o.executable = layout.executablePath(processName);
    o.args = {processName};
    o.env = Spawn::environmentWithRoot(layout.root());
    o.workingDir = layout.root();
    o.logFile = layout.logFile(processName);
    o.dieWithParent = true;
    std::string error;
    const pid_t pid = Spawn::child(o, &error);
    if (pid < 0) throw std::runtime_error("cannot start the Settings app: " + error);
    const std::string pidFile = layout.pidFile(processName);
    // Written before the waiting thread starts, so an app that ends at once still has its file
    // removed.
    PidFile::write(pidFile, pid);
    Log::line("started the Settings app (pid " + std::to_string(pid) + ")");
    // Reaped here, not by whoever else waits for children: only this pid.
    std::thread([pid, pidFile] {
        int status = 0;
        // A signal can interrupt the wait; only then is it tried again.
        while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {}
        // If the file already names a later launch, say 200 when 100 ended, it is left alone.
        if (PidFile::read(pidFile) == pid) PidFile::remove(pidFile);
    }).detach();
    return pid;
}

} // namespace sim
