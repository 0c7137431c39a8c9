/*
 * Carries one request to a process's control socket and brings back one reply. A new connection is
 * opened for the exchange, the request goes out as one JSON line, and the reply is read up to its
 * newline. The reply is then either parsed and stripped of its envelope or, for text, cut out of
 * it unparsed. Failures become a ControlError whose flag separates a process that gave no usable
 * answer from one that refused. The overloads taking a device layout find the socket by process
 * name and put that name into the error, and the readiness wait is built on the same call with a
 * ping.
 */
#include "ControlClient.h"

#include "ControlProtocol.h"
#include "sim/device/DeviceProcesses.h"
#include "sim/device/NotifyWait.h"

#include "foundation/UnixAddress.h"

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace sim {

using nlohmann::json;
using Clock = std::chrono::steady_clock;

namespace {

// Closes the descriptor on every way out of a scope, including the throws in exchange(). A
// negative value means no connection and is left alone. Copying one would close the same
// descriptor twice.
struct Fd {
    int fd;
    ~Fd() {
        if (fd >= 0) ::close(fd);
    }
};

// Also serves as a marker: call() for a named process compares an error's text with this one to
// tell an absent process from a silent one, so the text must reach it unchanged.
constexpr const char* notRunning = "nothing listens on its socket";

// Returns a connected descriptor that the caller must close, or -1 with the reason in *error.
int connectTo(const std::string& path, std::string* error) {
    ns::UnixAddress addr(path);
    if (!addr.valid()) {
        *error = "unusable socket path " + path;
        return -1;
    }
    int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        *error = std::string("socket: ") + std::strerror(errno);
        return -1;
    }
    if (::connect(fd, addr.get(), addr.size()) != 0) {
        // No socket, or one a process that ended left behind: nothing runs there.
        if (errno == ECONNREFUSED || errno == ENOENT) *error = notRunning;
        else *error = "cannot connect to " + path + ": " + std::strerror(errno);
        ::close(fd);
        return -1;
    }
    return fd;
}

// Clamped at 0 because poll() takes a negative timeout as "wait forever"; with 0 it only looks
// once at what has already arrived.
int remainingMs(Clock::time_point deadline) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return left < 0 ? 0 : static_cast<int>(left);
}

} // namespace

bool ControlClient::reachable(const std::string& socketPath) {
    std::string error;
    Fd fd{connectTo(socketPath, &error)};
    return fd.fd >= 0;
}

namespace {

// Sends the request and returns the reply's line.
std::string exchange(const std::string& socketPath, const json& request, std::chrono::milliseconds timeout) {
    // One deadline covers the whole reply, so a process that sends it in small pieces does not get
    // a fresh timeout for each piece.
    const auto deadline = Clock::now() + timeout;
    std::string error;
    Fd fd{connectTo(socketPath, &error)};
    if (fd.fd < 0) throw ControlError(error, true);

    const std::string line = request.dump() + "\n";
    size_t done = 0;
    while (done < line.size()) {
        // send() may take only part of a long line, so the loop goes on from what was taken.
        // MSG_NOSIGNAL turns a peer that has closed into an error here instead of a SIGPIPE that
        // would end this process.
        ssize_t n = ::send(fd.fd, line.data() + done, line.size() - done, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) throw ControlError(std::string("cannot send the request: ") + std::strerror(errno), true);
        done += static_cast<size_t>(n);
    }

    std::string reply;
    char buf[16384];
    // Each pass searches first and reads only if no newline was found. If the first read brings
    // 16384 bytes without one, the next search starts at offset 16384, so a large reply is scanned
    // once rather than again after every read.
    for (size_t searched = 0;;) {
        const auto nl = reply.find('\n', searched); // only in what came since the last look
        if (nl != std::string::npos) {
            reply.resize(nl);
            break;
        }
        searched = reply.size();
        pollfd p{fd.fd, POLLIN, 0};
        int ready = ::poll(&p, 1, remainingMs(deadline));
        if (ready < 0 && errno == EINTR) continue;
        if (ready == 0) throw ControlError("no answer from " + socketPath + " in time", true);
        ssize_t n = ::recv(fd.fd, buf, sizeof buf, 0);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) throw ControlError(std::string("cannot read the answer: ") + std::strerror(errno), true);
        if (n == 0) throw ControlError("the process closed its control socket without answering", true);
        reply.append(buf, static_cast<size_t>(n));
    }
    return reply;
}

// Parsing is told not to throw, so garbage comes back as a discarded value and is reported as
// unavailable, like no answer at all. A well-formed reply whose ok is false is a refusal and is
// thrown with the flag false.
json unwrap(const std::string& socketPath, const std::string& reply) {
    json parsed = json::parse(reply, nullptr, false);
    if (parsed.is_discarded() || !parsed.is_object() || !parsed.contains(ControlProtocol::ok) ||
        !parsed[ControlProtocol::ok].is_boolean())
        throw ControlError("malformed answer from " + socketPath, true);
    if (parsed[ControlProtocol::ok] != true) {
        // A refusal without an error member yields null here, which the next line turns into the
        // general message.
        const json& reason = parsed[ControlProtocol::error];
        throw ControlError(reason.is_string() ? reason.get<std::string>() : std::string("the command failed"), false);
    }
    return parsed.contains(ControlProtocol::result) ? parsed[ControlProtocol::result] : json(nullptr);
}

// Throws ControlError(unavailable) for the process, as the caller names it.
template <class Call> auto asProcess(const std::string& process, Call&& call) {
    try {
        return call();
    } catch (const ControlError& e) {
        if (!e.unavailable()) throw;
        throw ControlError(process + " is not answering: " + e.what(), true);
    }
}

} // namespace

json ControlClient::call(const std::string& socketPath, const json& request, std::chrono::milliseconds timeout) {
    return unwrap(socketPath, exchange(socketPath, request, timeout));
}

std::string ControlClient::callText(const std::string& socketPath, const json& request, std::chrono::milliseconds timeout) {
    std::string reply = exchange(socketPath, request, timeout);
    // A successful text reply is {"ok":true,"result":<text>}, as ControlServer::onText writes it.
    const std::string head = "{\"" + std::string(ControlProtocol::ok) + "\":true,\"" + ControlProtocol::result + "\":";
    // With the member names "ok" and "result" the head is 20 characters long, so
    // {"ok":true,"result":[]} (23 characters) gives substr(20, 2), the text []. The closing brace
    // belongs to the envelope and is dropped.
    if (reply.size() > head.size() && reply.compare(0, head.size(), head) == 0 && reply.back() == '}')
        return reply.substr(head.size(), reply.size() - head.size() - 1);
    // Any other reply takes the parsing path: a refusal or garbage throws from unwrap(), and a
    // success written with other spacing or member order is written out again as one line.
    return unwrap(socketPath, reply).dump(-1, ' ', false, json::error_handler_t::replace);
}

std::string ControlClient::callText(const DeviceLayout& layout, const std::string& process, const json& request,
                                    std::chrono::milliseconds timeout) {
    return asProcess(process, [&] { return callText(layout.socketFile(process), request, timeout); });
}

json ControlClient::call(const DeviceLayout& layout, const std::string& process, const json& request,
                         std::chrono::milliseconds timeout) {
    try {
        return call(layout.socketFile(process), request, timeout);
    } catch (const ControlError& e) {
        if (!e.unavailable()) throw;
        // A missing or abandoned socket is told apart from a process that is there but does not
        // answer. Refusals were rethrown above unchanged, since the process did answer.
        if (std::string(e.what()) == notRunning) throw ControlError(process + " is not running", true);
        throw ControlError(process + " is not answering: " + e.what(), true);
    }
}

pid_t ControlClient::waitUntilReady(const DeviceLayout& layout, const std::string& process,
                                    std::chrono::milliseconds timeout, pid_t previous,
                                    const std::function<void()>& beforeEachTry) {
    // A process answers once its main run loop runs; its pid in the answer tells it from the
    // process that had the socket before it (a pid file may still name one that is ending).
    constexpr std::chrono::milliseconds pingTimeout{5000};
    const auto deadline = Clock::now() + timeout;
    const DeviceProcesses processes(layout);
    // A process posts that it is ready once its socket listens: the wait sleeps until a post.
    NotifyWait watch(layout);
    for (;;) {
        // Called outside the try below, so what it throws ends the wait.
        if (beforeEachTry) beforeEachTry();
        const pid_t pid = processes.runningPid(process);
        if (pid != 0 && pid != previous) {
            try {
                const json result =
                    call(layout.socketFile(process), ControlProtocol::request(ControlProtocol::Command::ping), pingTimeout);
                // An answer with another pid comes from a process other than the one the pid file
                // names, so it does not count. A pid of the wrong type throws a json::exception,
                // which is caught like a failed ping and means "not ready yet".
                if (result.is_object() && result.value(ControlProtocol::Result::pid, 0) == pid) return pid;
            } catch (const ControlError&) {
            } catch (const json::exception&) {
            }
        }
        // Checked after the try, so even a timeout of 0 makes one attempt. A ping has its own 5
        // seconds, so one begun shortly before the deadline can end after it.
        if (Clock::now() >= deadline) return 0;
        watch.waitForPost(deadline);
    }
}

} // namespace sim
