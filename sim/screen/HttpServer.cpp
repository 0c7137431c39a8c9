/*
 * Serves HTTP with one I/O thread that owns the connections through epoll and a pool of workers
 * that run the handler. Received bytes go through onReadable() and process() to the parser and the
 * gate, then as a job to a worker; the response comes back through the done list and an eventfd,
 * and answer() and flush() send it. Afterwards the connection reads again, lingers or closes.
 * Streams stay open and are asked for more on the I/O thread. The two threads' worlds meet in
 * mutex-guarded queues and a few atomics, with connections named by id. The order of calls is
 * bind(), start(), stop().
 */
#include "HttpServer.h"

#include <nlohmann/json.hpp>

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <list>
#include <mutex>
#include <set>
#include <stdexcept>
#include <thread>
#include <unordered_map>
#include <unordered_set>

namespace screen {

namespace {

using Clock = std::chrono::steady_clock;
// Stands for no deadline; setDeadline() keeps it out of the ordered set, so it never shapes the
// epoll timeout.
constexpr Clock::time_point never = Clock::time_point::max();
// epoll events carry these ids instead of pointers. Connections count up from 16 and do not reuse
// an id, so they cannot collide with the two fixed ones, and a late event for a closed connection
// finds nothing.
constexpr uint64_t listenId = 1, wakeId = 2, firstConnectionId = 16;
constexpr size_t readChunk = 16 * 1024;
// The listening socket is level-triggered, so connections beyond this share are reported again on
// the next turn, after others had theirs.
constexpr size_t acceptsPerTurn = 64;
constexpr size_t maxStreamInput = 64 * 1024; // what a stream's client may send before it is dropped
// With 16 KiB per read, a draining connection gets at most 256 KiB of attention in one turn.
constexpr size_t drainRounds = 16;
constexpr std::chrono::milliseconds drainTime{1000};

const char* reasonPhrase(int status) {
    switch (status) {
    case 200: return "OK";
    case 204: return "No Content";
    case 303: return "See Other";
    case 304: return "Not Modified";
    case 400: return "Bad Request";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    case 405: return "Method Not Allowed";
    case 409: return "Conflict";
    case 413: return "Content Too Large";
    case 414: return "URI Too Long";
    case 415: return "Unsupported Media Type";
    case 431: return "Request Header Fields Too Large";
    case 500: return "Internal Server Error";
    case 501: return "Not Implemented";
    case 503: return "Service Unavailable";
    case 505: return "HTTP Version Not Supported";
    default: return "Unknown";
    }
}

// The text leaves out the port, so connections from one address share a key in pendingByClient. An
// address family other than the two handled gives an empty string.
std::string peerName(const sockaddr_storage& addr) {
    char text[INET6_ADDRSTRLEN] = "";
    if (addr.ss_family == AF_INET)
        ::inet_ntop(AF_INET, &reinterpret_cast<const sockaddr_in&>(addr).sin_addr, text, sizeof text);
    else if (addr.ss_family == AF_INET6)
        ::inet_ntop(AF_INET6, &reinterpret_cast<const sockaddr_in6&>(addr).sin6_addr, text, sizeof text);
    return text;
}

} // namespace

HttpResponse HttpServer::error(int status, const std::string& reason) {
    HttpResponse r;
    r.status = status;
    // The replace handler swaps invalid UTF-8 for a replacement character; the default one would
    // make dump() throw.
    r.text(nlohmann::json{{"ok", false}, {"error", reason}}.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace),
           "application/json");
    r.headers.emplace_back("Cache-Control", "no-store");
    r.close = true;
    return r;
}

// The threads hold a plain reference to this object, so they must be joined before it is
// destroyed, which stop() sees to. Unless marked as shared, its members belong to the I/O thread
// once start() has run.
struct HttpServer::State {
    // Draining: answered and closing, reading what the client still sends for a moment, so that
    // closing with its unread bytes does not reset the connection before it read the answer.
    enum class Phase { Reading, Working, Writing, Streaming, Draining };
    // Destroyed by close(), after which a reference to it dangles. Code that calls something able
    // to close it must either return at once or look its id up again.
    struct Connection {
        uint64_t id;
        int fd;
        std::string peer;
        Phase phase = Phase::Reading;
        std::string in;
        HttpRequestParser parser;
        bool fresh = true;            // no request has come yet
        bool inBody = false;          // the current request's head is complete, its body is awaited
        bool headOnly = false;        // the request a worker answers is a HEAD
        bool dropsInput = false;      // refused: what else it sends is read and dropped
        std::deque<Piece> out;
        // Bytes of the front piece already sent. The piece itself is shared and immutable, so a
        // partial send is remembered here.
        size_t outOffset = 0;
        bool closeAfter = false;
        std::shared_ptr<HttpStream> stream;
        size_t streamInput = 0;
        // Mirrors this connection's entry in deadlines and must be changed through setDeadline()
        // only, or the old entry could no longer be found.
        Clock::time_point deadline = never;
        // The event mask last given to epoll, so watch() can skip a system call that would change
        // nothing.
        uint32_t interest = 0;
        std::list<uint64_t>::iterator clientPending, allPending; // valid while Reading

        Connection(uint64_t id, int fd, std::string peer, HttpRequestParser::Limits limits)
            : id(id), fd(fd), peer(std::move(peer)), parser(limits) {}
    };
    // Names the connection by id because it may close while the job waits or runs; the result is
    // then dropped in drainDone().
    struct Job {
        uint64_t connection;
        HttpRequest request;
    };

    Options options;
    Gate gate;
    Handler handler;

    int listenFd = -1, epollFd = -1, wakeFd = -1;
    bool listenPaused = false;
    std::thread io;
    std::vector<std::thread> workers;
    std::atomic<bool> stopping{false};
    std::atomic<bool> streamsWoken{false};
    bool stopped = false;

    // The I/O thread's own.
    uint64_t nextId = firstConnectionId;
    std::unordered_map<uint64_t, std::unique_ptr<Connection>> connections;
    // Ordered by time, so the first entry decides how long epoll may sleep. The id in the pair
    // keeps connections with the same deadline apart.
    std::set<std::pair<Clock::time_point, uint64_t>> deadlines;
    // Connections in the Reading phase by address, appended as they enter it, so the front has
    // waited longest and is the first to give way.
    std::unordered_map<std::string, std::list<uint64_t>> pendingByClient;
    std::list<uint64_t> pendingAll;
    std::unordered_set<uint64_t> streams;

    // Shared with the workers.
    std::mutex jobsMutex;
    std::condition_variable jobsReady;
    std::deque<Job> jobs;
    std::mutex doneMutex;
    std::vector<std::pair<uint64_t, HttpResponse>> done;

    // Copies of the container sizes, since counts() may run on another thread and must not touch
    // the containers.
    std::atomic<size_t> connectionCount{0}, streamCount{0};

    State(Options o, Gate g, Handler h) : options(std::move(o)), gate(std::move(g)), handler(std::move(h)) {}

    ~State() {
        for (int fd : {listenFd, epollFd, wakeFd})
            if (fd >= 0) ::close(fd);
    }

    // An eventfd adds up its writes, so several wakes may be seen as one. The I/O thread therefore
    // takes all finished responses at each wake, not one.
    void wake() {
        uint64_t one = 1;
        [[maybe_unused]] ssize_t n = ::write(wakeFd, &one, sizeof one);
    }

    // A mask of 0 silences reading and writing, but epoll still reports errors and hang-ups.
    void watch(Connection& c, uint32_t events) {
        if (c.interest == events) return;
        epoll_event ev{};
        ev.events = events;
        ev.data.u64 = c.id;
        ::epoll_ctl(epollFd, EPOLL_CTL_MOD, c.fd, &ev);
        c.interest = events;
    }

    void setDeadline(Connection& c, Clock::time_point at) {
        // The old entry is found by the old time, so it must go before c.deadline is overwritten.
        if (c.deadline != never) deadlines.erase({c.deadline, c.id});
        c.deadline = at;
        if (at != never) deadlines.insert({at, c.id});
    }

    // The list positions are kept in the connection so that leaveReading() can erase them without
    // a search; list iterators survive changes to other entries. Entering twice without leaving
    // would strand the first entries.
    void enterReading(Connection& c, Clock::time_point deadline) {
        c.phase = Phase::Reading;
        c.inBody = false;
        auto& mine = pendingByClient[c.peer];
        c.clientPending = mine.insert(mine.end(), c.id);
        c.allPending = pendingAll.insert(pendingAll.end(), c.id);
        setDeadline(c, deadline);
        watch(c, EPOLLIN | EPOLLRDHUP);
    }

    // Must run before the phase changes, since the phase tells whether the stored positions are
    // valid, and the caller must change the phase right after, or a second call would erase them
    // again. Empty per-address lists are removed so that the map does not keep old addresses.
    void leaveReading(Connection& c) {
        if (c.phase != Phase::Reading) return;
        auto it = pendingByClient.find(c.peer);
        it->second.erase(c.clientPending);
        if (it->second.empty()) pendingByClient.erase(it);
        pendingAll.erase(c.allPending);
    }

    // id is taken by value because callers pass the front of a list or set from which this call
    // erases that very entry. An unknown id is ignored.
    void close(uint64_t id) {
        auto it = connections.find(id);
        if (it == connections.end()) return;
        Connection& c = *it->second;
        leaveReading(c);
        setDeadline(c, never);
        streams.erase(id);
        ::epoll_ctl(epollFd, EPOLL_CTL_DEL, c.fd, nullptr);
        ::close(c.fd);
        connections.erase(it);
        connectionCount = connections.size();
        streamCount = streams.size();
        // A descriptor has just become free, so accepting can resume if acceptSome() had paused
        // it.
        if (listenPaused) {
            epoll_event ev{};
            ev.events = EPOLLIN;
            ev.data.u64 = listenId;
            ::epoll_ctl(epollFd, EPOLL_CTL_MOD, listenFd, &ev);
            listenPaused = false;
        }
    }

    void acceptSome() {
        for (size_t i = 0; i < acceptsPerTurn; ++i) {
            sockaddr_storage addr{};
            socklen_t len = sizeof addr;
            int fd = ::accept4(listenFd, reinterpret_cast<sockaddr*>(&addr), &len, SOCK_NONBLOCK | SOCK_CLOEXEC);
            if (fd < 0) {
                if (errno == EMFILE || errno == ENFILE || errno == ENOBUFS || errno == ENOMEM) {
                    // Out of descriptors: wait for a connection to close rather than spin on the socket.
                    epoll_event ev{};
                    ev.events = 0;
                    ev.data.u64 = listenId;
                    ::epoll_ctl(epollFd, EPOLL_CTL_MOD, listenFd, &ev);
                    listenPaused = true;
                }
                return;
            }
            std::string peer = peerName(addr);
            // Room first: the address's oldest waiting connection, then anyone's, gives way.
            if (auto mine = pendingByClient.find(peer);
                mine != pendingByClient.end() && mine->second.size() >= options.maxPendingPerClient)
                close(mine->second.front());
            if (connections.size() >= options.maxConnections) {
                // Every connection is working, writing, streaming or draining, and none of those
                // is given up for a newcomer, so the newcomer is dropped.
                if (pendingAll.empty()) {
                    ::close(fd);
                    continue;
                }
                close(pendingAll.front());
            }
            int yes = 1;
            ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &yes, sizeof yes);
            const uint64_t id = nextId++;
            auto c = std::make_unique<Connection>(id, fd, std::move(peer), options.limits);
            epoll_event ev{};
            // Matches the initial interest of 0 in Connection; enterReading() then sets the real
            // mask through watch().
            ev.events = 0;
            ev.data.u64 = id;
            if (::epoll_ctl(epollFd, EPOLL_CTL_ADD, fd, &ev) != 0) {
                ::close(fd);
                continue;
            }
            Connection& conn = *c;
            connections.emplace(id, std::move(c));
            connectionCount = connections.size();
            enterReading(conn, Clock::now() + options.headerTimeout);
        }
    }

    // A stream gets no Content-Length, so only the end of the connection can mark its end. For a
    // HEAD request the length is still that of the body left out.
    std::string head(const HttpResponse& r, bool close, bool isStream) const {
        std::string h = "HTTP/1.1 " + std::to_string(r.status) + " " + reasonPhrase(r.status) + "\r\n";
        if (!r.contentType.empty()) h += "Content-Type: " + r.contentType + "\r\n";
        if (!isStream) h += "Content-Length: " + std::to_string(r.bodySize()) + "\r\n";
        for (const auto& [name, value] : r.headers) h += name + ": " + value + "\r\n";
        h += close ? "Connection: close\r\n\r\n" : "Connection: keep-alive\r\n\r\n";
        return h;
    }

    // Queues the answer on the connection and starts sending it.
    void answer(Connection& c, HttpResponse r, bool headOnly, bool keepAlive) {
        leaveReading(c);
        // The refusal replaces the whole response, including its stream, so isStream below comes
        // out false and the error is sent as an ordinary answer.
        if (r.stream && streams.size() >= options.maxStreams)
            r = error(503, "too many open streams; close another page of this screen");
        const bool isStream = r.stream != nullptr;
        c.closeAfter = isStream || r.close || !keepAlive;
        c.out.push_back(piece(head(r, c.closeAfter, isStream)));
        if (!headOnly)
            for (Piece& p : r.body) c.out.push_back(std::move(p));
        // A HEAD for a stream gets just the head and takes the ordinary path, so it does not count
        // against maxStreams.
        if (isStream && !headOnly) {
            c.phase = Phase::Streaming;
            c.stream = std::move(r.stream);
            streams.insert(c.id);
            streamCount = streams.size();
        } else {
            c.phase = Phase::Writing;
        }
        setDeadline(c, Clock::now() + options.writeTimeout);
        // Must stay last: flush() may close the connection and destroy c.
        flush(c.id);
    }

    // Parses what the connection has received; hands a complete request on.
    void process(Connection& c) {
        // Taken before parse(), because the deadline below must be set once, at the first bytes of
        // a new request, and not at each read.
        const bool began = c.parser.started();
        HttpRequestParser::Progress p = c.parser.parse(c.in);
        if (p == HttpRequestParser::Progress::NeedMore) {
            const auto now = Clock::now();
            // A kept-alive connection that begins a request has headerTimeout for its head, as a
            // new one has from its opening; then bodyTimeout for the body.
            if (!began && c.parser.started() && !c.fresh) setDeadline(c, now + options.headerTimeout);
            // inBody makes this happen once per request, so a client that sends its body in small
            // portions does not gain time with each of them.
            if (c.parser.awaitingBody() && !c.inBody) {
                c.inBody = true;
                setDeadline(c, now + options.bodyTimeout);
            }
            return;
        }
        if (p == HttpRequestParser::Progress::Failed) {
            const auto& e = c.parser.error();
            c.in.clear();
            // Tells flush() to linger after the answer even though the buffer was just emptied.
            c.dropsInput = true;
            answer(c, error(e.status, e.reason), false, false);
            return;
        }
        HttpRequest request = c.parser.takeRequest();
        // Comes after takeRequest(), since reset() replaces the stored request. Bytes of a
        // following request remain in c.in.
        c.parser.reset();
        c.fresh = false;
        const bool headOnly = request.method == "HEAD";
        const bool keepAlive = request.keepAlive();
        // Runs on the I/O thread before anything is queued, so a slow gate would hold up all
        // connections.
        if (auto refused = gate(request)) {
            refused->close = true;
            answer(c, std::move(*refused), headOnly, false);
            return;
        }
        {
            std::lock_guard lock(jobsMutex);
            if (jobs.size() >= options.maxQueued) {
                // The mutex is held here. With keepAlive false, flush() can only wait, linger or
                // close; it does not come back to process(), which would lock the mutex a second
                // time.
                answer(c, error(503, "the screen is busy; try again"), headOnly, false);
                return;
            }
            leaveReading(c);
            c.phase = Phase::Working;
            c.closeAfter = !keepAlive;
            c.headOnly = headOnly;
            // The handler's time is not limited by a deadline. Reading is switched off as well, so
            // further input waits in the socket until the answer is sent.
            setDeadline(c, never);
            watch(c, 0);
            jobs.push_back(Job{c.id, std::move(request)});
        }
        jobsReady.notify_one();
    }

    void onReadable(Connection& c) {
        char buf[readChunk];
        if (c.phase == Phase::Streaming) {
            for (;;) {
                ssize_t n = ::recv(c.fd, buf, sizeof buf, 0);
                if (n > 0) {
                    // What a stream's client sends is counted over the stream's whole life and
                    // thrown away. Reading it is still needed, because a result of 0 shows that
                    // the client has gone.
                    c.streamInput += static_cast<size_t>(n);
                    if (c.streamInput > maxStreamInput) return close(c.id);
                    continue;
                }
                if (n < 0 && errno == EINTR) continue;
                if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return;
                return close(c.id);
            }
        }
        if (c.phase == Phase::Draining) {
            // Until drainTime is up or the client stops; a turn's share at a time, so that a
            // client that floods cannot keep the others waiting.
            for (size_t round = 0; round < drainRounds; ++round) {
                ssize_t n = ::recv(c.fd, buf, sizeof buf, 0);
                if (n > 0) continue;
                if (n < 0 && errno == EINTR) continue;
                if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return;
                return close(c.id);
            }
            return;
        }
        if (c.phase != Phase::Reading) return;
        // Kept apart because process() may destroy c, and the lookup after it needs the id.
        const uint64_t id = c.id;
        for (;;) {
            ssize_t n = ::recv(c.fd, buf, sizeof buf, 0);
            if (n > 0) {
                c.in.append(buf, static_cast<size_t>(n));
                process(c);
                // An answer may have closed the connection; a complete request stops reading.
                auto it = connections.find(id);
                if (it == connections.end() || it->second->phase != Phase::Reading) return;
                continue;
            }
            if (n < 0 && errno == EINTR) continue;
            if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return;
            return close(id);
        }
    }

    // Sends what is queued; when all went, a stream is asked for more and an answer ends.
    void flush(uint64_t id) {
        auto it = connections.find(id);
        if (it == connections.end()) return;
        Connection& c = *it->second;
        for (;;) {
            while (!c.out.empty()) {
                const std::string& p = *c.out.front();
                // Also skips an empty piece, so send() is not called with a length of 0.
                if (c.outOffset >= p.size()) {
                    c.out.pop_front();
                    c.outOffset = 0;
                    continue;
                }
                ssize_t n = ::send(c.fd, p.data() + c.outOffset, p.size() - c.outOffset, MSG_NOSIGNAL | MSG_DONTWAIT);
                if (n > 0) {
                    c.outOffset += static_cast<size_t>(n);
                    // Each successful send renews the deadline, so writeTimeout limits a stall and
                    // not the whole transfer.
                    setDeadline(c, Clock::now() + options.writeTimeout);
                    continue;
                }
                if (n < 0 && errno == EINTR) continue;
                if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
                    // A stream keeps its input events while it waits to write, so that a client's
                    // departure is noticed; an ordinary answer waits for room only.
                    watch(c, c.phase == Phase::Streaming ? EPOLLIN | EPOLLRDHUP | EPOLLOUT : EPOLLOUT);
                    return;
                }
                return close(id);
            }
            if (c.phase == Phase::Streaming) {
                // Asked only when the queue is empty, so a slow client does not pile up pieces;
                // the stream decides what is current when its turn comes.
                std::vector<Piece> more = c.stream->next();
                if (!more.empty()) {
                    for (Piece& p : more) c.out.push_back(std::move(p));
                    continue;
                }
                // A quiet stream may stay open without limit. The next flush() that sends
                // something sets a deadline again.
                setDeadline(c, never);
                watch(c, EPOLLIN | EPOLLRDHUP);
                return;
            }
            if (c.closeAfter) {
                // Unread or dropped input suggests that more may be on its way, so the connection
                // drains first; otherwise it can close at once.
                if (!c.in.empty() || c.parser.started() || c.dropsInput) return linger(c);
                return close(id);
            }
            enterReading(c, Clock::now() + options.idleTimeout);
            // These bytes have already left the socket, so epoll would not report them. The
            // nesting ends here: process() either queues a job or gives an answer that closes.
            if (!c.in.empty()) process(c); // a request that came right behind the last one
            return;
        }
    }

    void linger(Connection& c) {
        ::shutdown(c.fd, SHUT_WR);
        c.phase = Phase::Draining;
        c.streamInput = 0;
        // Set once and not renewed by further input, so draining ends after 1000 ms at the latest
        // plus the current turn.
        setDeadline(c, Clock::now() + drainTime);
        watch(c, EPOLLIN | EPOLLRDHUP);
    }

    void drainDone() {
        std::vector<std::pair<uint64_t, HttpResponse>> batch;
        {
            std::lock_guard lock(doneMutex);
            // Swapping empties the shared list in one step, so workers do not wait for the mutex
            // while answers are sent.
            batch.swap(done);
        }
        for (auto& [id, response] : batch) {
            auto it = connections.find(id);
            if (it == connections.end()) continue; // the client went meanwhile
            Connection& c = *it->second;
            // process() stored the client's wish in closeAfter before the job was queued; answer()
            // sets it anew from the response.
            answer(c, std::move(response), c.headOnly, !c.closeAfter);
        }
    }

    void pumpStreams() {
        // Works on a copy, since flush() may close a stream and erase it from the set.
        std::vector<uint64_t> ids(streams.begin(), streams.end());
        for (uint64_t id : ids) {
            auto it = connections.find(id);
            // A stream with pieces still queued is skipped: once they are sent, flush() asks it
            // for more anyway.
            if (it != connections.end() && it->second->out.empty()) flush(id);
        }
    }

    // close() removes the entry it is given, so the loop moves on to the next earliest deadline
    // and ends at the first one still ahead.
    void expire() {
        const auto now = Clock::now();
        while (!deadlines.empty() && deadlines.begin()->first <= now) close(deadlines.begin()->second);
    }

    void runIo() {
        epoll_event events[256];
        while (!stopping) {
            int timeout = -1;
            if (!deadlines.empty()) {
                // Rounded up: with 0.4 ms left, rounding down would give 0 and make the loop spin
                // until the deadline came.
                auto left = std::chrono::ceil<std::chrono::milliseconds>(deadlines.begin()->first - Clock::now()).count();
                timeout = left <= 0 ? 0 : static_cast<int>(std::min<long long>(left, INT_MAX));
            }
            int n = ::epoll_wait(epollFd, events, 256, timeout);
            // An interrupted wait returns -1, so the event loop below is skipped and only expire()
            // runs.
            if (n < 0 && errno != EINTR) break;
            for (int i = 0; i < n; ++i) {
                const uint64_t id = events[i].data.u64;
                if (id == listenId) {
                    acceptSome();
                } else if (id == wakeId) {
                    uint64_t count;
                    // Reading resets the counter and comes before drainDone(), so a response added
                    // after the batch was taken raises a new wake.
                    [[maybe_unused]] ssize_t r = ::read(wakeFd, &count, sizeof count);
                    drainDone();
                    if (streamsWoken.exchange(false)) pumpStreams();
                } else {
                    auto it = connections.find(id);
                    // An earlier event of the same batch may have closed this connection, for
                    // instance to make room for a new one.
                    if (it == connections.end()) continue;
                    Connection& c = *it->second;
                    if (events[i].events & EPOLLERR) {
                        close(id);
                        continue;
                    }
                    if (events[i].events & (EPOLLIN | EPOLLRDHUP | EPOLLHUP)) {
                        if (c.phase == Phase::Working) { // the client hung up while its answer is made
                            close(id);
                            continue;
                        }
                        onReadable(c);
                    }
                    // onReadable() may have closed the connection, so the id is checked again and
                    // c is not used.
                    if ((events[i].events & EPOLLOUT) && connections.count(id)) flush(id);
                }
            }
            expire();
        }
        for (auto& [id, c] : connections) ::close(c->fd);
        connections.clear();
        connectionCount = 0;
        streamCount = 0;
    }

    // Takes one job at a time and stores its response before waking the I/O thread. The handler
    // runs outside both locks and may run in several workers at once, so what it shares must be
    // guarded by its owner.
    void runWorker() {
        for (;;) {
            Job job;
            {
                std::unique_lock lock(jobsMutex);
                jobsReady.wait(lock, [&] { return stopping || !jobs.empty(); });
                // Tested before the queue, so jobs still waiting at shutdown are left undone.
                if (stopping) return;
                job = std::move(jobs.front());
                jobs.pop_front();
            }
            HttpResponse response;
            try {
                response = handler(job.request);
            } catch (const std::exception& e) {
                response = error(500, "the screen server could not answer this request");
            }
            {
                std::lock_guard lock(doneMutex);
                done.emplace_back(job.connection, std::move(response));
            }
            wake();
        }
    }
};

HttpServer::HttpServer(Options options, Gate gate, Handler handler)
    : state_(std::make_unique<State>(std::move(options), std::move(gate), std::move(handler))) {}

HttpServer::~HttpServer() { stop(); }

// Tries the resolved addresses in order and keeps the first that both binds and listens. Returns
// the port actually bound, which for port 0 is the one the system picked.
int HttpServer::bind(const std::string& host, int port) {
    State& s = *state_;
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    // Apart from localhost, the host must be a numeric address, so no name lookup takes place for
    // it.
    hints.ai_flags = AI_NUMERICSERV | AI_PASSIVE | (host == "localhost" ? 0 : AI_NUMERICHOST);
    addrinfo* found = nullptr;
    const std::string service = std::to_string(port);
    if (int rc = ::getaddrinfo(host.c_str(), service.c_str(), &hints, &found); rc != 0)
        throw std::runtime_error("cannot listen on " + host + ": " + ::gai_strerror(rc));
    std::string why = "no address";
    for (addrinfo* a = found; a; a = a->ai_next) {
        int fd = ::socket(a->ai_family, a->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, a->ai_protocol);
        if (fd < 0) continue;
        // Not SO_REUSEPORT: a second server on a taken port must fail, not share it.
        int yes = 1;
        ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
        if (::bind(fd, a->ai_addr, a->ai_addrlen) == 0 && ::listen(fd, 1024) == 0) {
            s.listenFd = fd;
            break;
        }
        // Saved before close(), which could overwrite errno. If no address works, the last reason
        // kept here is thrown.
        why = std::strerror(errno);
        ::close(fd);
    }
    ::freeaddrinfo(found);
    if (s.listenFd < 0) throw std::runtime_error(why);
    sockaddr_storage bound{};
    socklen_t len = sizeof bound;
    ::getsockname(s.listenFd, reinterpret_cast<sockaddr*>(&bound), &len);
    return bound.ss_family == AF_INET6 ? ntohs(reinterpret_cast<sockaddr_in6&>(bound).sin6_port)
                                       : ntohs(reinterpret_cast<sockaddr_in&>(bound).sin_port);
}

// Needs a successful bind() first. Both descriptors are created and registered before a thread
// starts, because the threads use them without a lock.
void HttpServer::start() {
    State& s = *state_;
    if (s.listenFd < 0) throw std::runtime_error("the screen server is not bound");
    s.epollFd = ::epoll_create1(EPOLL_CLOEXEC);
    s.wakeFd = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    if (s.epollFd < 0 || s.wakeFd < 0) throw std::runtime_error(std::string("epoll: ") + std::strerror(errno));
    epoll_event ev{};
    ev.events = EPOLLIN;
    ev.data.u64 = listenId;
    ::epoll_ctl(s.epollFd, EPOLL_CTL_ADD, s.listenFd, &ev);
    ev.data.u64 = wakeId;
    ::epoll_ctl(s.epollFd, EPOLL_CTL_ADD, s.wakeFd, &ev);
    for (size_t i = 0; i < s.options.workers; ++i) s.workers.emplace_back([&s] { s.runWorker(); });
    s.io = std::thread([&s] { s.runIo(); });
}

// A second call returns at once, which lets the destructor follow an explicit stop(). Joining
// waits for handlers already running. It must not be called from the gate, the handler or a
// stream, as a thread cannot join itself.
void HttpServer::stop() {
    State& s = *state_;
    if (s.stopped) return;
    s.stopped = true;
    s.stopping = true;
    // There is no eventfd if start() was not called; the joinable test below covers the same case
    // for the I/O thread.
    if (s.wakeFd >= 0) s.wake();
    s.jobsReady.notify_all();
    if (s.io.joinable()) s.io.join();
    for (auto& w : s.workers)
        if (w.joinable()) w.join();
}

void HttpServer::wakeStreams() {
    State& s = *state_;
    if (s.wakeFd < 0) return;
    // Set before the wake, or the I/O thread could empty the eventfd, find the flag still false
    // and leave the streams asleep.
    s.streamsWoken = true;
    s.wake();
}

// Two separate loads, so the numbers may belong to slightly different moments.
HttpServer::Counts HttpServer::counts() const { return {state_->connectionCount.load(), state_->streamCount.load()}; }

} // namespace screen
