// The entry's row image as the home screen builds its menus, with the library started in it.
#include "LibraryFixture.h"

#include "Startup.h"
#include "foundation/String.h"
#include "springboard/HomeScreen.h"

#include "sim/screenjson/ScreenJson.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <filesystem>

using namespace corbelle;
using corbelle::testing::TempDevice;
using nlohmann::json;

namespace {

// Path as the device sees it, without the temporary root that device.path() puts in front, because
// the menu's JSON is compared with this form.
const std::string iconFile = "/Library/Application Support/CorbelleBundle.bundle/corbelleIcon.png";

void installBundle(TempDevice& device) {
    namespace fs = std::filesystem;
    std::string target = device.path("/Library/Application Support/CorbelleBundle.bundle");
    // fs::copy creates only the last directory of its target, so the parents must exist first.
    fs::create_directories(target);
    fs::copy(CORBELLE_RESOURCE_BUNDLE_DIR, target, fs::copy_options::recursive | fs::copy_options::overwrite_existing);
}

// Each row of the icon's menu as (title, image).
std::vector<std::pair<json, json>> imagesByTitle(const std::string& icon) {
    // A vector of pairs, not a map: two rows may share a title, and both must be kept for
    // counting.
    std::vector<std::pair<json, json>> out;
    json menu = sim::ScreenJson::menu(springboard::HomeScreen::start().longPress(icon));
    for (auto& row : menu["rows"]) out.emplace_back(row["title"], row["image"]);
    return out;
}

// Checked before the loops over rows, which would pass without testing the entry if its row were
// absent.
bool hasRow(const std::vector<std::pair<json, json>>& rows, const char* title) {
    return std::any_of(rows.begin(), rows.end(), [&](auto& r) { return r.first == json(title); });
}

// Rendering mode 2 is UIImageRenderingModeAlwaysTemplate. Only the size varies: 24 points after
// resizing, 60 as loaded.
json templateIcon(double points) {
    return {{"size", {points, points}}, {"scale", 1.0}, {"renderingMode", 2}, {"file", iconFile}};
}

TEST(EntryImageRoad, TheEntrysRowCarriesTheTemplateIconResizedOnlyBefore13_3) {
    // The comparison is numeric by component: 13.2.3 is below 13.3 because 2 < 3, so it resizes;
    // 14.4.1 is past the bound and keeps 60.
    for (auto [version, points] : std::vector<std::pair<const char*, double>>{{"13.2", 24}, {"13.2.3", 24}, {"14.4.1", 60}}) {
        // A process for each version, so hooks and home screen state from one pass cannot reach
        // the next.
        IN_FRESH_PROCESS({
            TempDevice device(version);
            installBundle(device);
            springboard::HomeScreen::start();
            Startup::run();
            auto rows = imagesByTitle("com.apple.Maps");
            SCENARIO_CHECK(hasRow(rows, "Corbelle"));
            for (auto& [title, image] : rows) {
                if (title == json("Corbelle")) SCENARIO_CHECK_EQ(image, templateIcon(points));
                else SCENARIO_CHECK_EQ(image, json(nullptr));
            }
        });
    }
}

// The replacement knows the entry by its title text alone, so storing a title the host also uses
// makes both rows match.
TEST(EntryImageRoad, AHostRowWithTheEntrysTitleGetsTheIconToo) {
    IN_FRESH_PROCESS({
        TempDevice device("14.0");
        installBundle(device);
        device.storePreference("corbelleLocalizedTitle", ns::str("Edit Home Screen"));
        springboard::HomeScreen::start();
        Startup::run();
        int withIcon = 0;
        for (auto& [title, image] : imagesByTitle("com.apple.Maps")) {
            if (title == json("Edit Home Screen")) {
                SCENARIO_CHECK_EQ(image, templateIcon(60));
                ++withIcon;
            } else {
                SCENARIO_CHECK_EQ(image, json(nullptr));
            }
        }
        SCENARIO_CHECK_EQ(withIcon, 2); // the entry and the host's own row
    });
}

// Version 13.2 is in the resizing range, so the resize step also runs with a null icon.
TEST(EntryImageRoad, WithoutTheBundleTheEntryRowHasNoImage) {
    IN_FRESH_PROCESS({
        TempDevice device("13.2");
        springboard::HomeScreen::start();
        Startup::run();
        auto rows = imagesByTitle("com.apple.Maps");
        SCENARIO_CHECK(hasRow(rows, "Corbelle"));
        for (auto& [title, image] : rows) SCENARIO_CHECK_EQ(image, json(nullptr));
    });
}

} // namespace
