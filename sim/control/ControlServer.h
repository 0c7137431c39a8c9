#pragma once
// A process's control socket: a unix stream socket that takes one JSON object per line,
// {"command": "<name>", ...arguments}, and answers each with one line,
// {"ok": true, "result": ...} or {"ok": false, "error": "<one line>"} (see ControlProtocol).
//
// Served from the main run loop. A request is handled only when no main-queue task is due, and
// its reply is sent only once the tasks that handling made due have run too, so what a client
// does next sees every effect of its command. Only peers of this process's own user are served;
// the socket file gives no access to group or others.
#include <nlohmann/json.hpp>

#include <functional>
#include <memory>
#include <string>

namespace sim {

class ControlServer {
public:
    // Takes the request object, returns the result; a thrown std::exception becomes the error reply.
    // A platform exception (objc::Exception) is not caught: it ends the process as uncaught.
    using Handler = std::function<nlohmann::json(const nlohmann::json& request)>;

    // Returns the result as JSON text, spliced into the reply as it is: for a large result made
    // as text, which a document would cost more to build and to write. The text must be JSON.
    using TextHandler = std::function<std::string(const nlohmann::json& request)>;

    static constexpr size_t maxRequestSize = 1 << 20;

    // A handler's string argument; throws std::invalid_argument (an error reply) when the request
    // has none of that name.
    static std::string stringArgument(const nlohmann::json& request, const char* name);

    // Binds and listens at socketPath, replacing a socket file left there. Throws
    // std::runtime_error when it cannot. Commands can be added until start().
    explicit ControlServer(std::string socketPath);
    ~ControlServer();
    ControlServer(const ControlServer&) = delete;
    ControlServer& operator=(const ControlServer&) = delete;

    void on(const std::string& command, Handler handler);
    void onText(const std::string& command, TextHandler handler);
    // Starts serving on the main run loop; call on the main thread.
    void start();

    const std::string& socketPath() const noexcept { return path_; }

private:
    struct State;
    std::string path_;
    std::shared_ptr<State> state_;
};

} // namespace sim
