#pragma once
// An answer of the screen's server (see HttpServer). The body is a list of shared, immutable
// pieces, so that a large state's text goes to every client without a copy per request.
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace screen {

using Piece = std::shared_ptr<const std::string>;

inline Piece piece(std::string text) { return std::make_shared<const std::string>(std::move(text)); }

inline std::string joined(const std::vector<Piece>& pieces) {
    std::string out;
    for (const Piece& p : pieces) out += *p;
    return out;
}

// A stream that stays open after its head (server-sent events). The server asks for the next
// piece whenever everything given before has been sent, and after HttpServer::wakeStreams().
class HttpStream {
public:
    virtual ~HttpStream() = default;
    // On the server's I/O thread: must not block. What to send next, or nothing (empty) for now.
    virtual std::vector<Piece> next() = 0;
};

struct HttpResponse {
    int status = 200;
    std::string contentType;
    std::vector<std::pair<std::string, std::string>> headers;
    std::vector<Piece> body;
    bool close = false;                  // close the connection once sent
    std::shared_ptr<HttpStream> stream;  // set: the body is the stream's, and it never ends

    HttpResponse& text(std::string content, std::string type) {
        body = {piece(std::move(content))};
        contentType = std::move(type);
        return *this;
    }
    size_t bodySize() const {
        size_t n = 0;
        for (const Piece& p : body) n += p->size();
        return n;
    }
};

} // namespace screen
