/*
 * Turns a growing byte buffer into a request through a small state machine: parse() looks for the
 * end of the head, parseHead() checks it and picks the next phase, and the body follows either by
 * its announced length or through parseChunked(). Progress is kept in members, so a call may stop
 * at any byte and the next one resumes there. The caller must keep the unconsumed bytes in the
 * buffer and append new ones behind them. Completion and failure both stick until reset() is
 * called.
 */
#include "HttpRequestParser.h"

#include <cctype>
#include <algorithm>
#include <charconv>

namespace screen {

namespace {

constexpr std::string_view crlf = "\r\n";
constexpr size_t maxChunkSizeLine = 1024;

// Takes an unsigned char because std::isalnum is undefined for negative values, which a plain char
// above 0x7f could be.
bool isTokenChar(unsigned char c) {
    return std::isalnum(c) || std::string_view("!#$%&'*+-.^_`|~").find(static_cast<char>(c)) != std::string_view::npos;
}

std::string lower(std::string_view s) {
    std::string out(s);
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

std::string_view trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    return s;
}

} // namespace

// Forgets the last request but neither the limits nor the input, so the bytes of a pipelined
// request are still there for the next parse(). request_ is rebuilt because takeRequest() leaves
// it moved from.
void HttpRequestParser::reset() {
    phase_ = Phase::Head;
    scanned_ = 0;
    remaining_ = 0;
    trailerBytes_ = 0;
    request_ = HttpRequest();
    error_ = {0, ""};
}

// Returns Progress::Failed so that parse() and parseChunked() can pass it straight on; the bool
// helpers use the comma operator to record the error and still return false.
HttpRequestParser::Progress HttpRequestParser::fail(int status, std::string reason) {
    phase_ = Phase::Failed;
    error_ = {status, std::move(reason)};
    return Progress::Failed;
}

bool HttpRequestParser::parseRequestLine(std::string_view line) {
    const size_t sp1 = line.find(' ');
    // Without a first space the second search is skipped, since npos + 1 would wrap to 0 and
    // search from the beginning again.
    const size_t sp2 = sp1 == std::string_view::npos ? sp1 : line.find(' ', sp1 + 1);
    if (sp2 == std::string_view::npos || line.find(' ', sp2 + 1) != std::string_view::npos) {
        fail(400, "malformed request line");
        return false;
    }
    std::string_view method = line.substr(0, sp1), target = line.substr(sp1 + 1, sp2 - sp1 - 1), version = line.substr(sp2 + 1);
    if (method.empty() || method.size() > 16) return fail(400, "malformed method"), false;
    for (unsigned char c : method)
        if (!isTokenChar(c)) return fail(400, "malformed method"), false;
    if (target.size() > limits_.maxTarget) return fail(414, "the request target is too long"), false;
    if (target.empty() || target.front() != '/') return fail(400, "the request target must be a path"), false;
    for (unsigned char c : target)
        if (c <= 0x20 || c >= 0x7f) return fail(400, "malformed request target"), false;
    if (version == "HTTP/1.1") request_.minorVersion = 1;
    else if (version == "HTTP/1.0") request_.minorVersion = 0;
    else return fail(505, "only HTTP/1.0 and HTTP/1.1 are spoken here"), false;

    request_.method = method;
    request_.target = target;
    const size_t q = target.find('?');
    // The target is split at the first ? before decoding, so an encoded %3F stays part of the
    // path. Without a ?, q is npos and substr takes the whole target.
    auto path = HttpRequest::decode(target.substr(0, q), false);
    if (!path) return fail(400, "malformed escape in the request path"), false;
    request_.path = std::move(*path);
    if (q != std::string_view::npos) request_.query = target.substr(q + 1);
    return true;
}

// head holds the request line and the header lines, each with its CRLF, but not the closing empty
// line. So each search for a CRLF below succeeds and no header line is empty, which line.front()
// depends on. What is kept is copied into request_, because parse() erases the viewed bytes
// afterwards.
bool HttpRequestParser::parseHead(std::string_view head) {
    size_t at = head.find(crlf);
    if (!parseRequestLine(head.substr(0, at))) return false;
    at += crlf.size();
    while (at < head.size()) {
        const size_t end = head.find(crlf, at);
        std::string_view line = head.substr(at, end - at);
        at = end + crlf.size();
        if (line.front() == ' ' || line.front() == '\t') return fail(400, "folded header lines are not accepted"), false;
        const size_t colon = line.find(':');
        if (colon == std::string_view::npos || colon == 0) return fail(400, "malformed header line"), false;
        for (unsigned char c : line.substr(0, colon))
            if (!isTokenChar(c)) return fail(400, "malformed header name"), false;
        std::string_view value = trim(line.substr(colon + 1));
        for (unsigned char c : value)
            if ((c < 0x20 && c != '\t') || c == 0x7f) return fail(400, "control characters in a header value"), false;
        // Checked before the field is stored: with a limit of 4, the fifth field is refused.
        if (request_.headers.size() == limits_.maxHeaders) return fail(431, "too many header fields"), false;
        request_.headers.emplace_back(lower(line.substr(0, colon)), std::string(value));
    }

    if (request_.headerCount("host") > 1) return fail(400, "more than one Host header"), false;
    if (request_.minorVersion == 1 && request_.headerCount("host") == 0) return fail(400, "an HTTP/1.1 request needs a Host header"), false;
    const size_t lengths = request_.headerCount("content-length");
    const size_t codings = request_.headerCount("transfer-encoding");
    if (lengths > 1) return fail(400, "more than one Content-Length"), false;
    if (lengths && codings) return fail(400, "both Content-Length and Transfer-Encoding"), false;
    if (codings) {
        if (codings > 1 || lower(*request_.header("transfer-encoding")) != "chunked")
            return fail(501, "the only transfer coding accepted is chunked"), false;
        phase_ = Phase::ChunkSize;
        return true;
    }
    remaining_ = 0;
    if (lengths) {
        std::string_view text = *request_.header("content-length");
        // The whole text must be consumed: 3x stops at the x and is refused, and a number too
        // large for size_t sets ec, so neither passes as some other length.
        auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), remaining_);
        if (text.empty() || ec != std::errc() || end != text.data() + text.size() || text.front() == '+')
            return fail(400, "malformed Content-Length"), false;
        if (remaining_ > limits_.maxBody) return fail(413, "the body is larger than " + std::to_string(limits_.maxBody) + " bytes"), false;
    }
    // No Content-Length, or one of 0, means there is no body to wait for.
    phase_ = remaining_ ? Phase::Body : Phase::Done;
    return true;
}

HttpRequestParser::Progress HttpRequestParser::parse(std::string& input) {
    if (phase_ == Phase::Failed) return Progress::Failed;
    if (phase_ == Phase::Done) return Progress::Complete;
    if (phase_ == Phase::Head) {
        // Empty lines before a request are allowed (a client's leftover CRLF after a body).
        while (scanned_ == 0 && input.starts_with(crlf)) input.erase(0, crlf.size());
        // The last read may have ended inside the four-byte terminator, with up to three of its
        // bytes already here, so the search backs up by three: after 100 scanned bytes it restarts
        // at 97, not at 0.
        const size_t from = scanned_ >= 3 ? scanned_ - 3 : 0;
        const size_t end = input.find("\r\n\r\n", from);
        if (end == std::string::npos) {
            scanned_ = input.size();
            // The request line's method and version take at most 32 bytes beside the target.
            const size_t firstLine = input.find(crlf);
            // npos is the largest size_t, so min yields the buffer's size while the first line is
            // unfinished. With maxTarget at 64, a line past 96 bytes is refused even before its
            // end has come.
            if (std::min(firstLine, input.size()) > limits_.maxTarget + 32) return fail(414, "the request line is too long");
            if (input.size() > limits_.maxHead) return fail(431, "the request's headers are larger than " + std::to_string(limits_.maxHead) + " bytes");
            return Progress::NeedMore;
        }
        if (end + 4 > limits_.maxHead) return fail(431, "the request's headers are larger than " + std::to_string(limits_.maxHead) + " bytes");
        std::string_view head(input.data(), end + 2); // each line with its CRLF
        // A NUL, or a bare CR or LF inside a line, would let two readers split the head differently.
        for (size_t i = 0; i < head.size(); ++i) {
            if (head[i] == '\0') return fail(400, "a NUL in the request's head");
            // Reading i + 1 stays in range because the last byte of head is the LF of a CRLF.
            if (head[i] == '\r' && head[i + 1] != '\n') return fail(400, "a bare CR in the request's head");
            if (head[i] == '\n' && (i == 0 || head[i - 1] != '\r')) return fail(400, "a bare LF in the request's head");
        }
        if (!parseHead(head)) return Progress::Failed;
        input.erase(0, end + 4);
    }
    if (phase_ == Phase::Body) {
        if (!takeBodyBytes(input)) return Progress::NeedMore;
        phase_ = Phase::Done;
    }
    // Relies on the chunk phases standing together in the enum, from ChunkSize to Trailers.
    if (phase_ >= Phase::ChunkSize && phase_ <= Phase::Trailers) {
        Progress p = parseChunked(input);
        if (p != Progress::Complete) return p;
    }
    return Progress::Complete;
}

// input may hold more than the body, such as the start of the next request; what lies past
// remaining_ is left in place.
bool HttpRequestParser::takeBodyBytes(std::string& input) {
    const size_t take = std::min(remaining_, input.size());
    request_.body.append(input, 0, take);
    input.erase(0, take);
    remaining_ -= take;
    return remaining_ == 0;
}

// Each pass handles one phase and loops until bytes run out. Size line, data and closing CRLF
// repeat until a chunk of size 0, which has no data or CRLF of its own and leads to the trailers.
HttpRequestParser::Progress HttpRequestParser::parseChunked(std::string& input) {
    for (;;) {
        switch (phase_) {
        case Phase::ChunkSize: {
            const size_t end = input.find(crlf);
            if (end == std::string::npos) {
                if (input.size() > maxChunkSizeLine) return fail(400, "a chunk's size line is too long");
                return Progress::NeedMore;
            }
            if (end > maxChunkSizeLine) return fail(400, "a chunk's size line is too long");
            std::string_view line(input.data(), end);
            // Drops a chunk extension: 3;ext=1 leaves the digits 3. Without a ; the whole line is
            // taken.
            std::string_view digits = trim(line.substr(0, line.find(';')));
            size_t size = 0;
            // The size is hexadecimal without a prefix: 11 means 17 bytes, while 0x5 stops at the
            // x and is refused. Eighteen f digits overflow size_t and end as malformed, before any
            // limit is compared.
            auto [stop, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), size, 16);
            if (digits.empty() || ec != std::errc() || stop != digits.data() + digits.size())
                return fail(400, "malformed chunk size");
            input.erase(0, end + crlf.size());
            if (size == 0) {
                phase_ = Phase::Trailers;
                break;
            }
            // The subtraction cannot wrap, as the body never grows past maxBody, whereas adding
            // size to the body's length could overflow. With a limit of 16 and 8 bytes held, a
            // chunk of 9 is refused before its data.
            if (size > limits_.maxBody - request_.body.size())
                return fail(413, "the body is larger than " + std::to_string(limits_.maxBody) + " bytes");
            remaining_ = size;
            phase_ = Phase::ChunkData;
            break;
        }
        case Phase::ChunkData:
            if (!takeBodyBytes(input)) return Progress::NeedMore;
            phase_ = Phase::ChunkEnd;
            break;
        case Phase::ChunkEnd:
            // The CRLF may arrive split, so a single byte is not judged yet.
            if (input.size() < crlf.size()) return Progress::NeedMore;
            if (!input.starts_with(crlf)) return fail(400, "a chunk does not end with CRLF");
            input.erase(0, crlf.size());
            phase_ = Phase::ChunkSize;
            break;
        case Phase::Trailers: {
            // Trailer fields are read within the head's budget and dropped: nothing here uses them.
            const size_t end = input.find(crlf);
            if (end == std::string::npos) {
                if (trailerBytes_ + input.size() > limits_.maxHead) return fail(431, "the request's trailers are too large");
                return Progress::NeedMore;
            }
            // Sums the finished lines, so that many short trailers meet the same limit as one long
            // one.
            trailerBytes_ += end + crlf.size();
            if (trailerBytes_ > limits_.maxHead) return fail(431, "the request's trailers are too large");
            input.erase(0, end + crlf.size());
            if (end == 0) {
                phase_ = Phase::Done;
                return Progress::Complete;
            }
            break;
        }
        default:
            return Progress::Complete;
        }
    }
}

} // namespace screen
