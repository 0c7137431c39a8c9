// The screen's HTTP request parser on any bytes, arriving in two parts split where the first byte
// says: it never crashes, never keeps more than its limits allow, and reads requests in order.
#include "sim/screen/HttpRequestParser.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    screen::HttpRequestParser::Limits limits;
    limits.maxTarget = 256;
    limits.maxHead = 1024;
    limits.maxHeaders = 8;
    limits.maxBody = 512;
    screen::HttpRequestParser parser(limits);
    const std::string all(reinterpret_cast<const char*>(data + 1), size - 1);
    const size_t split = all.empty() ? 0 : data[0] % (all.size() + 1);
    std::string input = all.substr(0, split);
    bool fed = false;
    for (int requests = 0; requests < 64;) {
        auto p = parser.parse(input);
        if (p == screen::HttpRequestParser::Progress::Failed) {
            const int status = parser.error().status;
            if (status < 400 || status > 505 || parser.error().reason.empty()) std::abort();
            break;
        }
        if (p == screen::HttpRequestParser::Progress::Complete) {
            const auto& r = parser.request();
            if (r.body.size() > limits.maxBody || r.headers.size() > limits.maxHeaders || r.target.size() > limits.maxTarget ||
                r.headerCount("host") > 1)
                std::abort();
            parser.reset();
            ++requests;
            continue;
        }
        if (fed) break;
        input += all.substr(split);
        fed = true;
    }
    return 0;
}
