#pragma once
// The screen's HTTP/1.1 server: one I/O thread that owns every connection (epoll, non-blocking
// sockets) and a few worker threads that run the handler on complete requests. A connection
// costs a descriptor and its buffers, never a thread, so slow or idle clients cannot starve the
// others, and an open stream (server-sent events) is only a connection that the I/O thread writes
// to when there is something new.
//
// What a connection may take before it is dropped:
//   - headerTimeout from its opening (or from the end of its previous request) to a complete
//     request head, however slowly the bytes trickle in; bodyTimeout more for the body;
//   - idleTimeout kept alive between requests; writeTimeout without progress while answering;
//   - the parser's limits (HttpRequestParser), refused with 4xx as soon as they are passed;
//   - maxPendingPerClient connections of one address waiting for or sending a request: a new one
//     beyond that drops the address's oldest such connection (the newest is the one likeliest to
//     be a person's); maxConnections in all, beyond which the oldest waiting one goes;
//   - maxStreams open streams (503 beyond) and maxQueued requests waiting for a worker (503).
//
// Every request first passes the gate on the I/O thread (cheap checks whose refusal must not wait
// for a worker); the answers of the gate and of the parser's refusals close the connection.
#include "HttpRequest.h"
#include "HttpRequestParser.h"
#include "HttpResponse.h"

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace screen {

class HttpServer {
public:
    struct Options {
        HttpRequestParser::Limits limits;
        size_t workers = 3;
        std::chrono::milliseconds headerTimeout{3000};
        std::chrono::milliseconds bodyTimeout{5000};
        std::chrono::milliseconds idleTimeout{5000};
        std::chrono::milliseconds writeTimeout{5000};
        size_t maxConnections = 1024;
        size_t maxPendingPerClient = 64;
        size_t maxStreams = 64;
        size_t maxQueued = 256;
    };
    // On the I/O thread, before the request is queued: an answer to give at once, or none.
    using Gate = std::function<std::optional<HttpResponse>(const HttpRequest&)>;
    // On a worker thread.
    using Handler = std::function<HttpResponse(const HttpRequest&)>;

    HttpServer(Options options, Gate gate, Handler handler);
    ~HttpServer();
    HttpServer(const HttpServer&) = delete;
    HttpServer& operator=(const HttpServer&) = delete;

    // Binds and listens on the address (an IP literal or "localhost"; port 0: a free one);
    // returns the port. Throws std::runtime_error with the reason.
    int bind(const std::string& host, int port);
    // Serves on its threads until stop(). Call once, after bind().
    void start();
    // Closes every connection and waits for the threads (a handler under way is waited for).
    // Idempotent.
    void stop();

    // Asks every open stream for what it has to send. Thread-safe, cheap, never blocks.
    void wakeStreams();

    struct Counts {
        size_t connections = 0;
        size_t streams = 0;
    };
    // As the I/O thread last counted them. Thread-safe.
    Counts counts() const;

    // {"ok": false, "error": reason} with the status, closing the connection.
    static HttpResponse error(int status, const std::string& reason);

private:
    struct State;
    std::unique_ptr<State> state_;
};

} // namespace screen
