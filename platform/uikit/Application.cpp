#include "Application.h"

#include "ViewController.h"
#include "Window.h"

#include "foundation/Array.h"

#include <algorithm>

namespace ui {

Application* Application::shared() {
    // Never destroyed: windows report to it from their destructors, also during exit.
    static Application* app = objc::make<Application>().leak();
    return app;
}

Id Application::keyWindow() const { return Id(key_); }

std::vector<Ref<Window>> Application::visibleWindows() const {
    std::vector<Ref<Window>> out(shown_.begin(), shown_.end());
    std::stable_sort(out.begin(), out.end(),
                     [](const Ref<Window>& a, const Ref<Window>& b) { return a->windowLevel() < b->windowLevel(); });
    return out;
}

Id Application::windows() const {
    auto list = visibleWindows();
    return ns::array(std::vector<Id>(list.begin(), list.end()));
}

void Application::hideAllWindows() {
    // Walks a copy, so a window that leaves shown_ while it is being hidden does not disturb the
    // loop.
    for (auto& w : visibleWindows()) w->setHidden(true);
}

void Application::windowShown(Window* w) {
    if (std::find(shown_.begin(), shown_.end(), w) == shown_.end()) shown_.push_back(w);
}

void Application::keyWindowLeft(Window* w) {
    if (key_ != w) return;
    key_ = nullptr;
    // Searches from the newest entry back. With history A, B, C, where C leaves and B is hidden, A
    // becomes key and the history becomes B, C, A.
    for (auto it = keyHistory_.rbegin(); it != keyHistory_.rend(); ++it)
        if (*it != w && !(*it)->isHidden()) {
            key_ = *it;
            break;
        }
    // The restored window becomes the most recent key window again.
    if (key_) makeKey(key_);
}

void Application::windowHidden(Window* w) {
    keyWindowLeft(w);
    std::erase(shown_, w);
}

void Application::windowDestroyed(Window* w) {
    std::erase(shown_, w);
    // Must come before keyWindowLeft, so that the search for a successor never meets the window
    // being destroyed.
    std::erase(keyHistory_, w);
    keyWindowLeft(w);
}

void Application::makeKey(Window* w) {
    std::erase(keyHistory_, w);
    keyHistory_.push_back(w);
    key_ = w;
}

void Application::registerClass() {
    objc::define<Application>("UIApplication", "UIResponder")
        .classMethod<&Application::shared>("sharedApplication")
        .method<&Application::keyWindow>("keyWindow")
        .method<&Application::windows>("windows");
}

} // namespace ui
