#pragma once
// The one error of a control request (see ControlClient), whatever went wrong.
#include <stdexcept>
#include <string>

namespace sim {

class ControlError : public std::runtime_error {
public:
    // unavailable: nothing answered at the socket, the answer did not come in time, or it was
    // garbage; otherwise the process refused the request, and what() is its one-line reason.
    ControlError(const std::string& what, bool unavailable) : std::runtime_error(what), unavailable_(unavailable) {}
    bool unavailable() const noexcept { return unavailable_; }

private:
    bool unavailable_;
};

} // namespace sim
