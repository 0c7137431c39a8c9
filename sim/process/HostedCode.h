#pragma once
// A command of an app of the device runs whatever an injected library or a loaded bundle put in
// the app's way (a replaced method, a pane's action). On the phone nothing in the app catches a
// C++ exception that leaves such code: the process ends (std::terminate, whose handler logs the
// exception's type and what() first). So only the app's own refusals (Own...), the UI layer's
// refusals and the platform's exceptions (uncaught further up) leave as a command's error.
#include "objc/Exception.h"
#include "uikit/UIError.h"

#include <exception>
#include <utility>

namespace sim {

template <class T> bool isExceptionOf(const std::exception_ptr& raised) {
    try {
        std::rethrow_exception(raised);
    } catch (const T&) {
        return true;
    } catch (...) {
        return false;
    }
}

template <class... Own, class F> decltype(auto) runAsTheAppRunsIt(F&& run) {
    try {
        return std::forward<F>(run)();
    } catch (const ui::UIError&) {
        throw;
    } catch (const objc::Exception&) {
        throw;
    } catch (...) {
        if ((isExceptionOf<Own>(std::current_exception()) || ...)) throw;
        std::terminate();
    }
}

} // namespace sim
