#pragma once
// What the home screen shows when it came back in safe mode after a crash: an alert titled
// "Safe Mode" saying that an extension crashed the home screen, with "Respring" (restart the home
// screen normally, with its extensions) and "OK" (stay in safe mode). The alert has a window of
// its own above the home screen, held until one of its buttons is pressed. Main thread only.
#include <functional>

namespace sim {

class SafeModeAlert {
public:
    static constexpr const char* title = "Safe Mode";
    static constexpr const char* message =
        "An extension crashed the home screen. It has restarted in Safe Mode: no extensions are loaded "
        "until you respring.";
    static constexpr const char* respringTitle = "Respring";
    static constexpr const char* okTitle = "OK";

    // Shows the alert; `respring` runs when "Respring" is pressed.
    static void show(std::function<void()> respring);
};

} // namespace sim
