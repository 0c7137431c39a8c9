#pragma once
// What SpringBoard tells the device's screen: the `screen` command's answer, and whether what the
// home screen shows has changed (DeviceProcess::reportChanges). The layout (pages, dock, folders)
// is large on a big home screen and changes rarely, so it has its own generation: the screen asks
// with the generation it holds and gets the layout again only when it changed.
//
// Changes are found by looking, not by being told: a fingerprint of the layout (every icon's
// identity and what it shows, every folder's name and pages, in order) and of the menu and alerts.
// The menu and alerts are looked at whenever the main run loop is about to sleep; the layout, one
// walk over every icon, only after something that can move icons ran (a command that touch()es
// it, or a main-queue task) and a folder, the pages or the dock changed since the last walk.
// Main thread only.
#include "springboard/HomeScreen.h"

#include <nlohmann/json.hpp>

#include <cstdint>

namespace sim {

class HomeScreenReport {
public:
    explicit HomeScreenReport(springboard::HomeScreen& home) : home_(home) {}

    // Whether the screen changed since the last update() (a change a describe() found counts
    // too, so that none goes unreported); a changed layout counts a new generation.
    bool update();
    // Something ran that may have moved icons: the next look walks the layout.
    void touch() { layoutStale_ = true; }
    uint64_t layoutGeneration() const { return layoutGeneration_; }

    // SpringBoard's `screen` (see ControlProtocol): the home screen, its menu and alerts, and
    // the layout's generation; the layout itself unless the request holds its generation.
    nlohmann::json describe(const nlohmann::json& request);

private:
    static nlohmann::json looks();
    void look();
    uint64_t layoutFingerprint() const;
    uint64_t overlayFingerprint(const nlohmann::json& menu) const;

    springboard::HomeScreen& home_;
    uint64_t layoutGeneration_ = 0;
    uint64_t layoutPrint_ = 0;
    uint64_t overlayPrint_ = 0;
    bool looked_ = false;
    bool unreported_ = false;
    bool layoutStale_ = true;
    uint64_t tasksSeen_ = 0;
    uint64_t versionSeen_ = 0;
};

} // namespace sim
