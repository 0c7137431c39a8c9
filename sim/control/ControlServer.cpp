/*
 * Serves a process's control socket from its main run loop, with no thread of its own. Complete
 * lines read from connections become queued requests, and an eventfd wakes the loop to work
 * through the queue once no main-queue tasks are due. A handled request puts its reply back on the
 * same queue, so the reply leaves in a later round, after the tasks the handler caused have had
 * their turn. The shared state is held by the server, while the run loop's callbacks hold only
 * weak references to it, so a callback that outlives the server does nothing. Handlers are meant
 * to be registered before the server is started.
 */
#include "ControlServer.h"

#include "ControlProtocol.h"
#include "sim/device/Log.h"

#include "foundation/RunLoop.h"
#include "foundation/UnixAddress.h"
#include "objc/Exception.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <deque>
#include <map>
#include <set>
#include <stdexcept>

namespace sim {

using nlohmann::json;

namespace {

// The failure envelope, used for errors in a request and for errors thrown by its handler.
json refusal(const std::string& reason) { return json{{ControlProtocol::ok, false}, {ControlProtocol::error, reason}}; }

} // namespace

struct ControlServer::State : std::enable_shared_from_this<State> {
    // One accepted peer. The buffer keeps a partial line between reads, and a watch of 0 means the
    // run loop no longer watches the descriptor.
    struct Connection {
        int fd = -1;
        uint64_t watch = 0;
        std::string buffer;
        bool eof = false;    // the peer sent everything it will send
        bool closed = false;
    };
    // Holds its connection by shared_ptr, so the object outlives its removal from the set; the
    // closed flag then tells send() to drop the text.
    struct Item {
        std::shared_ptr<Connection> connection;
        bool isReply; // false: a request still to handle
        std::string text;
    };

    int listenFd = -1;
    int idleFd = -1; // readable while items wait for an idle moment of the run loop
    uint64_t listenWatch = 0;
    uint64_t idleWatch = 0;
    std::map<std::string, Handler> handlers;
    std::map<std::string, TextHandler> textHandlers;
    std::set<std::shared_ptr<Connection>> connections;
    std::deque<Item> waiting;
    // Meaningful only while busy is true: the moment the idle callback first found tasks due in
    // the present round.
    std::chrono::steady_clock::time_point busySince{};
    bool busy = false;

    // Handling is never held back longer than this by tasks that keep re-queueing themselves.
    static constexpr std::chrono::seconds maxWait{3};

    ~State() {
        auto& loop = ns::RunLoop::main();
        // A copy, because close() erases from the set that would otherwise be iterated.
        auto all = connections;
        for (auto& c : all) close(c);
        if (listenWatch) loop.unwatchFd(listenWatch);
        if (idleWatch) loop.unwatchFd(idleWatch);
        if (listenFd >= 0) ::close(listenFd);
        if (idleFd >= 0) ::close(idleFd);
    }

    void stopReading(Connection& c) {
        if (c.watch) ns::RunLoop::main().unwatchFd(c.watch);
        c.watch = 0;
    }

    // May be called repeatedly for one connection. The watch is removed before the descriptor is
    // closed, since the system may hand the same number to the next file opened.
    void close(const std::shared_ptr<Connection>& c) {
        if (c->closed) return;
        stopReading(*c);
        ::close(c->fd);
        c->closed = true;
        connections.erase(c);
    }

    bool hasWaiting(const std::shared_ptr<Connection>& c) const {
        for (const auto& item : waiting)
            if (item.connection == c) return true;
        return false;
    }

    // A peer may shut down its sending side right after its request and still expect the answer,
    // so end of input alone does not close the connection while items for it are queued.
    void closeWhenDone(const std::shared_ptr<Connection>& c) {
        if (c->eof && !hasWaiting(c)) close(c);
    }

    // Adds to the eventfd's counter, which keeps it readable until it is read. The write can be
    // ignored when it fails on a full counter, because the descriptor is readable then anyway.
    void signalIdleWork() {
        uint64_t one = 1;
        [[maybe_unused]] ssize_t n = ::write(idleFd, &one, sizeof one);
    }

    void accept() {
        // Takes the connections that are pending until the non-blocking accept has no more to
        // give.
        for (;;) {
            int fd = ::accept4(listenFd, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
            if (fd < 0) return;
            ucred cred{};
            socklen_t len = sizeof cred;
            // The kernel reports who connected. A peer with another user id is dropped before a
            // byte is read, and so is one whose credentials cannot be obtained.
            if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &len) != 0 || cred.uid != ::geteuid()) {
                Log::line("control: refused a peer of another user");
                ::close(fd);
                continue;
            }
            auto c = std::make_shared<Connection>();
            c->fd = fd;
            std::weak_ptr<State> weak = shared_from_this();
            std::weak_ptr<Connection> weakC = c;
            c->watch = ns::RunLoop::main().watchFd(fd, [weak, weakC](int) {
                auto s = weak.lock();
                auto conn = weakC.lock();
                if (s && conn) s->readFrom(conn);
            });
            if (c->watch == 0) {
                ::close(fd);
                continue;
            }
            connections.insert(c);
        }
    }

    void readFrom(const std::shared_ptr<Connection>& c) {
        if (c->closed) return;
        char buf[16384];
        for (;;) {
            ssize_t n = ::recv(c->fd, buf, sizeof buf, 0);
            if (n > 0) {
                c->buffer.append(buf, static_cast<size_t>(n));
                // The limit applies only while no full line is in the buffer, so it bounds an
                // endless line and not a batch of short ones. Closing here also drops replies
                // still queued for this connection.
                if (c->buffer.size() > maxRequestSize && c->buffer.find('\n') == std::string::npos) {
                    send(c, refusal("request too large").dump());
                    close(c);
                    return;
                }
                continue;
            }
            if (n < 0 && errno == EINTR) continue;
            if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) break;
            // End of input or an error: what came complete is still answered.
            c->eof = true;
            stopReading(*c);
            break;
        }
        size_t nl;
        while ((nl = c->buffer.find('\n')) != std::string::npos) {
            std::string line = c->buffer.substr(0, nl);
            c->buffer.erase(0, nl + 1);
            // Accepts lines ended by CR LF as well; lines left empty are skipped without a reply.
            if (!line.empty() && line.back() == '\r') line.pop_back();
            if (line.empty()) continue;
            waiting.push_back(Item{c, false, std::move(line)});
            signalIdleWork();
        }
        closeWhenDone(c);
    }

    // Runs whenever the eventfd is readable. Returning without reading it is how a round is put
    // off: the descriptor stays readable and the loop calls again.
    void onIdleFd() {
        auto& loop = ns::RunLoop::main();
        const auto now = std::chrono::steady_clock::now();
        if (loop.hasDueTasks()) {
            if (!busy) {
                busy = true;
                busySince = now;
            }
            if (now - busySince < maxWait) return; // the loop runs those tasks this turn; look again next turn
            Log::line("control: main-queue tasks keep coming; answering anyway");
        }
        // Starts a new wait for the next round. With tasks that never stop coming, a request can
        // be held about 3 seconds before it is handled and its reply about 3 more before it is
        // sent.
        busy = false;
        uint64_t count;
        [[maybe_unused]] ssize_t r = ::read(idleFd, &count, sizeof count);

        std::deque<Item> round;
        // Takes the queue as it stands, so the replies added below wait for the next round and do
        // not extend this one. Order is kept, so requests A and B from one peer are answered A,
        // then B.
        round.swap(waiting);
        for (auto& item : round) {
            if (item.isReply)
                send(item.connection, item.text);
            else
                waiting.push_back(Item{item.connection, true, handle(item.text)});
        }
        // Done after the whole round because the queue was swapped out. If a peer sent two
        // requests and ended its input, closing right after the first reply would find nothing
        // waiting and lose the second.
        for (auto& item : round) closeWhenDone(item.connection);
        if (!waiting.empty()) signalIdleWork();
    }

    // Turns one request line into one reply line. The request is known to be an object when a
    // handler gets it, and what a handler throws becomes a refusal, except for the exception
    // rethrown below.
    std::string handle(const std::string& line) {
        json reply;
        try {
            json request = json::parse(line);
            if (!request.is_object() || !request.contains(ControlProtocol::command) ||
                !request[ControlProtocol::command].is_string())
                throw std::runtime_error("a request is an object with a \"command\" string");
            const std::string command = request[ControlProtocol::command].get<std::string>();
            // Text handlers are looked up first, so they win if a command is registered as both.
            // Their result is placed in the envelope unparsed and must therefore be valid JSON
            // without a raw newline, which would end the reply early.
            if (auto text = textHandlers.find(command); text != textHandlers.end()) {
                std::string result = text->second(request);
                return "{\"" + std::string(ControlProtocol::ok) + "\":true,\"" + ControlProtocol::result + "\":" + result + "}";
            }
            auto it = handlers.find(command);
            if (it == handlers.end()) throw std::runtime_error("unknown command: " + command);
            reply = json{{ControlProtocol::ok, true}, {ControlProtocol::result, it->second(request)}};
        } catch (const json::exception& e) {
            reply = refusal(std::string("bad request: ") + e.what());
        } catch (const std::exception& e) {
            reply = refusal(e.what());
        } catch (const objc::Exception&) {
            throw; // raised by the input the command gave the process: uncaught, as on the platform
        } catch (...) {
            reply = refusal("the command failed");
        }
        // Written without indentation, so the reply stays on one line. Bytes that are not UTF-8
        // are replaced, because dump() would otherwise throw outside the try above.
        return reply.dump(-1, ' ', false, json::error_handler_t::replace);
    }

    // Replies are small and the peer is waiting for them; a peer that stops reading is dropped.
    void send(const std::shared_ptr<Connection>& c, std::string text) {
        if (c->closed) return;
        text += '\n';
        size_t done = 0;
        while (done < text.size()) {
            ssize_t n = ::send(c->fd, text.data() + done, text.size() - done, MSG_NOSIGNAL);
            if (n > 0) {
                done += static_cast<size_t>(n);
                continue;
            }
            if (n < 0 && errno == EINTR) continue;
            if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
                // Waits on the main thread for up to 5 seconds for room in the peer's socket, and
                // anew after each part that goes through. On a timeout or another error the
                // connection is closed.
                pollfd p{c->fd, POLLOUT, 0};
                if (::poll(&p, 1, 5000) > 0) continue;
            }
            close(c);
            return;
        }
    }
};

// Binds and listens but answers nothing yet: peers that connect before start() wait in the listen
// backlog. If a step throws, the state's destructor closes the descriptors opened so far.
ControlServer::ControlServer(std::string socketPath) : path_(std::move(socketPath)), state_(std::make_shared<State>()) {
    ns::UnixAddress addr(path_);
    if (!addr.valid()) throw std::runtime_error("control socket path unusable: " + path_);
    state_->listenFd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (state_->listenFd < 0) throw std::runtime_error(std::string("socket: ") + std::strerror(errno));
    ::unlink(path_.c_str());
    // bind() creates the socket file with permissions cut by the umask, so 077 leaves it to its
    // owner alone. The umask belongs to the whole process and is put back at once, with bind's
    // errno saved first.
    const mode_t old = ::umask(077);
    int rc = ::bind(state_->listenFd, addr.get(), addr.size());
    const int err = errno;
    ::umask(old);
    if (rc != 0) throw std::runtime_error("cannot bind " + path_ + ": " + std::strerror(err));
    if (::listen(state_->listenFd, 16) != 0)
        throw std::runtime_error("cannot listen on " + path_ + ": " + std::strerror(errno));
    state_->idleFd = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    if (state_->idleFd < 0) throw std::runtime_error(std::string("eventfd: ") + std::strerror(errno));
}

ControlServer::~ControlServer() {
    state_.reset();
    ::unlink(path_.c_str());
}

// Registering a command again replaces its earlier handler.
void ControlServer::on(const std::string& command, Handler handler) { state_->handlers[command] = std::move(handler); }

void ControlServer::onText(const std::string& command, TextHandler handler) { state_->textHandlers[command] = std::move(handler); }

void ControlServer::start() {
    auto& loop = ns::RunLoop::main();
    // The callbacks take a strong reference only for the length of one call. A strong capture
    // would keep the state alive through its own watches, and its destructor, which removes them,
    // would not run.
    std::weak_ptr<State> weak = state_;
    state_->listenWatch = loop.watchFd(state_->listenFd, [weak](int) {
        if (auto s = weak.lock()) s->accept();
    });
    state_->idleWatch = loop.watchFd(state_->idleFd, [weak](int) {
        if (auto s = weak.lock()) s->onIdleFd();
    });
    if (state_->listenWatch == 0 || state_->idleWatch == 0)
        throw std::runtime_error("cannot watch the control socket on the run loop");
}

// The exception thrown for a missing or non-string member reaches the peer as a refusal through
// handle(), so handlers can use this without checks of their own.
std::string ControlServer::stringArgument(const nlohmann::json& request, const char* name) {
    auto it = request.find(name);
    if (it == request.end() || !it->is_string())
        throw std::invalid_argument(std::string("the request needs a string \"") + name + "\"");
    return it->get<std::string>();
}

} // namespace sim
