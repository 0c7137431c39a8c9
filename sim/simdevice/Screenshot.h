#pragma once
// `simdevice screenshot FILE.png`: the device's screen as a browser draws it, taken by the same
// headless Chromium (under Playwright, from the repository's node_modules) that the browser tests
// use, at the model's pixel size (points × scale). The Chromium is $CHROMIUM or the first
// chromium on PATH, Node.js is $NODE or node on PATH; a missing one is a clear error.
#include "uikit/DeviceModel.h"

#include <string>

namespace sim {

class Screenshot {
public:
    // Writes a PNG of the page at url to file. Throws std::runtime_error with one line.
    static void take(const std::string& url, const ui::DeviceModel& model, const std::string& file);
};

} // namespace sim
