/*
 * Builds a throwaway device file tree, opens panes in a simulated settings host above it, and
 * reads results back from three sides: the pane's description, the preferences file and the log.
 * Paths come in two forms: device paths such as the bundle's constant go to the simulated system,
 * while direct file access uses host paths beneath the temporary root. Bundle files have to be in
 * place before the pane that loads them is opened.
 */
#include "PaneFixture.h"

#include "Classes.h"

#include "foundation/Bundle.h"
#include "foundation/Dictionary.h"
#include "foundation/ProcessInfo.h"
#include "foundation/PropertyList.h"
#include "foundation/RunLoop.h"
#include "foundation/String.h"
#include "preferences/Specifier.h"
#include "settingskit/Store.h"

#include <filesystem>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;

namespace corbelleprefs::test {

namespace {
constexpr const char* bundleDevicePath = "/Library/PreferenceBundles/CorbellePrefs.bundle";
}

// The main run loop is touched first to tie it to this thread, and the classes are registered
// before openRoot looks one up by name. A failed directory assertion leaves before the host
// exists, which TearDown tolerates because resetting an empty pointer does nothing.
void PaneFixture::SetUp() {
    ns::RunLoop::main(); // the test's thread is the main thread
    registerClasses();
    device = std::make_unique<ns::test::TemporaryDeviceRoot>("corbelleprefs-test");
    root = device->root();
    for (const char* dir : {"/var/mobile/Library/Preferences", "/var/log", "/var/run", "/usr/bin", bundleDevicePath})
        ASSERT_TRUE(device->makeDirectories(dir));
    bundleDir = device->path(bundleDevicePath);
    host = std::make_unique<sim::SettingsHost>();
}

// The order matters: closing the host may leave queued work, which the drain runs while the
// device's files still exist. Only then is the root released.
void PaneFixture::TearDown() {
    host.reset();
    ns::RunLoop::main().drain();
    device.reset();
}

void PaneFixture::writeBundleFile(const std::string& name, const std::string& contents) {
    std::ofstream(bundleDir + "/" + name) << contents;
}

// Removing a file that does not exist is not an error.
void PaneFixture::removeBundleFile(const std::string& name) { fs::remove(bundleDir + "/" + name); }

// Overwrites files of the same name, so a test that alters one of the real plists must write its
// version after this call.
void PaneFixture::installRealBundle() {
    for (const auto& f : fs::directory_iterator(CORBELLEPREFS_RESOURCES))
        fs::copy_file(f.path(), bundleDir + "/" + f.path().filename().string(), fs::copy_options::overwrite_existing);
}

Id PaneFixture::openRoot() {
    Id controller = objc::send<Id>(objc::send<Id>(objc::getClass("CRBPrefsListController"), "alloc"), "init");
    Ref<ps::Specifier> entry = objc::make<ps::Specifier>();
    entry->setName(ns::str("Corbelle"));
    entry->setCellType(ps::PSLinkCell);
    return host->showPane(controller, entry, ns::Bundle::withPath(bundleDevicePath));
}

// Keys take precedence over labels across the whole pane: if the first row is labelled "x" and the
// third has the key "x", the third is returned. With no match the test is marked failed but goes
// on with an empty object.
nlohmann::json PaneFixture::row(const std::string& keyOrLabel) const {
    nlohmann::json rows = show()["rows"];
    for (const auto& r : rows)
        if (r["key"] == keyOrLabel) return r;
    for (const auto& r : rows)
        if (r["label"] == keyOrLabel) return r;
    ADD_FAILURE() << "no row " << keyOrLabel << " in " << rows.dump();
    return nlohmann::json::object();
}

Id PaneFixture::specifierWithKey(const std::string& key) const {
    Id pane = host->topPane();
    return objc::send<Id>(pane, "getSpecifierWithKey:", Id(ns::str(key)));
}

// Parses the file afresh instead of asking the store, so a value set but not yet synchronized does
// not show up here. A file whose root is not a dictionary gives none.
Id PaneFixture::storedValue(const std::string& key) const {
    auto read = ns::PropertyList::readFile(root + "/var/mobile/Library/Preferences/com.velmaro.corbelle.plist");
    auto d = objc::cast<ns::Dictionary>(read.value);
    return d ? d->objectForKey(key) : Id();
}

void PaneFixture::storeValue(const std::string& key, Id value) const {
    auto store = settingskit::Store::preferencesForIdentifier("com.velmaro.corbelle");
    store->setObject(std::move(value), key);
    store->synchronize();
}

// The log is named after the running test process; when it does not exist the result is an empty
// string.
std::string PaneFixture::logText() const {
    std::ifstream in(root + "/var/log/" + ns::ProcessInfo::processInfo()->processName() + ".log");
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// The predicate is tested before any pumping, so one that already holds returns at once. It is
// tested again after each slice, and must not block, as the deadline is only looked at between
// tests.
bool PaneFixture::pumpUntil(const std::function<bool()>& done) const {
    // The condition may depend on another process, which does not wake the run loop: look again
    // every few milliseconds.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        ns::RunLoop::main().runFor(std::chrono::milliseconds(5));
    }
    return true;
}

std::string plistWithItems(const std::string& items) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict><key>items</key><array>" + items +
           "</array></dict></plist>\n";
}

// Text is inserted without escaping, so an ampersand in a label must already be written as an XML
// entity. An empty label omits the entry altogether, and extra values must be complete XML
// elements.
std::string rowXml(const std::string& cell, const std::string& label, const std::map<std::string, std::string>& extra) {
    std::string out = "<dict><key>cell</key><string>" + cell + "</string>";
    if (!label.empty()) out += "<key>label</key><string>" + label + "</string>";
    for (const auto& [k, v] : extra) out += "<key>" + k + "</key>" + v;
    return out + "</dict>";
}

} // namespace corbelleprefs::test
