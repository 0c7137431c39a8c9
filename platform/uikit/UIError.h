#pragma once
// What the drivers of the screen (tests, the device's screen commands) get when the input they
// ask for cannot happen: no alert shown, no such button, no text field. The message is one line.
#include <stdexcept>

namespace ui {

class UIError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

} // namespace ui
