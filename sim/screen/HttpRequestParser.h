#pragma once
// Reads HTTP/1.1 requests out of what a connection has received, within limits that hold before
// anything is kept: the request line, the header block (size and count) and the body (as its
// Content-Length announces it, or chunk by chunk as each chunk's size announces it) are refused
// as soon as they would pass their limit, without reading further. Refused too, because two
// readers could disagree on where the request ends or whom it is for: more than one Host, more
// than one Content-Length, a Content-Length beside a Transfer-Encoding, any coding other than
// chunked, folded header lines.
//
// One parser per connection; parse() takes what has arrived so far and consumes from its front.
#include "HttpRequest.h"

#include <cstddef>
#include <optional>
#include <string>

namespace screen {

class HttpRequestParser {
public:
    struct Limits {
        size_t maxTarget = 8 * 1024;      // request target (414)
        size_t maxHead = 16 * 1024;       // request line and headers together, and trailers (431)
        size_t maxHeaders = 64;           // header fields (431)
        size_t maxBody = 64 * 1024;       // decoded body (413)
    };
    struct Error {
        int status;         // 400, 413, 414, 431, 501, 505
        std::string reason; // one line, for the answer's body
    };
    enum class Progress { NeedMore, Complete, Failed };

    explicit HttpRequestParser(Limits limits) : limits_(limits) {}

    // Consumes from the front of `input` what belongs to the current request. Complete: the
    // request is in request() and the parser is ready for the next one once reset() is called
    // (bytes of a following request stay in `input`). Failed: error() says why; the connection
    // must be answered and closed, the rest of its input is not to be read.
    Progress parse(std::string& input);
    const HttpRequest& request() const { return request_; }
    HttpRequest takeRequest() { return std::move(request_); }
    const Error& error() const { return error_; }
    // Whether some of a request has arrived (a head is under way or a body is awaited).
    bool started() const { return phase_ != Phase::Head || scanned_ > 0; }
    // Whether the head is complete and the body is still arriving.
    bool awaitingBody() const { return phase_ >= Phase::Body && phase_ <= Phase::Trailers; }
    void reset();

    const Limits& limits() const { return limits_; }

private:
    enum class Phase { Head, Body, ChunkSize, ChunkData, ChunkEnd, Trailers, Done, Failed };

    Progress fail(int status, std::string reason);
    bool parseHead(std::string_view head);
    bool parseRequestLine(std::string_view line);
    Progress parseChunked(std::string& input);
    // Moves up to remaining_ bytes of input into the body; whether all of them have come.
    bool takeBodyBytes(std::string& input);

    Limits limits_;
    Phase phase_ = Phase::Head;
    size_t scanned_ = 0;     // how far the head's end has been looked for
    size_t remaining_ = 0;   // body or chunk bytes still to come
    size_t trailerBytes_ = 0;
    HttpRequest request_;
    Error error_{0, ""};
};

} // namespace screen
