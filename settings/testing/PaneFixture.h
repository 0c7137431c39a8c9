#pragma once
// A temporary device root with the settings bundle's files, a settings host, and helpers that
// drive and read the open pane the way the Settings app does. Each test gets a fresh root, so a
// fresh preferences store, log and bundle.
#include "foundation/testing/TemporaryDeviceRoot.h"
#include "sim/preferences/SettingsHost.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <map>
#include <memory>
#include <string>

namespace corbelleprefs::test {

using objc::Id;
using objc::Ref;

class PaneFixture : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Writes a file of the bundle (XML plist text, or anything else for bad input).
    void writeBundleFile(const std::string& name, const std::string& contents);
    void removeBundleFile(const std::string& name);
    // The real bundle's plists, as installed.
    void installRealBundle();

    // Opens the root pane (CRBPrefsListController) as the Settings app opens the entry.
    Id openRoot();
    Id openRow(const std::string& label) { return host->openRow(label); }

    nlohmann::json show() const { return host->describe(); }
    // The row of the open pane with that key (or label when no row has the key).
    nlohmann::json row(const std::string& keyOrLabel) const;
    Id specifierWithKey(const std::string& key) const;

    // The domain's value as the store file holds it (none when absent).
    Id storedValue(const std::string& key) const;
    void storeValue(const std::string& key, Id value) const;
    std::string logText() const;
    // Pumps the main run loop until the predicate holds or five seconds pass.
    bool pumpUntil(const std::function<bool()>& done) const;

    std::unique_ptr<ns::test::TemporaryDeviceRoot> device;
    std::string root;
    std::string bundleDir; // host path
    std::unique_ptr<sim::SettingsHost> host;
};

// A specifier plist from rows written as plist XML fragments ("<dict>…</dict>").
std::string plistWithItems(const std::string& items);
// One row: cell, label and extra entries (key → XML value such as "<true/>" or "<string>x</string>").
std::string rowXml(const std::string& cell, const std::string& label, const std::map<std::string, std::string>& extra = {});

} // namespace corbelleprefs::test
