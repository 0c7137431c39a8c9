#include "Application.h"

#include "Constants.h"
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
    std::vector<Ref<Window>> out = shown_;
    std::stable_sort(out.begin(), out.end(),
                     [](const Ref<Window>& a, const Ref<Window>& b) { return a->windowLevel() < b->windowLevel(); });
    return out;
}

Id Application::windows() const {
    auto list = visibleWindows();
    return ns::array(std::vector<Id>(list.begin(), list.end()));
}

void Application::hideAllWindows() {
    auto list = shown_;
    for (auto& w : list) w->setHidden(true);
}

void Application::windowShown(Window* w) {
    if (std::find(shown_.begin(), shown_.end(), w) == shown_.end()) shown_.emplace_back(w);
}

void Application::windowHidden(Window* w) {
    if (key_ == w) {
        key_ = nullptr;
        for (auto it = keyHistory_.rbegin(); it != keyHistory_.rend(); ++it)
            if (*it != w && !(*it)->isHidden()) {
                key_ = *it;
                break;
            }
        // The restored window becomes the most recent key window again.
        if (key_) makeKey(key_);
    }
    auto it = std::find(shown_.begin(), shown_.end(), w);
    if (it != shown_.end()) {
        Ref<Window> keep = std::move(*it); // released after the list is consistent
        shown_.erase(it);
    }
}

void Application::windowDestroyed(Window* w) {
    std::erase(keyHistory_, w);
    if (key_ == w) key_ = nullptr;
}

void Application::makeKey(Window* w) {
    std::erase(keyHistory_, w);
    keyHistory_.push_back(w);
    key_ = w;
}

void Application::presentationEnded(ViewController* chainRoot) {
    if (!chainRoot || chainRoot->presentedController()) return;
    auto list = shown_;
    for (auto& w : list)
        if (w->rootController() == chainRoot && w->windowLevel() > UIWindowLevelNormal) w->setHidden(true);
}

} // namespace ui
