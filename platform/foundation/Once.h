#pragma once
// Once-only initialisation (dispatch_once): the first caller runs the function, every other
// caller, on any thread, waits until it has finished and then goes on without running it.
#include <functional>
#include <mutex>

namespace ns {

struct Once {
    std::once_flag flag;
};

// The function must not throw; a throw would leave the flag unset, so the next caller runs it again.
void dispatchOnce(Once& once, const std::function<void()>& fn);

} // namespace ns
