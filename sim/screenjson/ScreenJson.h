#pragma once
// The device's edge: what the platform's snapshots look like as JSON, in the `screen` command's
// answer, in simdevice's output and on the device's screen. The platform itself speaks typed
// values; only the device turns them into text.
//
//   icon    {"kind":"app","bundleId","displayName"} | {"kind":"folder","displayName","pages":[[icon]]}
//           | {"kind":"widget","identifier","gridSize","containerBundleId","displayName"(,"stack":true)}
//   menu    null | {"icon", "items":[{"title","type","bundleIdentifierToLaunch"}], "rows":[{"title","subtitle","image"}]}
//   image   null | {"size":[w,h],"scale","renderingMode","file"} | {"description"}
//   alerts  [{"title","message","style":"alert"|"actionSheet","buttons":[{"title","style":"default"|"cancel"|"destructive"}],
//            "textFields":[{"text","placeholder","keyboardType","autocapitalizationType"}],"windowLevel","anchor":[x,y,w,h]|null}]
//   choice  {"title","kind":"shortcut","type","accepted","launched"} | {"title","kind":"action","action":"editHomeScreen"|"removeApp"(,"removed")}
//   model   {"identifier","name","productType","idiom","points":[w,h],"scale","pixels":[w,h],"statusBarHeight","navigationBarHeight","homeButton"}
// A text that is none is null; text that is not UTF-8 is mended (each bad byte one U+FFFD).
#include "springboard/HomeScreenSnapshot.h"
#include "springboard/MenuChoice.h"
#include "uikit/AlertSnapshot.h"
#include "uikit/DeviceModel.h"

#include <nlohmann/json.hpp>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace sim {

class ScreenJson {
public:
    static nlohmann::json icon(const springboard::IconSnapshot& icon);
    static nlohmann::json list(const springboard::IconSnapshot::List& icons);
    // The same list as text, written straight from the snapshots onto `out` (the pages of a
    // large home screen hold tens of thousands of icons); text that is no UTF-8 is mended.
    static void appendList(std::string& out, const springboard::IconSnapshot::List& icons);
    // One icon of such a list; and the pieces of it for a writer that walks the home screen's own
    // icons instead of their snapshots: an app, and a folder around its pages (lists, each after
    // a comma but the first).
    static void appendIcon(std::string& out, const springboard::IconSnapshot& icon);
    static void appendApp(std::string& out, std::string_view bundleId, std::string_view displayName);
    static void appendFolderStart(std::string& out, std::string_view displayName);
    static void appendFolderEnd(std::string& out);
    static nlohmann::json menu(const std::optional<springboard::MenuSnapshot>& menu);
    static nlohmann::json image(const ui::ImageSnapshot& image);
    static nlohmann::json alerts(const std::vector<ui::AlertSnapshot>& alerts);
    // The same as text, written straight from the snapshots: a sheet of every folder holds tens
    // of thousands of values, which a document of them would allocate one by one.
    static std::string alertsText(const std::vector<ui::AlertSnapshot>& alerts);
    static nlohmann::json choice(const springboard::MenuChoice& choice);
    static nlohmann::json model(const ui::DeviceModel& model);
    // {"systemVersion","dock","pages","menu"}
    static nlohmann::json home(const springboard::HomeScreenSnapshot& home);

    // The layout of a home screen's description read back (systemVersion, dock, pages; not the
    // menu), for those that read the device's answers; members that are missing or of another
    // type are left empty.
    static springboard::HomeScreenSnapshot layoutFrom(const nlohmann::json& description);
};

} // namespace sim
