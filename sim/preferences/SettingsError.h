#pragma once
// What the settings host throws when the user cannot do what was asked: one line that says why.
#include <stdexcept>

namespace sim {

class SettingsError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

} // namespace sim
