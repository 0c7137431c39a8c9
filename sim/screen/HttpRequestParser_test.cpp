/*
 * Drives HttpRequestParser with literal wire text and compares the outcome with the request's
 * fields or the error's status. One test feeds the same bytes in different portions, one runs two
 * requests through a single parser, and a table holds inputs that must fail, each with its status.
 * The limits come from small(), so short inputs are enough to pass them.
 */
#include "HttpRequestParser.h"

#include <gtest/gtest.h>

using screen::HttpRequestParser;
using Progress = screen::HttpRequestParser::Progress;

namespace {

// The table's cases are sized against these values: an announced body of 17 bytes, a fifth header
// field or an unfinished head of more than 256 bytes is already too much.
HttpRequestParser::Limits small() {
    HttpRequestParser::Limits l;
    l.maxTarget = 64;
    l.maxHead = 256;
    l.maxHeaders = 4;
    l.maxBody = 16;
    return l;
}

TEST(HttpRequestParser, ReadsARequestWhicheverWayItsBytesArrive) {
    // %65 is an e, %2F a slash and the + a space, so the decoded values differ from the wire. x
    // has no = and must read as an empty value, not as an absent one.
    const std::string wire = "POST /api/ev%65nts?path=%2FA+b&x HTTP/1.1\r\nHost: h:1\r\nCookie: a=1; screen-1=tok\r\n"
                             "Content-Length: 5\r\n\r\nhello";
    // One byte at a time stops the parser at each possible place, including inside the CRLF pair
    // that ends the head.
    for (size_t step : {wire.size(), size_t(1), size_t(7)}) {
        HttpRequestParser parser(small());
        std::string input;
        Progress p = Progress::NeedMore;
        for (size_t at = 0; at < wire.size() && p == Progress::NeedMore; at += step) {
            input += wire.substr(at, step);
            p = parser.parse(input);
        }
        ASSERT_EQ(p, Progress::Complete) << "fed " << step << " at a time: " << parser.error().reason;
        const auto& r = parser.request();
        EXPECT_EQ(r.method, "POST");
        EXPECT_EQ(r.path, "/api/events");
        EXPECT_EQ(r.param("path"), "/A b");
        EXPECT_EQ(r.param("x"), "");
        EXPECT_EQ(r.header("host"), "h:1") << "names are lower-case";
        EXPECT_EQ(r.cookie("screen-1"), "tok");
        EXPECT_EQ(r.body, "hello");
        EXPECT_TRUE(input.empty());
    }
}

TEST(HttpRequestParser, ChunkedBodiesAndPipelinedRequests) {
    HttpRequestParser parser(small());
    // The capital in Chunked shows that the coding's name is compared without regard to case. The
    // chunks of 3 and 2 bytes must join to abcde, with no trace of the extension or the trailer.
    std::string input = "POST / HTTP/1.1\r\nHost: h\r\nTransfer-Encoding: Chunked\r\n\r\n"
                        "3;ext=1\r\nabc\r\n2\r\nde\r\n0\r\nTrailer: x\r\n\r\n"
                        "GET /next HTTP/1.1\r\nHost: h\r\nConnection: close\r\n\r\n";
    ASSERT_EQ(parser.parse(input), Progress::Complete) << parser.error().reason;
    EXPECT_EQ(parser.request().body, "abcde");
    EXPECT_TRUE(parser.request().keepAlive());
    // Without this the parser would stay done and report the first request again.
    parser.reset();
    ASSERT_EQ(parser.parse(input), Progress::Complete) << "the next request stayed in the input";
    EXPECT_EQ(parser.request().path, "/next");
    EXPECT_FALSE(parser.request().keepAlive());
}

TEST(HttpRequestParser, RefusesAsSoonAsALimitOrAnAmbiguityShows) {
    struct Case {
        const char* what;
        std::string input; // never the whole of an oversized part: refused before it is read
        int status;
    };
    const std::string h = "GET / HTTP/1.1\r\nHost: h\r\n";
    // h supplies a valid request line and Host, so a case built on it fails for the part it adds.
    // The NUL case states its length of 10, because a string made from the bare literal would end
    // at the NUL.
    const Case cases[] = {
        {"two Host headers", "GET / HTTP/1.1\r\nHost: h\r\nHost: evil\r\n\r\n", 400},
        {"no Host in HTTP/1.1", "GET / HTTP/1.1\r\n\r\n", 400},
        {"Content-Length beside chunked", h + "Content-Length: 3\r\nTransfer-Encoding: chunked\r\n\r\n", 400},
        {"two Content-Lengths", h + "Content-Length: 3\r\nContent-Length: 3\r\n\r\n", 400},
        {"a signed Content-Length", h + "Content-Length: +3\r\n\r\n", 400},
        {"a Content-Length with more after it", h + "Content-Length: 3x\r\n\r\n", 400},
        {"a coding other than chunked", h + "Transfer-Encoding: gzip, chunked\r\n\r\n", 501},
        {"an announced body over the limit", h + "Content-Length: 17\r\n\r\n", 413},
        {"a chunk over the limit, before its data", h + "Transfer-Encoding: chunked\r\n\r\n11\r\n", 413},
        {"chunks that add up over the limit", h + "Transfer-Encoding: chunked\r\n\r\n8\r\n12345678\r\n9\r\n", 413},
        {"a huge chunk size", h + "Transfer-Encoding: chunked\r\n\r\nffffffffffffffffff\r\n", 400},
        {"a chunk without its CRLF", h + "Transfer-Encoding: chunked\r\n\r\n1\r\naXY", 400},
        {"a head without end over the limit", h + "X: " + std::string(300, 'a'), 431},
        {"too many header fields", h + "A: 1\r\nB: 2\r\nC: 3\r\nD: 4\r\n\r\n", 431},
        {"a long target", "GET /" + std::string(100, 'a') + " HTTP/1.1\r\n", 414},
        {"another protocol", "GET / HTTP/2.0\r\nHost: h\r\n\r\n", 505},
        {"a folded header line", h + "X: a\r\n b\r\n\r\n", 400},
        {"a bare LF", "GET / HTTP/1.1\nHost: h\r\n\r\n", 400},
        {"a NUL", h + std::string("X: a\0b\r\n\r\n", 10), 400},
        {"an absolute target", "GET http://h/ HTTP/1.1\r\nHost: h\r\n\r\n", 400},
        {"a bad escape", "GET /%zz HTTP/1.1\r\nHost: h\r\n\r\n", 400},
        {"a space in the target", "GET /a b HTTP/1.1\r\nHost: h\r\n\r\n", 400},
    };
    for (const Case& c : cases) {
        // Failure sticks to a parser, so each case gets a new one.
        HttpRequestParser parser(small());
        std::string input = c.input;
        EXPECT_EQ(parser.parse(input), Progress::Failed) << c.what;
        EXPECT_EQ(parser.error().status, c.status) << c.what << ": " << parser.error().reason;
    }
}

} // namespace
