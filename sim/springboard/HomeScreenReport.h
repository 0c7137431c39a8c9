#pragma once
// What SpringBoard tells the device's screen: the `screen` command's answer, and whether what the
// home screen shows has changed (DeviceProcess::reportChanges). The screen keeps a copy of what
// it was told, so the answer carries only the pieces whose generation moved since the asker's
// (see ControlProtocol): the pages and the dock one by one, the menu, the alerts.
//
// Changes are found by looking, not by being told. The layout is looked at only after something
// that can move icons ran (a command that touch()es it, or a main-queue task) and a folder, the
// pages or the dock changed since the last look (Folder::latestVersion); a look compares each
// page's icons, by identity and, for a folder, its version (every change of a folder gives it a
// new one), so it never walks into the folders. The menu and alerts are looked at whenever the
// main run loop is about to sleep, by a fingerprint. Main thread only.
#include "springboard/HomeScreen.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <utility>
#include <vector>

namespace sim {

class HomeScreenReport {
public:
    explicit HomeScreenReport(springboard::HomeScreen& home) : home_(home) {}

    // Whether the screen changed since the last update() (a change a describe() found counts
    // too, so that none goes unreported).
    bool update();
    // Something ran that may have moved icons: the next look compares the layout.
    void touch() { layoutStale_ = true; }
    uint64_t layoutGeneration() const { return layoutGeneration_; }

    // SpringBoard's `screen` (see ControlProtocol): the home screen, its menu and alerts, and
    // the pieces' generations; of the pieces, those that changed since the request's generations.
    // As JSON text (an object).
    std::string describe(const nlohmann::json& request);
    // `screen-alerts`: the alerts shown, as JSON text.
    static std::string alertsText();

private:
    // What a list (a page, the dock) held at the last look: each icon, with its stamp (a folder's
    // version, what an app or a widget is); and the layout generation at which that last changed.
    struct ListRecord {
        std::vector<std::pair<const springboard::Icon*, uint64_t>> icons;
        uint64_t changedAt = 0;
    };

    static nlohmann::json looks();
    void look();
    // Compares the pages and dock with the records; true when any changed.
    bool lookAtLayout();
    static bool recordList(const springboard::Folder::List& list, ListRecord& record, uint64_t generation);
    // The layout's changes into `screen`; the whole layout as text into `whole` (members of the
    // object, each after a comma).
    void addLayout(nlohmann::json& screen, std::string& whole, const nlohmann::json& request) const;

    springboard::HomeScreen& home_;
    std::vector<ListRecord> pages_;
    ListRecord dock_;
    uint64_t layoutGeneration_ = 0;
    uint64_t menuGeneration_ = 0, alertsGeneration_ = 0;
    uint64_t menuPrint_ = 0, alertsPrint_ = 0, looksPrint_ = 0;
    bool looked_ = false;
    bool unreported_ = false;
    bool layoutStale_ = true;
    uint64_t tasksSeen_ = 0;
    uint64_t versionSeen_ = 0;
};

} // namespace sim
