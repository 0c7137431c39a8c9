/*
 * Builds the table from bundle identifier to app details that gives the home screen its names and
 * shortcut items. Loading seeds it with the built-in list, then reads the Info.plist of the .app
 * bundles in the applications directory and adds or replaces entries. That order matters: entries
 * are keyed by identifier and the last one added wins, so the device's data must come second.
 * Identifiers found on the device also go into a separate ordered list, which the built-in list
 * alone never fills. Reading and writing an Info.plist use the same keys, so both sides must
 * change together.
 */
#include "AppCatalog.h"

#include "foundation/Array.h"
#include "foundation/DeviceRoot.h"
#include "foundation/Dictionary.h"
#include "foundation/PropertyList.h"
#include "foundation/String.h"

#include <algorithm>
#include <filesystem>

namespace springboard {

const std::vector<AppInfo>& AppCatalog::stockApps() {
    // Built once, on the first call, and shared afterwards: the returned reference stays valid, so
    // callers can iterate over it without a copy. Each entry gives the identifier, the shown name,
    // then its shortcuts as type before title.
    static const std::vector<AppInfo> apps = {
        {"com.apple.Maps", "Maps",
         {{"com.apple.Maps.directions-home", "Directions Home"},
          {"com.apple.Maps.mark-my-location", "Mark My Location"},
          {"com.apple.Maps.search-nearby", "Search Nearby"}}},
        {"com.apple.mobileslideshow", "Photos",
         {{"com.apple.photos.shortcuts.recent", "Most Recent"},
          {"com.apple.photos.shortcuts.favorites", "Favorites"},
          {"com.apple.photos.shortcuts.search", "Search"}}},
        {"com.apple.camera", "Camera",
         {{"com.apple.camera.shortcuts.selfie", "Take Selfie"},
          {"com.apple.camera.shortcuts.video", "Record Video"},
          {"com.apple.camera.shortcuts.photo", "Take Photo"}}},
        {"com.apple.mobiletimer", "Clock",
         {{"com.apple.mobiletimer.alarm", "Create Alarm"},
          {"com.apple.mobiletimer.stopwatch", "Start Stopwatch"},
          {"com.apple.mobiletimer.timer", "Start Timer"}}},
        {"com.apple.mobilenotes", "Notes",
         {{"com.apple.notes.new-note", "New Note"},
          {"com.apple.notes.new-checklist", "New Checklist"},
          {"com.apple.notes.new-photo", "New Photo"}}},
        {"com.apple.mobilecal", "Calendar", {{"com.apple.mobilecal.add-event", "Add Event"}}},
        {"com.apple.weather", "Weather", {{"com.apple.weather.current-location", "Current Location"}}},
        {"com.apple.reminders", "Reminders",
         {{"com.apple.reminders.new-reminder", "New Reminder"}, {"com.apple.reminders.today", "Today"}}},
        {"com.apple.AppStore", "App Store",
         {{"com.apple.AppStore.search", "Search"},
          {"com.apple.AppStore.updates", "Updates"},
          {"com.apple.AppStore.redeem", "Redeem"}}},
        {"com.apple.Preferences", "Settings",
         {{"com.apple.Preferences.battery", "Battery"},
          {"com.apple.Preferences.wifi", "Wi-Fi"},
          {"com.apple.Preferences.bluetooth", "Bluetooth"}}},
        {"com.apple.Music", "Music", {{"com.apple.Music.search", "Search"}}},
        {"com.apple.podcasts", "Podcasts",
         {{"com.apple.podcasts.listen-now", "Listen Now"}, {"com.apple.podcasts.search", "Search"}}},
        {"com.apple.stocks", "Stocks", {{"com.apple.stocks.search", "Search"}}},
        {"com.apple.Health", "Health",
         {{"com.apple.Health.summary", "Summary"}, {"com.apple.Health.sharing", "Sharing"}}},
        {"com.apple.findmy", "Find My",
         {{"com.apple.findmy.people", "People"}, {"com.apple.findmy.devices", "Devices"}}},
        {"com.apple.compass", "Compass", {{"com.apple.compass.level", "Level"}}},
        {"com.apple.calculator", "Calculator", {{"com.apple.calculator.copy-last-result", "Copy Last Result"}}},
        {"com.apple.VoiceMemos", "Voice Memos", {{"com.apple.VoiceMemos.new-recording", "New Recording"}}},
        {"com.apple.mobilesafari", "Safari",
         {{"com.apple.mobilesafari.new-tab", "New Tab"},
          {"com.apple.mobilesafari.new-private-tab", "New Private Tab"},
          {"com.apple.mobilesafari.reading-list", "Show Reading List"}}},
        {"com.apple.mobilephone", "Phone",
         {{"com.apple.mobilephone.create-contact", "Create New Contact"},
          {"com.apple.mobilephone.recents", "Recents"}}},
        {"com.apple.MobileSMS", "Messages", {{"com.apple.MobileSMS.new-message", "New Message"}}},
        {"com.apple.mobilemail", "Mail",
         {{"com.apple.mobilemail.new-message", "New Message"},
          {"com.apple.mobilemail.search", "Search"},
          {"com.apple.mobilemail.inbox", "Inbox"}}},
        {"com.apple.DocumentsApp", "Files",
         {{"com.apple.DocumentsApp.recents", "Recents"}, {"com.apple.DocumentsApp.search", "Search"}}},
        {"com.apple.MobileAddressBook", "Contacts",
         {{"com.apple.MobileAddressBook.create-contact", "Create New Contact"}}},
        {"com.apple.tv", "TV", {{"com.apple.tv.up-next", "Up Next"}, {"com.apple.tv.search", "Search"}}},
        {"com.apple.iBooks", "Books", {{"com.apple.iBooks.library", "Library"}, {"com.apple.iBooks.search", "Search"}}},
        {"com.apple.MobileStore", "iTunes Store",
         {{"com.apple.MobileStore.search", "Search"}, {"com.apple.MobileStore.purchased", "Purchased"}}},
        {"com.apple.facetime", "FaceTime", {{"com.apple.facetime.new-call", "New FaceTime"}}},
        {"com.apple.Home", "Home", {{"com.apple.Home.scenes", "Scenes"}}},
        {"com.apple.Passbook", "Wallet", {{"com.apple.Passbook.last-transaction", "Last Transaction"}}},
        {"com.apple.tips", "Tips", {{"com.apple.tips.latest", "Latest Tips"}}},
        {"com.apple.Bridge", "Watch", {{"com.apple.Bridge.my-watch", "My Watch"}}},
    };
    return apps;
}

namespace {
using objc::Id;

// One installed app's Info.plist; false when it names no bundle identifier.
bool readInstalledApp(const std::string& infoPath, AppInfo& out) {
    // Content that does not come out as a dictionary ends here with false, so the caller passes
    // over this one bundle and goes on with the others.
    auto info = objc::cast<ns::Dictionary>(ns::PropertyList::readFile(infoPath).value);
    if (!info) return false;
    out.bundleId = info->stringForKey("CFBundleIdentifier");
    // The identifier becomes the catalog's key, so an app without one cannot be entered.
    if (out.bundleId.empty()) return false;
    out.displayName = info->stringForKey("CFBundleDisplayName");
    // With both names empty this still succeeds and leaves the name empty; the caller then falls
    // back on the bundle's file name.
    if (out.displayName.empty()) out.displayName = info->stringForKey("CFBundleName");
    if (auto items = objc::cast<ns::Array>(info->objectForKey("UIApplicationShortcutItems"))) {
        for (const Id& e : items->items()) {
            auto item = objc::cast<ns::Dictionary>(e);
            if (!item) continue;
            ShortcutSpec s{item->stringForKey("UIApplicationShortcutItemType"),
                           item->stringForKey("UIApplicationShortcutItemTitle")};
            // An item needs both a type and a title. One lacking either is dropped alone: of three
            // items with one untitled, the other two are kept in their order.
            if (!s.type.empty() && !s.title.empty()) out.shortcuts.push_back(std::move(s));
        }
    }
    return true;
}
} // namespace

AppCatalog AppCatalog::loadFromDevice() {
    AppCatalog c;
    for (const AppInfo& a : stockApps()) c.add(a);
    std::string dir = ns::DeviceRoot::resolve(applicationsDir);
    std::error_code ec;
    // A device root that does not resolve, or one without the directory, is not an error: the
    // stock apps are returned and the installed list stays empty.
    if (dir.empty() || !std::filesystem::is_directory(dir, ec)) return c;
    std::vector<std::filesystem::path> bundles;
    for (const auto& entry : std::filesystem::directory_iterator(dir, ec))
        if (entry.path().extension() == ".app") bundles.push_back(entry.path());
    // Sorting fixes two results from run to run: the order of the installed list, and which bundle
    // wins when two carry the same identifier.
    std::sort(bundles.begin(), bundles.end()); // the directory's own order is no order at all
    for (const auto& bundle : bundles) {
        AppInfo info;
        // By its device path: an app linked in is read where the device's link leads, never from
        // this machine's files.
        const std::string infoPath =
            ns::DeviceRoot::resolve(std::string(applicationsDir) + "/" + bundle.filename().string() + "/Info.plist");
        if (readInstalledApp(infoPath, info)) {
            // The last choice for a name is the bundle's own: "Foo.app" is shown as "Foo".
            if (info.displayName.empty()) info.displayName = bundle.stem().string();
            // Keeps the installed list free of duplicates. If A.app and B.app both name
            // com.example.x, it is listed once, at A's place, while the add below lets B's details
            // replace A's.
            if (std::find(c.installed_.begin(), c.installed_.end(), info.bundleId) == c.installed_.end())
                c.installed_.push_back(info.bundleId);
            // This comes after the identifier was copied into the installed list, because the move
            // gives up the contents of info. The entry is replaced whole, not merged: a stock app
            // whose Info.plist lists no shortcut items loses the built-in ones.
            c.add(std::move(info));
        }
    }
    return c;
}

// The result reads back through readInstalledApp as the same app. One without shortcuts gets an
// empty array, which reads back as no shortcuts.
Id AppCatalog::infoPlist(const AppInfo& app) {
    auto items = ns::mutableArray();
    for (const ShortcutSpec& sc : app.shortcuts)
        items->add(ns::dictionary({{"UIApplicationShortcutItemType", ns::str(sc.type)},
                                   {"UIApplicationShortcutItemTitle", ns::str(sc.title)}}));
    return ns::dictionary({{"CFBundleIdentifier", ns::str(app.bundleId)},
                           {"CFBundleDisplayName", ns::str(app.displayName)},
                           {"UIApplicationShortcutItems", items}});
}

// Returns a copy, and an unknown identifier gets a made-up entry that is not stored, so knows()
// still says false for it afterwards. For example, "com.example.Notes" has its last dot at 11 and
// is named "Notes".
AppInfo AppCatalog::lookup(const std::string& bundleId) const {
    auto it = apps_.find(bundleId);
    if (it != apps_.end()) return it->second;
    size_t dot = bundleId.rfind('.');
    std::string name = dot == std::string::npos ? bundleId : bundleId.substr(dot + 1);
    // An identifier ending in a dot, such as "com.example.", leaves an empty last part, so the
    // whole identifier serves as the name.
    return {bundleId, name.empty() ? bundleId : name, {}};
}

} // namespace springboard
