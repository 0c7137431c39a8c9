#pragma once
// Text that goes into the one-line messages of the device's commands (simdevice, defaults).
// Whatever an argument or a file holds (a newline, a terminal's escape, bytes that are not
// UTF-8) must neither break a message into two lines nor reach the terminal as a control.
#include <string>
#include <string_view>
#include <vector>

namespace sim {

class MessageText {
public:
    // The text in double quotes, with '"', '\' and control characters escaped (\n, \t, \r, and
    // \xHH for the others) and each byte of malformed UTF-8 shown as \xHH.
    static std::string quoted(std::string_view text);
    // The message on one line: without its trailing newlines, control characters and malformed
    // UTF-8 escaped as in quoted(), everything else unchanged.
    static std::string oneLine(std::string_view message);
    // The position of the first argument that is not well-formed UTF-8, or npos when all are.
    static size_t firstMalformed(const std::vector<std::string>& args);
};

} // namespace sim
